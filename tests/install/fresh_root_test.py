"""The Debian packages, as the source package in debian/ builds them (the
folder VISLIB_DEBS names, or built here), installed with apt into a fresh
Debian root, as a new user would, and used there as installed_kit.py
describes: manual pages, the examples built and run, both viewers on a real
display.

The root is this machine's Debian release, variant minbase, with only what a
user brings to build a program (g++, make, cmake, pkg-config) and man-db.
That base is made once with debootstrap and kept in VISLIB_ROOT_CACHE
(/var/cache/vislib-fresh-root by default) beside the packages apt fetched;
each run lays a fresh overlay on it, so apt and dpkg always start from the
base. Without the cache it is made from nothing, from the Debian mirror
(VISLIB_DEBIAN_MIRROR); a mirror that cannot be reached fails the test.

Needs root (debootstrap, chroot, mounts). Run by `make test-package`; prints
how long each step took.
"""
import fcntl
import hashlib
import os
import shutil
import subprocess
import sys
import time
import unittest
from pathlib import Path

import installed_kit
from debian_packages import PACKAGES, built_packages
from install_commands import run

BUILD = Path(os.environ["VISLIB_BUILD"]).resolve()
CACHE = Path(os.environ.get("VISLIB_ROOT_CACHE", "/var/cache/vislib-fresh-root"))
MIRROR = os.environ.get("VISLIB_DEBIAN_MIRROR", "http://deb.debian.org/debian")
SECURITY_MIRROR = os.environ.get("VISLIB_DEBIAN_SECURITY_MIRROR", "http://deb.debian.org/debian-security")
WORK = BUILD / "tests" / "fresh-root" / "tmp"
ROOT = WORK / "root"

# What a user has before installing the kit: a compiler and build tools.
USER_TOOLS = ["g++", "make", "cmake", "pkg-config", "man-db"]
CHROOT_ENV = ["PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
              "LC_ALL=C.UTF-8", "DEBIAN_FRONTEND=noninteractive",
              # apt in the root reaches the mirror as debootstrap does, through this machine's proxy if any.
              *[f"{name}={os.environ[name]}" for name in ("http_proxy", "https_proxy", "no_proxy")
                if name in os.environ]]
TIMINGS = {}


def in_root(*command, timeout=600):
    """Runs a command inside the root with a clean environment."""
    return run(["chroot", ROOT, "/usr/bin/env", "-i", *CHROOT_ENV, *command], timeout=timeout)


class timed:
    """Adds the time a block takes to TIMINGS under its name."""

    def __init__(self, name):
        self.name = name

    def __enter__(self):
        self.start = time.monotonic()

    def __exit__(self, *exc):
        TIMINGS[self.name] = time.monotonic() - self.start


def release():
    for line in Path("/etc/os-release").read_text().splitlines():
        if line.startswith("VERSION_CODENAME="):
            return line.split("=", 1)[1].strip('"')
    raise AssertionError("/etc/os-release names no Debian release")


def sources(suite):
    return (f"deb {MIRROR} {suite} main\n"
            f"deb {MIRROR} {suite}-updates main\n"
            f"deb {SECURITY_MIRROR} {suite}-security main\n")


def mounts_under(folder):
    """Mount points inside folder, deepest first."""
    with open("/proc/self/mounts") as table:
        points = [line.split()[1].replace("\\040", " ") for line in table]
    return sorted((p for p in points if p == str(folder) or p.startswith(f"{folder}/")), key=len, reverse=True)


def unmount_all(folder):
    for point in mounts_under(folder):
        run(["umount", point])


def remove_work():
    """Removes the last run's root, its mounts first: never a bind-mounted cache."""
    unmount_all(WORK)
    if mounts_under(WORK):
        raise AssertionError(f"cannot unmount {mounts_under(WORK)}")
    shutil.rmtree(WORK, ignore_errors=True)


def base_root(suite):
    """The cached base root for suite, made first when missing."""
    recipe = "\n".join([suite, "minbase", MIRROR, SECURITY_MIRROR, *USER_TOOLS])
    base = CACHE / f"base-{suite}-{hashlib.sha256(recipe.encode()).hexdigest()[:12]}"
    if (base / ".complete").exists():
        TIMINGS["base root"] = 0.0
        return base
    archives = CACHE / "archives"
    archives.mkdir(parents=True, exist_ok=True)
    partial = base.with_name(base.name + ".partial")
    unmount_all(partial)
    shutil.rmtree(partial, ignore_errors=True)
    with timed("debootstrap"):
        result = subprocess.run(["debootstrap", "--variant=minbase", f"--cache-dir={archives}", suite,
                                 partial, MIRROR], capture_output=True, text=True, timeout=1200)
    if result.returncode != 0:
        raise AssertionError(f"debootstrap could not make a {suite} root from {MIRROR} "
                             f"(is the Debian mirror reachable?):\n{result.stdout[-3000:]}\n{result.stderr[-3000:]}")
    (partial / "etc/apt/sources.list").write_text(sources(suite))
    # A root made for one run: dpkg need not sync every file it writes.
    (partial / "etc/dpkg/dpkg.cfg.d/unsafe-io").write_text("force-unsafe-io\n")
    with timed("user tools"):
        with mounted_root(partial):
            chroot_apt(partial, "update", "--error-on=any")
            chroot_apt(partial, "install", "-y", "--no-install-recommends", *USER_TOOLS)
    shutil.rmtree(partial / "var/lib/apt/lists", ignore_errors=True)
    (partial / "var/lib/apt/lists/partial").mkdir(parents=True)
    (partial / ".complete").write_text(recipe + "\n")
    partial.rename(base)
    return base


