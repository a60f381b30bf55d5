#!/usr/bin/env bash
# The long allocation-failure sweep: every allocation of a run made to fail
# in turn, for every script file given (by default the fuzz corpus) that
# ends by itself, with and without loop replay, in process and in a fresh
# process per allocation, in the sanitizer build (leaks are found there).
# CI runs only the small built-in set (ctest). Usage:
#   bash scripts/alloc_failure_sweep.sh [BUILD_DIR] [SCRIPT_DIR_OR_FILE]...
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-sanitize}
shift || true
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIMARCH_SANITIZE=ON -DFENNIMARCH_BUILD_BENCH=OFF
fi
cmake --build "$build" -j8 --target fennimarch_alloc_failure_tests
scripts=("$@")
if [ ${#scripts[@]} -eq 0 ]; then scripts=(tests/fuzz/corpus); fi
list=$(IFS=:; echo "${scripts[*]}")
FENNIMARCH_ALLOC_FAILURE_SCRIPTS="$list" \
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  "$build/tests/fennimarch_alloc_failure_tests" --gtest_filter='*SweepOverScriptFiles*'
