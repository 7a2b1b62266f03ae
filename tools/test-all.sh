#!/usr/bin/env bash
# Builds every target (native, x86_64, i686) and runs every test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
# Every step that fails says which it was, after its own output.
trap 'echo "test-all: failed (exit $?): $BASH_COMMAND" >&2' ERR
. tools/display.sh
. tools/wine-desktop64.sh

tools/setup.sh
tools/build-all.sh

echo "== native tests"
ctest --test-dir build/native --output-on-failure -j2

if [ -d build/fuzz ]; then
  echo "== fuzzers (bounded)"
  ctest --test-dir build/fuzz --output-on-failure
fi

echo "== i686 product checks"
ctest --test-dir build/i686 --output-on-failure -LE i686-emulated

# The 32-bit product's programs run beside the x86_64 Wine tests, in a prefix and on a
# display of their own, their output kept until the x86_64 tests are done. Where the
# kernel starts 32-bit programs they all run, the installs by clicks of
# build/i686/setup.exe among them; under qemu-user only those of label i686-ci, the
# ones that pass there every time (tests/wine/i686-exclusions.cmake says why the rest
# cannot).
run_i686_tests() {
  trap 'echo "test-all: i686 tests failed (exit $?): $BASH_COMMAND" >&2' ERR
  trap 'status=$?; set +e; trap - ERR; release_desktop; stop_wine; stop_virtual_display; exit $status' EXIT
  tools/wine-prefix-i686.sh build/wineprefix-i686
  start_virtual_display
  start_wine "$top/build/wineprefix-i686"
  keep_desktop
  if tools/wine32.sh --emulated; then
    echo "== i686 tests under qemu-user (label i686-ci)"
    ctest --test-dir build/i686 --output-on-failure -j4 -L i686-ci
  else
    echo "== i686 tests (label i686-emulated)"
    ctest --test-dir build/i686 --output-on-failure -j2 -L i686-emulated
  fi
}
i686_log=build/i686-tests.log
(set -e; run_i686_tests) >"$i686_log" 2>&1 &
i686_tests=$!

echo "== Wine tests (x86_64)"
start_virtual_display
# The clean-up cannot fail the run, nor hide its failure: it keeps the exit status.
trap 'status=$?; set +e; trap - ERR; kill "$i686_tests" 2>/dev/null; release_desktop; stop_wine; stop_virtual_display
      exit $status' EXIT
start_wine "$top/build/wineprefix"
# The desktop stays up for the whole run: one that ended in a pause between tests is
# started again by the next test that makes a window, which then hands it its output
# (a passed case held CTest for four minutes so) and a case starting meanwhile can
# fail before its first line.
keep_desktop
x86_64_status=0
ctest --test-dir build/x86_64 --output-on-failure -j2 || x86_64_status=$?
release_desktop
stop_wine

i686_status=0
wait "$i686_tests" || i686_status=$?
cat "$i686_log"
if [ "$x86_64_status" != 0 ] || [ "$i686_status" != 0 ]; then
  echo "test-all: failed: x86_64 Wine tests exit $x86_64_status, i686 tests exit $i686_status" >&2
  exit 1
fi
echo "== all tests passed"
