# Sourced by the full-disk scripts with work, size and label set: runs the
# script again in a mount namespace of its own, so nothing outside sees the
# file system, and there mounts a tmpfs of that size at disk=$work/disk.
# Prints "no-namespace" and exits where no file system can be mounted here.
if [ "${GRAVELON_IN_NAMESPACE:-}" != 1 ]; then
    mkdir -p "$work/disk"
    # As root a mount namespace will do; otherwise a user namespace gives one.
    for how in "-m" "-r -m"; do
        # shellcheck disable=SC2086
        if unshare $how true 2>/dev/null; then
            GRAVELON_IN_NAMESPACE=1 exec unshare $how sh "$0" "$@"
        fi
    done
    echo no-namespace
    exit 0
fi
disk=$work/disk
if ! mount -t tmpfs -o size="$size" "$label" "$disk" 2>/dev/null; then
    echo no-namespace
    exit 0
fi
