#!/usr/bin/env bash
# Builds one benchmark program of a Windows build and runs it under Wine on a virtual
# display, in that build's prefix.
# Usage: bench/run-under-wine.sh <target> [build directory, default build/x86_64] [arguments...]
set -euo pipefail
target=$1
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${2:-$top/build/x86_64}")
cmake --build "$build" --target "$target" >/dev/null
prefix=$(sed -n 's/^export WINEPREFIX="\${INSTALLER_WINEPREFIX:-\(.*\)}"$/\1/p' "$build/wine-run.sh")
"$top/tools/wine-prefix.sh" "$prefix"
. "$top/tools/display.sh"
start_virtual_display
start_wine "$prefix"
status=0
"$build/wine-run.sh" "$build/$target.exe" "${@:3}" || status=$?
stop_wine
stop_virtual_display
exit $status
