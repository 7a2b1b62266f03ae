#!/usr/bin/env bash
# Runs the archiver's failed-write case with files limited to 2 MiB, so that a write
# fails part way as on a full disk (SIGXFSZ ignored: the write fails instead of ending
# the process). Passes only when that one case ran and passed: a skip here (no limit
# took effect) or a filter that no longer matches it is a failure.
#     run-write-failure.sh <runner> <program>
set -uo pipefail
runner=$1 program=$2
output=$(mktemp)
trap 'rm -f "$output"' EXIT
(trap '' XFSZ; ulimit -f 2048; exec "$runner" "$program" --gtest_filter='ArchiverDll.AFailedWrite*') \
  </dev/null >"$output" 2>&1
status=$?
cat "$output"
if [ "$status" != 0 ]; then
  echo "run-write-failure: the program ended with $status"
  exit 1
fi
if ! grep -q '^\[  PASSED  \] 1 test\.' "$output" || grep -q '^\[  SKIPPED \]' "$output"; then
  echo "run-write-failure: the failed-write case did not run and pass"
  exit 1
fi
