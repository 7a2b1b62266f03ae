#!/usr/bin/env bash
# Configures and builds every target: the native core (with sanitizers), its fuzzers
# and benchmarks, the x86_64 twin and the i686 product.
set -euo pipefail
trap 'echo "build-all: failed (exit $?): $BASH_COMMAND" >&2' ERR
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

configure() { # dir, extra cmake arguments...
  local dir=$1; shift
  [ -f "$dir/build.ninja" ] || cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}
configure build/native -DCMAKE_BUILD_TYPE=Debug
configure build/bench -DCMAKE_BUILD_TYPE=Release -DINSTALLER_BENCH=ON -DBUILD_TESTING=OFF
configure build/fuzz -DCMAKE_BUILD_TYPE=Debug -DINSTALLER_FUZZ=ON -DBUILD_TESTING=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
configure build/x86_64 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64.cmake
configure build/i686 -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686.cmake

for dir in native bench fuzz x86_64 i686; do
  echo "== build $dir"
  cmake --build build/$dir
done