def chroot_apt(root, *args):
    run(["chroot", root, "/usr/bin/env", "-i", *CHROOT_ENV, "apt-get", "-q", *args], timeout=1200)


def mount_system(root):
    """/proc and apt's package cache (the cached one) mounted into a root."""
    archives = CACHE / "archives"
    archives.mkdir(parents=True, exist_ok=True)
    run(["mount", "-t", "proc", "proc", root / "proc"])
    run(["mount", "--bind", archives, root / "var/cache/apt/archives"])


class mounted_root:
    """mount_system while a root is in use."""

    def __init__(self, root):
        self.root = Path(root)

    def __enter__(self):
        mount_system(self.root)
        return self.root

    def __exit__(self, *exc):
        unmount_all(self.root)


def make_packages():
    """The packages the source package builds: those in VISLIB_DEBS, or built here."""
    _, debs = built_packages(WORK / "debs")
    if sorted(debs) != sorted(PACKAGES):
        raise AssertionError(f"want the packages {PACKAGES}, have {debs}")
    return list(debs.values())


def setUpModule():
    if os.geteuid() != 0:
        raise AssertionError("the fresh-root test needs root: debootstrap, chroot and mounts")
    started = time.monotonic()
    remove_work()
    # Also when the set-up fails: no mount of the cache is left in the build tree.
    unittest.addModuleCleanup(finish)
    WORK.mkdir(parents=True)
    with timed("packages"):
        debs = make_packages()
    # Another run on this machine may be making the base or filling apt's cache.
    CACHE.mkdir(parents=True, exist_ok=True)
    with open(CACHE / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        install_packages(base_root(release()), debs)
    TIMINGS["setup total"] = time.monotonic() - started


def install_packages(base, debs):
    """A fresh overlay on the base root, the packages installed into it with apt;
    unmounted when the tests are done."""
    with timed("overlay"):
        for folder in ("upper", "overlay-work", "root"):
            (WORK / folder).mkdir()
        run(["mount", "-t", "overlay", "overlay", "-o",
             f"lowerdir={base},upperdir={WORK / 'upper'},workdir={WORK / 'overlay-work'}", ROOT])
    mount_system(ROOT)
    # Today's name server, not that of the day the base was made. (Unlinked
    # first: a link in the root must not lead the copy onto this machine's file.)
    if Path("/etc/resolv.conf").exists():
        (ROOT / "etc" / "resolv.conf").unlink(missing_ok=True)
        shutil.copyfile("/etc/resolv.conf", ROOT / "etc" / "resolv.conf")
    IN_ROOT.make_kit_files()
    for deb in debs:
        shutil.copy(deb, ROOT / "tmp" / "kit")
    with timed("apt-get update"):
        # An index not fetched fails here, not later as "held broken packages".
        in_root("apt-get", "-q", "update", "--error-on=any")
    with timed("apt-get install"):
        in_root("apt-get", "-q", "install", "-y", "--no-install-recommends",
                *[f"/tmp/kit/{deb.name}" for deb in debs])
    # The cache keeps what the archive still has, not every version ever fetched.
    in_root("apt-get", "-q", "autoclean")


def finish():
    unmount_all(WORK)
    shutil.rmtree(WORK, ignore_errors=True)
    report = ", ".join(f"{name} {seconds:.1f} s" for name, seconds in TIMINGS.items())
    print(f"\nfresh root: {report}", file=sys.stderr)


class Chroot(installed_kit.System):
    """The root, its commands run through chroot with a clean environment."""

    def run(self, *command, timeout=600):
        return in_root(*command, timeout=timeout)

    def host(self, path):
        return ROOT / Path(path).relative_to("/")

    def on_display(self, display, program):
        return ["chroot", ROOT, "/usr/bin/env", "-i", *CHROOT_ENV, f"DISPLAY={display}",
                "XDG_CONFIG_HOME=/tmp/config", program]


IN_ROOT = Chroot("/tmp")


class Installed(installed_kit.Installed):
    system = IN_ROOT


class BuildingAgainstTheLibrary(installed_kit.BuildingAgainstTheLibrary):
    system = IN_ROOT

    @classmethod
    def setUpClass(cls):
        with timed("examples built"):
            super().setUpClass()


class PicViewInTheRoot(installed_kit.PicViewInstalled):
    system = IN_ROOT


class ClipViewInTheRoot(installed_kit.ClipViewInstalled):
    system = IN_ROOT


if __name__ == "__main__":
    unittest.main(verbosity=2)
