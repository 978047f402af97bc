#!/usr/bin/env bash
# The systemd user units as installed, checked by systemd itself; the man
# page as man reads it; the Debian package as lintian judges it.
#   check_package.sh SOURCE_DIR BUILD_DIR PROGRAM
set -euo pipefail
src=$1 build=$2 program=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sed "s|@ZV_PROGRAM@|$program|" "$src/packaging/zeredavarudeze-update.service.in" >"$work/zeredavarudeze-update.service"
cp "$src/packaging/zeredavarudeze-update.timer" "$work/"
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR=$work/runtime systemd-analyze verify --user --man=no \
  "$work/zeredavarudeze-update.service" "$work/zeredavarudeze-update.timer"
grep -q '^ExecStart=.* --unattended$' "$work/zeredavarudeze-update.service"
grep -q '^RandomizedDelaySec=' "$work/zeredavarudeze-update.timer"

warnings=$(man -l --warnings -E UTF-8 "$src/packaging/zeredavarudeze.1" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man page: $warnings"; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/deb" >/dev/null)
deb=$(ls "$work"/deb/*.deb)
tags=$(lintian --suppress-tags running-with-root-privileges "$deb" 2>&1 | grep -E '^[EW]: ' || true)
[ -z "$tags" ] || { echo "lintian: $tags"; exit 1; }
echo "package: units, man page and lintian clean"
