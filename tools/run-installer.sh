#!/usr/bin/env bash
# Builds the x86_64 twin of the installer and runs it under Wine on $DISPLAY. With no
# display it starts a virtual one, saves a screenshot once the loading animation has
# ended and prints its path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. tools/display.sh

tools/setup.sh
[ -f build/x86_64/build.ninja ] || cmake -S . -B build/x86_64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake >/dev/null
cmake --build build/x86_64 --target setup

if [ -n "${DISPLAY:-}" ]; then
  exec build/x86_64/wine-run.sh build/x86_64/setup.exe
fi

start_virtual_display
trap 'stop_wine; stop_virtual_display' EXIT
start_wine "$top/build/wineprefix"
build/x86_64/wine-run.sh build/x86_64/setup.exe &
installer=$!
mkdir -p build/screenshots
shot="$top/build/screenshots/installer.png"
# The screenshot once the loading animation has ended: page 1 marked in the sidebar
# and the page area still.
status=0
/usr/bin/python3 tools/e2e/installer_screen.py settled "$installer" 1 "$shot" >/dev/null || status=$?
kill "$installer" 2>/dev/null || true
wait "$installer" 2>/dev/null || true
[ "$status" = 0 ] || exit "$status"
echo "screenshot: $shot"
