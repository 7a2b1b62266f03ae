#!/usr/bin/env bash
# Builds every target (native, x86_64, i686) and runs every test suite.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
. tools/display.sh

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

echo "== Wine tests (x86_64)"
start_virtual_display
trap 'stop_wine; stop_virtual_display' EXIT
start_wine "$top/build/wineprefix"
ctest --test-dir build/x86_64 --output-on-failure -j2
echo "== all tests passed"
