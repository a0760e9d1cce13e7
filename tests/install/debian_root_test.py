#!/usr/bin/env python3
"""The two commands a new user runs, on a fresh Debian machine: a root of the
release named (trixie, Debian 13, by default; bookworm, Debian 12), variant
minbase with git, make and sudo, a clone of this checkout inside it, then
`scripts/install-deps` and `make test` there as root in a chroot. The
committed state of the checkout is what is cloned.

    tests/install/debian_root_test.py [release]

The base root is kept in VISLIB_DEBIAN_ROOT_CACHE (/var/cache/vislib-debian-root),
each run on a fresh overlay, as debian_root.py says. Every mount is undone on
exit, also on failure or interruption. JOBS and CTEST_JOBS, when set, are
passed on to make in the root.
"""
import fcntl
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

import debian_root

CHECKOUT = Path(__file__).resolve().parents[2]
CACHE = Path(os.environ.get("VISLIB_DEBIAN_ROOT_CACHE", "/var/cache/vislib-debian-root"))
TOOLS = ["git", "make", "sudo"]
STARTED = time.monotonic()


def step(text):
    print(f"== {time.monotonic() - STARTED:.0f} s: {text}", flush=True)


def interrupted(number, frame):
    raise SystemExit(128 + number)  # the overlay is still closed


def main(suite):
    if os.geteuid() != 0:
        sys.exit("debian_root_test: needs root (debootstrap, chroot, mounts)")
    work = Path(os.environ.get("VISLIB_DEBIAN_ROOT_WORK", CHECKOUT / f"build-root-{suite}")).resolve()
    CACHE.mkdir(parents=True, exist_ok=True)
    with open(CACHE / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)  # another run may be making the base
        step(f"base root of {suite}")
        base = debian_root.base_root(CACHE, suite, include=TOOLS)
    step(f"overlay on {base}")
    overlay = debian_root.Overlay(base, work, CACHE, suite, folders=("proc", "sys", "dev", "dev/pts", "dev/shm"))
    try:
        passed_on = [f"{name}={os.environ[name]}" for name in ("JOBS", "CTEST_JOBS") if os.environ.get(name)]

        def in_root(*command):
            subprocess.run(debian_root.chroot(overlay.root, *command, env=passed_on), check=True)

        # The commit checked out goes in as a bundle: a worktree's repository lies outside the root.
        step("git clone")
        subprocess.run(["git", "-C", CHECKOUT, "bundle", "create", "-q", overlay.root / "root/checkout.bundle",
                        "HEAD"], check=True)
        in_root("git", "-c", "init.defaultBranch=main", "-c", "advice.detachedHead=false", "clone", "-q",
                "/root/checkout.bundle", "/root/vislib")
        step("scripts/install-deps")
        in_root("bash", "-c", "cd /root/vislib && scripts/install-deps")
        step("make test")
        in_root("bash", "-c", 'cd /root/vislib && exec timeout 45m make test "$@"', "make", *passed_on)
        step(f"make test passed in a fresh {suite} root")
    except subprocess.CalledProcessError as failure:
        sys.exit(f"debian_root_test: {failure}")
    finally:
        overlay.close()


if __name__ == "__main__":
    signal.signal(signal.SIGTERM, interrupted)
    signal.signal(signal.SIGINT, interrupted)
    main(sys.argv[1] if len(sys.argv) > 1 else "trixie")
