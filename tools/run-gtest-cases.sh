#!/usr/bin/env bash
# Runs each case of a GoogleTest program that the filter selects in a process of its
# own, one after another, as CTest runs the x86_64 programs' cases: some tests rely on
# a fresh process (a library loaded by one case stays loaded until its process ends).
#
#     run-gtest-cases.sh <runner> <program> <GoogleTest filter> [--isolated]
#
# Under qemu-user (`<runner> --emulated` ends with 0) a process start costs over a
# minute: there the selection runs in one process, unless --isolated says that the
# program's cases need processes of their own.
# Prints each case's own output when it fails, then "N passed, N failed, N skipped";
# a program that ends early in one process also says how many cases never ran.
set -uo pipefail
runner=$1 program=$2 filter=$3
isolated=""
for option in "${@:4}"; do
  case "$option" in
    --isolated) isolated=--isolated ;;
    *) echo "run-gtest-cases: unknown option $option" >&2; exit 2 ;;
  esac
done
emulated=""
"$runner" --emulated && emulated=yes

if [ "$isolated" != --isolated ] && [ -n "$emulated" ]; then
  output=$(mktemp)
  trap 'rm -f "$output"' EXIT
  # Into a file, not a pipe: a process the program starts (Wine's desktop among them)
  # may hold its output open long after the program ended.
  "$runner" "$program" "--gtest_filter=$filter" </dev/null >"$output" 2>&1
  status=$?
  cat "$output"
  # A program that dies part way ran fewer cases than it announced: the rest count as
  # failed, and the case it died in is named.
  announced=$(sed -n 's/^\[==========\] Running \([0-9]*\) tests\? from.*/\1/p' "$output" | head -1)
  passed=$(grep -c '^\[       OK \]' "$output")
  failed=$(grep -c '^\[  FAILED  \] [^ ]* ([0-9]* ms)' "$output")
  skipped=$(grep -c '^\[  SKIPPED \] [^ ]* ([0-9]* ms)' "$output")
  never_ran=$((${announced:-0} - passed - failed - skipped))
  echo "${passed} passed, ${failed} failed, ${skipped} skipped, ${never_ran} never ran (exit ${status})"
  if [ -z "$announced" ]; then
    echo "run-gtest-cases: $program ended before it ran any case"
  elif [ "$never_ran" -gt 0 ]; then
    echo "run-gtest-cases: $program ended during $(grep '^\[ RUN      \]' "$output" | tail -1 | cut -c14-)"
  fi
  [ "$status" = 0 ] && [ -n "$announced" ] && [ "$never_ran" = 0 ] && [ "$failed" = 0 ] &&
    grep -q '^\[  PASSED  \]' "$output"
  exit
fi

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
"$runner" "$program" --gtest_list_tests "--gtest_filter=$filter" </dev/null >"$results/listing" || {
  echo "run-gtest-cases: $program did not list its tests" >&2
  exit 1
}
listing=$(cat "$results/listing")
cases=()
while IFS= read -r line; do
  line=${line%$'\r'}
  line=${line%%#*}
  if [[ $line =~ ^([^[:space:]]+\.)[[:space:]]*$ ]]; then
    suite=${BASH_REMATCH[1]}
  elif [[ $line =~ ^[[:space:]]+([^[:space:]]+) ]]; then
    cases+=("$suite${BASH_REMATCH[1]}")
  fi
done <<<"$listing"
((${#cases[@]})) || { echo "run-gtest-cases: no case of $program matches $filter" >&2; exit 1; }

# Each case's output and end in a folder of the run. Under qemu-user, where starting
# is what costs, the cases of an --isolated program start four at a time (its tests
# take turns on what they share by themselves).
jobs=1
[ -n "$emulated" ] && jobs=4

run_case() { # index, name
  local start=${EPOCHREALTIME/[.,]/} status
  "$runner" "$program" "--gtest_filter=$2" </dev/null >"$results/$1.out" 2>&1
  status=$?
  echo "$status $(((${EPOCHREALTIME/[.,]/} - start) / 100000))" >"$results/$1.end"
}

for index in "${!cases[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge $jobs ]; do wait -n; done
  run_case "$index" "${cases[$index]}" &
done
wait

passed=0 skipped=0 failed=()
for index in "${!cases[@]}"; do
  name=${cases[$index]}
  read -r status tenths <"$results/$index.end"
  seconds=$((tenths / 10)).$((tenths % 10))
  # A case passes when its process ends with 0 and GoogleTest says it passed; one that
  # skips itself on purpose (a condition it needs is missing here) is said so. Any
  # other end, a crash after the pass among them, is a failure.
  if [ "$status" = 0 ] && grep -q '^\[  PASSED  \] 1 test' "$results/$index.out"; then
    passed=$((passed + 1))
    echo "ok     $name (${seconds} s)"
  elif [ "$status" = 0 ] && grep -q '^\[  SKIPPED \] 1 test' "$results/$index.out"; then
    skipped=$((skipped + 1))
    echo "skip   $name (${seconds} s): $(tr -d '\r' <"$results/$index.out" | grep -m1 -A1 ': Skipped$' | tail -1)"
  else
    failed+=("$name")
    echo "FAILED $name (exit $status, ${seconds} s)"
    cat "$results/$index.out"
  fi
done
echo "${passed} passed, ${#failed[@]} failed, ${skipped} skipped"
for name in "${failed[@]}"; do echo "  failed: $name"; done
[ ${#failed[@]} = 0 ]
