#!/usr/bin/env bash
# Creates the Wine prefix of the 32-bit test runs given as $1 once: the same prefix as
# the x86_64 tests' (tools/wine-prefix.sh), with its 32-bit half complete. Where the
# kernel starts no 32-bit program, the 64-bit wineboot cannot start its 32-bit half:
# syswow64 is then filled from Wine's 32-bit files and the 32-bit wineboot, run under
# qemu-user, writes the 32-bit registry. Every file: without winex11.drv there, a
# 32-bit process finds no display driver ("no driver could be loaded") and makes no
# window.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
prefix=$(realpath -m "$1")
"$top/tools/wine-prefix.sh" "$prefix"
[ -f "$prefix/.installer-i686-ready-1" ] && exit 0
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
syswow64="$prefix/drive_c/windows/syswow64"
if [ ! -f "$syswow64/kernel32.dll" ]; then
  cp -n /usr/lib/i386-linux-gnu/wine/i386-windows/* "$syswow64/"
  # The prefix's server up before the 32-bit loader starts, as in every run; it ends a
  # few seconds after its last process, and the registry is written by then.
  setsid /usr/lib/wine/wineserver64 -p5 </dev/null >/dev/null 2>&1 || true
  "$top/tools/wine32.sh" wineboot -u </dev/null >/dev/null 2>&1
  /usr/lib/wine/wineserver64 -w
fi
[ -f "$syswow64/kernel32.dll" ] || { echo "wine-prefix-i686: no 32-bit Wine in $prefix" >&2; exit 1; }
touch "$prefix/.installer-i686-ready-1"
