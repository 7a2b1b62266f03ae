#!/usr/bin/env bash
# The x86_64 Wine suite on a busy machine: runs it again and again at twice the usual
# CTest parallelism (tools/test-all.sh runs 2 at a time) next to a CPU load on every
# core, and stops at the first failure. Each run's log is kept in build/load-test/.
#   tools/load-test.sh [runs, default 5]
# Build first (tools/build-all.sh). LOAD_TEST_JOBS sets the parallelism.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
runs=${1:-5}
jobs=${LOAD_TEST_JOBS:-4}
build=build/x86_64
[ -f "$build/CTestTestfile.cmake" ] || { echo "load-test: build $build first (tools/build-all.sh)" >&2; exit 1; }
command -v stress-ng >/dev/null || tools/setup.sh
tools/wine-prefix.sh "$top/build/wineprefix"
. tools/display.sh
. tools/wine-desktop64.sh

load=""
cleanup() {
  if [ -n "$load" ]; then kill "$load" 2>/dev/null || true; wait "$load" 2>/dev/null || true; fi
  release_desktop || true
  stop_wine
  stop_virtual_display
}
trap cleanup EXIT
start_virtual_display
start_wine "$top/build/wineprefix"
keep_desktop  # as tools/test-all.sh does
stress-ng --cpu "$(nproc)" --quiet &
load=$!

mkdir -p build/load-test
for run in $(seq "$runs"); do
  log="build/load-test/run-$run.log"
  start=$(date +%s)
  if ctest --test-dir "$build" -j"$jobs" --output-on-failure >"$log" 2>&1; then
    echo "load-test: run $run of $runs passed in $(($(date +%s) - start)) s ($(grep -o '[0-9]* tests failed out of [0-9]*' "$log"))"
  else
    echo "load-test: run $run of $runs FAILED after $(($(date +%s) - start)) s; log: $log" >&2
    sed -n '/tests failed out of/,$p' "$log" >&2
    # Other work on the machine can fill the disk, and a write then fails in any test.
    echo "load-test: free space now: $(df -h --output=avail "$top" | tail -1)" >&2
    exit 1
  fi
done
echo "load-test: $runs runs in a row passed (ctest -j$jobs next to stress-ng --cpu $(nproc))"
