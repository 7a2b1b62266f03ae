#!/usr/bin/env bash
# Runs the product's own 32-bit build: every i686 test program and the whole install
# by clicks (CTest label i686-emulated), under 32-bit Wine in a prefix of its own, on a
# virtual display. The 32-bit Wine runs directly where the kernel starts 32-bit
# programs, else under qemu-user; INSTALLER_I686_RUNNER=qemu forces the emulation.
# Extra arguments go to CTest, e.g. -R archiver or -j4.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. tools/display.sh
. tools/wine-desktop64.sh

tools/setup.sh
tools/wine-prefix-i686.sh build/wineprefix-i686
[ -f build/i686/build.ninja ] || tools/build-all.sh
cmake --build build/i686

start_virtual_display
trap 'release_desktop; stop_wine; stop_virtual_display' EXIT
start_wine "$top/build/wineprefix-i686"
keep_desktop
if tools/wine32.sh --emulated; then
  # Under qemu-user the installs by clicks are left out: the installer's window
  # comes up more than a minute after its start, past the driver's waits, and on the
  # way to the last page the emulated process ends on a signal that Wine never sees
  # ("qemu: uncaught target signal 11"). Wine there mistakes a write to a protected
  # page for an illegal instruction (IsBadWritePtr on code: "Unhandled illegal
  # instruction"), where it answers TRUE on the processor.
  echo "== i686 under qemu-user, without the end-to-end installs"
  ctest --test-dir build/i686 -L i686-emulated -E installer_end_to_end --output-on-failure "$@"
else
  echo "== i686 on the processor"
  ctest --test-dir build/i686 -L i686-emulated --output-on-failure "$@"
fi
