#!/usr/bin/env bash
# Runs the MainWindow animation benchmark under Wine (64-bit twin).
# Usage: bench/kit/run-animation-bench.sh [build directory, default build/x86_64] [rounds]
exec "$(dirname "$0")/../run-under-wine.sh" bench_kit_animation "$@"
