#!/usr/bin/env bash
# Builds everything with ThreadSanitizer and runs the whole suite: the
# dialog's run, Stop and close, and the engine's refusal of calls from other
# threads, checked for data races.
# Usage: bash scripts/tsan_check.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-tsan}
jobs=$(nproc)
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIMARCH_TSAN=ON -DFENNIMARCH_BUILD_BENCH=OFF
cmake --build "$build" -j"$jobs"
# The host tests set their own TSAN_OPTIONS, with Qt's suppressions.
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$build" --output-on-failure -j"$jobs" -E output_timing
