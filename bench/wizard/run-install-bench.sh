#!/usr/bin/env bash
# Runs the install-run benchmark under Wine (64-bit twin).
# Usage: bench/wizard/run-install-bench.sh [build directory, default build/x86_64]
exec "$(dirname "$0")/../run-under-wine.sh" bench_install_run "$@"
