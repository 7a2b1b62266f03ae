#!/usr/bin/env bash
# Runs the judged program down each road and checks what CTest judges by: the exit
# code, and whether the line it counts as a skip is printed; then the same roads
# through the case runner of the 32-bit programs, in both of its ways of running.
#     judge-test-program.sh <program> <tools/run-gtest-cases.sh>
set -uo pipefail
program=$1 case_runner=$2
pattern='\[  SKIPPED \]'  # CTest's skip pattern for GoogleTest cases
failures=0
# filter | environment broken | exit code | skip line printed
cases=(
  "Passes.*|no|0|no"
  "SkipsItself.*|no|0|yes"
  "Passes.*:SkipsItself.*|no|0|yes"
  "BrokenSetUp.*|no|1|no"
  "BrokenSetUp.*:SkipsItself.*|no|1|no"
  "Passes.*|yes|1|no"
  "SkipsItself.*|yes|1|no"
  "Renamed.Case|no|1|no"
  "Crashes.*|no|crash|no"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r filter broken want_code want_skip <<<"$entry"
  if [ "$broken" = yes ]; then
    output=$(JUDGED_PROGRAM_BREAK_ENVIRONMENT=1 "$program" "--gtest_filter=$filter" 2>&1)
  else
    output=$("$program" "--gtest_filter=$filter" 2>&1)
  fi
  code=$?
  skip=no
  grep -q -- "$pattern" <<<"$output" && skip=yes
  ok=yes
  if [ "$want_code" = crash ]; then [ "$code" -gt 128 ] || ok=no; else [ "$code" = "$want_code" ] || ok=no; fi
  [ "$skip" = "$want_skip" ] || ok=no
  if [ "$ok" = yes ]; then
    echo "ok     $filter (environment broken: $broken): exit $code, skip line: $skip"
  else
    echo "FAILED $filter (environment broken: $broken): exit $code (want $want_code), skip line: $skip (want $want_skip)"
    echo "$output"
    failures=$((failures + 1))
  fi
done

# The case runner asks its runner whether programs are emulated (then one process runs
# them all) or not (then each case has a process of its own).
runners=$(mktemp -d)
trap 'rm -rf "$runners"' EXIT
printf '#!/bin/sh\n[ "$1" = --emulated ] && exit 0\nexec "$@"\n' >"$runners/one-process"
printf '#!/bin/sh\n[ "$1" = --emulated ] && exit 1\nexec "$@"\n' >"$runners/each-case"
chmod +x "$runners"/*
# runner | filter | exit code
runs=(
  "one-process|Passes.*:SkipsItself.*|0"
  "one-process|Passes.*:Crashes.*|1"
  "one-process|BrokenSetUp.*:Passes.*|1"
  "one-process|Renamed.Case|1"
  "each-case|Passes.*:SkipsItself.*|0"
  "each-case|Passes.*:Crashes.*|1"
  "each-case|BrokenSetUp.*:Passes.*|1"
  "each-case|Renamed.Case|1"
)
for entry in "${runs[@]}"; do
  IFS='|' read -r runner filter want_code <<<"$entry"
  output=$("$case_runner" "$runners/$runner" "$program" "$filter" 2>&1)
  code=$?
  if [ "$code" = "$want_code" ]; then
    echo "ok     case runner, $runner, $filter: exit $code"
  else
    echo "FAILED case runner, $runner, $filter: exit $code (want $want_code)"
    echo "$output"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ]
