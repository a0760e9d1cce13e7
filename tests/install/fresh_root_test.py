"""The Debian packages, as the source package in debian/ builds them (the
folder VISLIB_DEBS names, or built here), installed with apt into a fresh
Debian root, as a new user would, and used there as installed_kit.py
describes: manual pages, the examples built and run, both viewers on a real
display.

The root is this machine's Debian release, variant minbase, with only what a
user brings to build a program (g++, make, cmake, pkg-config) and man-db.
That base is made once and kept in VISLIB_ROOT_CACHE
(/var/cache/vislib-fresh-root by default), each run on a fresh overlay, as
debian_root.py says.

Needs root (debootstrap, chroot, mounts). Run by `make test-package`; prints
how long each step took.
"""
import fcntl
import os
import shutil
import sys
import time
import unittest
from pathlib import Path

import debian_root
import installed_kit
from debian_packages import PACKAGES, built_packages
from install_commands import run

BUILD = Path(os.environ["VISLIB_BUILD"]).resolve()
CACHE = Path(os.environ.get("VISLIB_ROOT_CACHE", "/var/cache/vislib-fresh-root"))
WORK = BUILD / "tests" / "fresh-root" / "tmp"
OVERLAY = WORK / "overlay"
ROOT = OVERLAY / "root"

# What a user has before installing the kit: a compiler and build tools.
USER_TOOLS = ["g++", "make", "cmake", "pkg-config", "man-db"]
TIMINGS = {}
overlay = None  # the root's overlay, once laid


def in_root(*command, timeout=600):
    """Runs a command inside the root with a clean environment."""
    return run(debian_root.chroot(ROOT, *command), timeout=timeout)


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
    debian_root.remove_folder(WORK)
    # Also when the set-up fails: no mount of the cache is left in the build tree.
    unittest.addModuleCleanup(finish)
    WORK.mkdir(parents=True)
    with timed("packages"):
        debs = make_packages()
    # Another run on this machine may be making the base or filling apt's cache.
    CACHE.mkdir(parents=True, exist_ok=True)
    with open(CACHE / "lock", "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        suite = release()
        with timed("base root"):
            base = debian_root.base_root(CACHE, suite, install=USER_TOOLS)
        install_packages(base, suite, debs)
    TIMINGS["setup total"] = time.monotonic() - started


def install_packages(base, suite, debs):
    """A fresh overlay on the base root, the packages installed into it with apt;
    undone when the tests are done."""
    global overlay
    with timed("overlay"):
        overlay = debian_root.Overlay(base, OVERLAY, CACHE, suite)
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
    if overlay:
        overlay.close()
    debian_root.remove_folder(WORK)
    report = ", ".join(f"{name} {seconds:.1f} s" for name, seconds in TIMINGS.items())
    print(f"\nfresh root: {report}", file=sys.stderr)


class Chroot(installed_kit.System):
    """The root, its commands run through chroot with a clean environment."""

    def run(self, *command, timeout=600):
        return in_root(*command, timeout=timeout)

    def host(self, path):
        return ROOT / Path(path).relative_to("/")

    def on_display(self, display, program):
        return debian_root.chroot(ROOT, program, env=[f"DISPLAY={display}", "XDG_CONFIG_HOME=/tmp/config"])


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
