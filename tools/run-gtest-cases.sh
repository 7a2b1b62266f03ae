#!/usr/bin/env bash
# Runs each case of a GoogleTest program that the filter selects in a process of its
# own, one after another, as CTest runs the x86_64 programs' cases: some tests rely on
# a fresh process (a library loaded by one case stays loaded until its process ends).
#
#     run-gtest-cases.sh <runner> <program> <GoogleTest filter>
#
# Prints each case's own output when it fails, then "N passed, N failed".
set -uo pipefail
runner=$1 program=$2 filter=$3

listing=$("$runner" "$program" --gtest_list_tests "--gtest_filter=$filter" </dev/null) || {
  echo "run-gtest-cases: $program did not list its tests" >&2
  exit 1
}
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

passed=0 failed=()
output=$(mktemp)
trap 'rm -f "$output"' EXIT
for name in "${cases[@]}"; do
  start=${EPOCHREALTIME/[.,]/}
  "$runner" "$program" "--gtest_filter=$name" </dev/null >"$output" 2>&1
  status=$?
  tenths=$(((${EPOCHREALTIME/[.,]/} - start) / 100000))
  seconds=$((tenths / 10)).$((tenths % 10))
  # A case passes when its process ends with 0 and GoogleTest says it passed.
  if [ $status = 0 ] && grep -q '^\[  PASSED  \] 1 test' "$output"; then
    passed=$((passed + 1))
    echo "ok     $name (${seconds} s)"
  else
    failed+=("$name")
    echo "FAILED $name (exit $status, ${seconds} s)"
    cat "$output"
  fi
done
echo "${passed} passed, ${#failed[@]} failed"
for name in "${failed[@]}"; do echo "  failed: $name"; done
[ ${#failed[@]} = 0 ]
