"""A fresh Debian root for a test run, as a new user's machine would be.

The base root (debootstrap, variant minbase) is made once and kept in a cache
folder, named by a hash of what it was made of, beside the packages apt
fetched for it; each run lays a fresh overlay on it, so nothing a run
installed is there for the next. Made from nothing, it comes from
VISLIB_DEBIAN_MIRROR (and VISLIB_DEBIAN_SECURITY_MIRROR); a mirror that cannot
be reached fails the run. Needs root: debootstrap, chroot and mounts.
"""
import hashlib
import os
import shutil
import signal
import subprocess
from pathlib import Path

from install_commands import run

MIRROR = os.environ.get("VISLIB_DEBIAN_MIRROR", "http://deb.debian.org/debian")
SECURITY_MIRROR = os.environ.get("VISLIB_DEBIAN_SECURITY_MIRROR", "http://deb.debian.org/debian-security")

# A clean environment in the root; apt there reaches the mirror as debootstrap
# does, through this machine's proxy if any.
CHROOT_ENV = ["PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin", "HOME=/root",
              "LC_ALL=C.UTF-8", "DEBIAN_FRONTEND=noninteractive",
              *[f"{name}={os.environ[name]}" for name in ("http_proxy", "https_proxy", "no_proxy")
                if name in os.environ]]


def chroot(root, *command, env=()):
    """The command line that runs `command` in the root with a clean environment."""
    return ["chroot", root, "/usr/bin/env", "-i", *CHROOT_ENV, *env, *command]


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
        if subprocess.run(["umount", point], capture_output=True).returncode != 0:
            run(["umount", "-l", point])


def remove_folder(folder):
    """Removes a folder once nothing is mounted inside it: never the checkout,
    /dev or the cache through a bind mount left behind."""
    unmount_all(folder)
    if mounts_under(folder):
        raise AssertionError(f"still mounted, not removed: {mounts_under(folder)}")
    shutil.rmtree(folder, ignore_errors=True)


def stop_processes_in(root):
    """Ends what still runs in the root (a display server a test left), so
    that its mounts can go."""
    real = os.path.realpath(root)
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if os.readlink(entry / "root") == real:
                os.kill(int(entry.name), signal.SIGKILL)
        except OSError:
            pass


def archives(cache, suite):
    """apt's package cache for the suite's roots, kept with the base."""
    folder = Path(cache) / f"archives-{suite}"
    folder.mkdir(parents=True, exist_ok=True)
    return folder


def mount_system(root, cache, suite, folders):
    """This machine's `folders` (proc, sys, dev ...) and apt's cached archives
    bound into the root."""
    for folder in folders:
        run(["mount", "--bind", f"/{folder}", Path(root) / folder])
    run(["mount", "--bind", archives(cache, suite), Path(root) / "var/cache/apt/archives"])


def base_root(cache, suite, include=(), install=()):
    """The cached base root for suite, made first when missing: debootstrap
    with the packages `include` names, then `install` installed with apt from
    the release, its updates and its security archive."""
    recipe = "\n".join([suite, "minbase", MIRROR, SECURITY_MIRROR, "include", *include, "install", *install])
    base = Path(cache) / f"base-{suite}-{hashlib.sha256(recipe.encode()).hexdigest()[:12]}"
    if (base / ".complete").exists():
        return base
    partial = base.with_name(base.name + ".partial")
    remove_folder(partial)
    command = ["debootstrap", "--variant=minbase", f"--cache-dir={archives(cache, suite)}"]
    if include:
        command.append("--include=" + ",".join(include))
    result = subprocess.run([*command, suite, partial, MIRROR], capture_output=True, text=True, timeout=1200)
    if result.returncode != 0:
        raise AssertionError(f"debootstrap could not make a {suite} root from {MIRROR} "
                             f"(is the Debian mirror reachable?):\n{result.stdout[-3000:]}\n{result.stderr[-3000:]}")
    (partial / "etc/apt/sources.list").write_text(sources(suite))
    # A root made for tests: dpkg need not sync every file it writes, and no service starts.
    (partial / "etc/dpkg/dpkg.cfg.d/unsafe-io").write_text("force-unsafe-io\n")
    (partial / "usr/sbin/policy-rc.d").write_text("#!/bin/sh\nexit 101\n")
    (partial / "usr/sbin/policy-rc.d").chmod(0o755)
    if install:
        try:
            mount_system(partial, cache, suite, ["proc"])
            run(chroot(partial, "apt-get", "-q", "update", "--error-on=any"), timeout=1200)
            run(chroot(partial, "apt-get", "-q", "install", "-y", "--no-install-recommends", *install), timeout=1200)
        finally:
            unmount_all(partial)
        shutil.rmtree(partial / "var/lib/apt/lists", ignore_errors=True)
        (partial / "var/lib/apt/lists/partial").mkdir(parents=True)
    (partial / ".complete").write_text(recipe + "\n")
    partial.rename(base)
    return base


class Overlay:
    """A fresh overlay on a base root at work/root, with this machine's
    `folders` and apt's cached archives bound into it and today's name server
    (not that of the day the base was made). close() ends what still runs in
    it, undoes every mount and removes work."""

    def __init__(self, base, work, cache, suite, folders=("proc",)):
        self.work = Path(work)
        self.root = self.work / "root"
        stop_processes_in(self.root)  # a run that was killed may have left them
        remove_folder(self.work)
        for folder in ("upper", "overlay-work", "root"):
            (self.work / folder).mkdir(parents=True)
        run(["mount", "-t", "overlay", "overlay", "-o",
             f"lowerdir={base},upperdir={self.work / 'upper'},workdir={self.work / 'overlay-work'}", self.root])
        mount_system(self.root, cache, suite, folders)
        # Unlinked first: a link in the root must not lead the copy onto this machine's file.
        (self.root / "etc/resolv.conf").unlink(missing_ok=True)
        if Path("/etc/resolv.conf").exists():
            shutil.copyfile("/etc/resolv.conf", self.root / "etc/resolv.conf")

    def close(self):
        stop_processes_in(self.root)
        remove_folder(self.work)
