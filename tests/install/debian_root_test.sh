#!/usr/bin/env bash
# The two commands a new user runs, on a fresh Debian machine: a root of the
# release named (trixie, Debian 13, by default; bookworm, Debian 12) made with
# debootstrap (minbase, with git, make and sudo), a clone of this checkout
# inside it, then `scripts/install-deps` and `make test` there as root in a
# chroot. The committed state of the checkout is what is cloned.
#
#     tests/install/debian_root_test.sh [release]
#
# The base root is made once and kept in VISLIB_DEBIAN_ROOT_CACHE
# (/var/cache/vislib-debian-root) with the packages apt fetched; each run lays
# a fresh overlay on it, so nothing a run installed is there for the next.
# Without the cache it is made from nothing, from VISLIB_DEBIAN_MIRROR. Every
# mount is undone on exit, also on failure or interruption.
#
# Needs root (debootstrap, chroot, mounts) and the Debian mirror. JOBS and
# CTEST_JOBS, when set, are passed on to make in the root.
set -euo pipefail

checkout=$(cd "$(dirname "$0")/../.." && pwd -P)
suite=${1:-trixie}
mirror=${VISLIB_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security_mirror=${VISLIB_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
cache=${VISLIB_DEBIAN_ROOT_CACHE:-/var/cache/vislib-debian-root}
work=$(realpath -m "${VISLIB_DEBIAN_ROOT_WORK:-$checkout/build-root-$suite}")
root=$work/root
tools=git,make,sudo

[ "$(id -u)" -eq 0 ] || { echo "debian_root_test: needs root (debootstrap, chroot, mounts)" >&2; exit 1; }

started=$(date +%s)
step() { echo "== $(($(date +%s) - started)) s: $*"; }

# Mount points under a folder, deepest first.
mounts_under() {
    awk -v folder="$1" '{ gsub(/\\040/, " ", $2); if ($2 == folder || index($2, folder "/") == 1) print $2 }' \
        /proc/self/mounts | sort -r
}

unmount_all() {
    local point
    for point in $(mounts_under "$1"); do
        umount "$point" 2>/dev/null || umount -l "$point"
    done
}

# Removes a folder only when nothing is mounted inside it: never the
# checkout, /dev or the cache through a bind mount left behind.
remove_folder() {
    unmount_all "$1"
    if [ -n "$(mounts_under "$1")" ]; then
        echo "debian_root_test: still mounted, not removed: $(mounts_under "$1" | tr '\n' ' ')" >&2
        return 1
    fi
    rm -rf --one-file-system "$1"
}

# Processes still running in the root (a display server a test left) are
# ended first, so that its mounts can go.
stop_root_processes() {
    local proc
    for proc in /proc/[0-9]*; do
        [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    return 0
}

trap 'stop_root_processes; remove_folder "$work"' EXIT
trap 'exit 130' INT TERM

sources() {
    printf 'deb %s %s main\ndeb %s %s-updates main\ndeb %s %s-security main\n' \
        "$mirror" "$suite" "$mirror" "$suite" "$security_mirror" "$suite"
}

# The cached base root, made first when missing.
base_root() {
    local recipe hash base partial
    recipe=$(printf '%s\n' "$suite" minbase "$mirror" "$security_mirror" "$tools")
    hash=$(printf '%s' "$recipe" | sha256sum | cut -c1-12)
    base=$cache/base-$suite-$hash
    if [ -e "$base/.complete" ]; then
        echo "$base"
        return
    fi
    partial=$base.partial
    remove_folder "$partial"
    mkdir -p "$cache/archives-$suite"
    step "debootstrap $suite from $mirror" >&2
    if ! debootstrap --variant=minbase --include="$tools" --cache-dir="$cache/archives-$suite" \
        "$suite" "$partial" "$mirror" >"$cache/debootstrap-$suite.log" 2>&1; then
        tail -n 30 "$cache/debootstrap-$suite.log" >&2
        echo "debian_root_test: debootstrap could not make a $suite root from $mirror" >&2
        return 1
    fi
    sources >"$partial/etc/apt/sources.list"
    # A root made for tests: dpkg need not sync each file, and no service starts.
    echo force-unsafe-io >"$partial/etc/dpkg/dpkg.cfg.d/unsafe-io"
    printf '#!/bin/sh\nexit 101\n' >"$partial/usr/sbin/policy-rc.d"
    chmod +x "$partial/usr/sbin/policy-rc.d"
    printf '%s\n' "$recipe" >"$partial/.complete"
    mv "$partial" "$base"
    echo "$base"
}

base=$(base_root)
step "overlay on $base"
stop_root_processes  # a run that was killed may have left them
remove_folder "$work"
mkdir -p "$work/upper" "$work/overlay-work" "$root"
mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/overlay-work" "$root"
for folder in proc sys dev dev/pts dev/shm; do
    mount --bind "/$folder" "$root/$folder"
done
mkdir -p "$cache/archives-$suite"
mount --bind "$cache/archives-$suite" "$root/var/cache/apt/archives"
rm -f "$root/etc/resolv.conf"
[ -e /etc/resolv.conf ] && cp /etc/resolv.conf "$root/etc/resolv.conf"

# A clean environment, with the proxy, if any, that debootstrap went through.
environment=(PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LC_ALL=C.UTF-8)
for name in http_proxy https_proxy no_proxy JOBS CTEST_JOBS; do
    [ -n "${!name:-}" ] && environment+=("$name=${!name}")
done
in_root() { chroot "$root" /usr/bin/env -i "${environment[@]}" "$@"; }

# The commit checked out goes in as a bundle: a worktree's repository lies
# outside the root.
step "git clone"
git -C "$checkout" bundle create -q "$root/root/checkout.bundle" HEAD
in_root git -c init.defaultBranch=main -c advice.detachedHead=false clone -q /root/checkout.bundle /root/vislib
step "scripts/install-deps"
in_root bash -c 'cd /root/vislib && scripts/install-deps'
step "make test"
make_args=()
[ -n "${JOBS:-}" ] && make_args+=("JOBS=$JOBS")
[ -n "${CTEST_JOBS:-}" ] && make_args+=("CTEST_JOBS=$CTEST_JOBS")
in_root bash -c 'cd /root/vislib && exec timeout 45m make test "$@"' make "${make_args[@]}"
step "make test passed in a fresh $suite root"
