#!/usr/bin/env bash
# Runs the product's own 32-bit build under 32-bit Wine in a prefix of its own, on a
# virtual display: where the kernel starts 32-bit programs, every i686 test program and
# the whole install by clicks (CTest label i686-emulated); under qemu-user, which
# INSTALLER_I686_RUNNER=qemu forces, the programs of label i686-ci.
# Extra arguments go to CTest, e.g. -R archiver or -j4.
set -euo pipefail
trap 'echo "test-i686: failed (exit $?): $BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. tools/display.sh
. tools/wine-desktop64.sh

tools/setup.sh
tools/wine-prefix-i686.sh build/wineprefix-i686
[ -f build/i686/build.ninja ] || tools/build-all.sh
cmake --build build/i686

start_virtual_display
trap 'status=$?; set +e; trap - ERR; release_desktop; stop_wine; stop_virtual_display; exit $status' EXIT
start_wine "$top/build/wineprefix-i686"
keep_desktop
if tools/wine32.sh --emulated; then
  # Under qemu-user only the programs that pass there every time (label i686-ci, as in
  # CI); tests/wine/i686-exclusions.cmake says why the rest cannot and names the
  # program that shows each limit with no code of ours.
  echo "== i686 under qemu-user (label i686-ci)"
  ctest --test-dir build/i686 -L i686-ci --output-on-failure "$@"
else
  echo "== i686 on the processor"
  ctest --test-dir build/i686 -L i686-emulated --output-on-failure "$@"
fi
