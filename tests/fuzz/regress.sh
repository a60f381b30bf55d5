#!/usr/bin/env bash
# CI regression step: builds the fuzz target with clang in its own build
# directory and runs every input of the seed corpus, the committed corpus
# and the crash reproducers once. Fails on any sanitizer report or failed
# check.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tests/fuzz/common.sh
build_fuzzer
make_seeds 100
# Scripts that loop for ever are stopped after 30 ms instead of a second.
FENNIMARCH_FUZZ_RUN_MS=30 "$fuzzer" -runs=0 -timeout=30 -rss_limit_mb=2048 -max_len=1000000 \
  "$seeds" tests/fuzz/corpus tests/fuzz/regressions
