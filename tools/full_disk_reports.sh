#!/bin/sh
# Prints reports with gravelon-report onto a nearly full file system: a
# small tmpfs mounted in a mount namespace of its own, so nothing outside
# sees it. For each format it prints one line:
#   FORMAT EXIT "previous"|"changed" LEFTOVERS STDERR-LINES
# and "no-namespace" when no file system can be mounted here.
# Usage: full_disk_reports.sh TOOL PROJECT WORK
set -u
tool=$1 project=$2 work=$3
size=256k label=gravelon-full
. "$(dirname "$0")/small_disk.sh"
cp "$project" "$disk/site.ewd"
for format in csv txt rtf html pdf xlsx; do
    rm -f "$disk/prev.$format" "$disk/filler"
    printf 'previous' > "$disk/prev.$format"
    # Fill the disk to its last few blocks.
    dd if=/dev/zero of="$disk/filler" bs=1k count=1000 2>/dev/null
    rm -f "$disk/filler.small"
    dd if=/dev/zero of="$disk/filler.small" bs=1 count=100 2>/dev/null
    "$tool" "$disk/site.ewd" cut-fill "$disk/prev.$format" 2> "$work/err.$format"
    rc=$?
    if [ "$(cat "$disk/prev.$format")" = previous ]; then kept=previous; else kept=changed; fi
    left=$(ls "$disk" | grep -v -x -e site.ewd -e filler -e filler.small -e "prev.$format" | wc -l)
    echo "$format $rc $kept $left $(wc -l < "$work/err.$format")"
    rm -f "$disk/filler" "$disk/filler.small" "$disk/prev.$format"
done
umount "$disk"
