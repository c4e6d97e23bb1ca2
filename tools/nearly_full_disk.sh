#!/bin/sh
# Runs gravelon-report onto a file system with only a few blocks left, so
# that a write is cut short part way: a small tmpfs mounted in a mount
# namespace of its own. Prints the tool's exit status and standard error,
# or "no-namespace" when no file system can be mounted here.
# Usage: nearly_full_disk.sh TOOL PROJECT REPORT FORMAT FREE-KB WORK
set -u
tool=$1 project=$2 report=$3 format=$4 kb=$5 work=$6
size=512k label=gravelon-nearly-full
. "$(dirname "$0")/small_disk.sh"
cp "$project" "$disk/site.ewd"
# All but the given kilobytes taken.
dd if=/dev/zero of="$disk/filler" bs=1k count=2000 2>/dev/null
rm -f "$disk/filler"
free=$(df -k "$disk" | awk 'NR == 2 { print $4 }')
dd if=/dev/zero of="$disk/filler" bs=1k count=$((free - kb)) 2>/dev/null
"$tool" "$disk/site.ewd" "$report" "$disk/out.$format" 2> "$work/err"
echo "exit $?"
cat "$work/err"
umount "$disk"
