#!/usr/bin/env bash
# Sets up, builds and runs every test: the house style of the sources
# (.clang-format), the normal build's suite, the installation, embedding and
# package checks, the benchmarks once at tiny sizes, the fuzz corpus once,
# and then the whole suite again built with AddressSanitizer and
# UndefinedBehaviorSanitizer (that build's replayed passes dispatch through
# the portable switch, so both dispatches are tested).
set -euo pipefail
cd "$(dirname "$0")/.."

# Runs a step and says how long it took, so a slow CI run shows its cause.
started=$SECONDS
step() {
  local name=$1 begin=$SECONDS
  shift
  "$@"
  echo "== $name: $((SECONDS - begin)) s (total $((SECONDS - started)) s)" >&2
}

sanitized_suite() {
  cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIMARCH_SANITIZE=ON -DFENNIMARCH_SWITCH_DISPATCH=ON -DFENNIMARCH_BUILD_BENCH=OFF
  cmake --build build-sanitize -j"$(nproc)"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-sanitize --output-on-failure -j"$(nproc)"
}

step "set up and build" bash scripts/setup.sh
step "house style" bash scripts/check_format.sh
step "suite" ctest --test-dir build --output-on-failure -j"$(nproc)"

step "installation" bash scripts/check_install.sh
step "benchmarks once" bash bench/ci_check.sh build/cli/fennimarch
step "fuzz corpus" bash tests/fuzz/regress.sh

step "sanitizer build and suite" sanitized_suite

# The whole suite again under ThreadSanitizer (the dialog's run, Stop and
# close, the engine's refusal of calls from other threads).
step "thread sanitizer build and suite" bash scripts/tsan_check.sh build-tsan
