#!/bin/sh
# Runs a test that mounts a small tmpfs of its own in a mount namespace of
# its own, so that nothing it mounts is seen outside or outlives it: as root
# a mount namespace alone, as another user a user namespace with it. Where
# the kernel refuses the namespace (a chroot, most containers) the test runs
# as it is: as root it still mounts, else it makes writes fail by a file-size
# limit instead (test_support.h, SmallDisk).
if [ "$(id -u)" -eq 0 ]; then
    namespace="--mount"
else
    namespace="--user --map-root-user --mount"
fi
# shellcheck disable=SC2086  # the options are words of their own
if unshare $namespace true 2>/dev/null; then
    exec unshare $namespace "$@"
fi
exec "$@"
