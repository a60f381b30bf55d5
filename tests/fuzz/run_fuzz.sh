#!/usr/bin/env bash
# Runs a fuzz campaign for SECONDS seconds with JOBS processes (default 4):
#   tests/fuzz/run_fuzz.sh SECONDS [JOBS]
# The corpus grows in build-fuzz/fuzz-corpus and is kept between campaigns;
# crashes, timeouts and out-of-memory inputs land in build-fuzz/fuzz-findings.
# Turn each finding into a test, and copy its input into tests/fuzz/regressions.
# To carry what a campaign learnt into the committed corpus, merge it:
#   build-fuzz/tests/fuzz/fennimarch_script_fuzzer -merge=1 -max_len=16384 \
#     tests/fuzz/corpus build-fuzz/fuzz-corpus
# and commit only small files (a few hundred at most).
# FENNIMARCH_FUZZ_SKIP_CHECKS="float-cast-overflow" (a ;-list) leaves
# sanitizer checks out, to get past a known fault until it is fixed;
# FENNIMARCH_FUZZ_BUILD=DIR builds in DIR instead of build-fuzz.
set -euo pipefail
cd "$(dirname "$0")/../.."
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 SECONDS [JOBS]" >&2
  exit 2
fi
seconds=$1
jobs=${2:-4}
source tests/fuzz/common.sh
build_fuzzer
make_seeds 300
corpus=$fuzz_build/fuzz-corpus
findings=$fuzz_build/fuzz-findings
mkdir -p "$corpus" "$findings"
# Long runs are stopped by the target's own watchdog after a second; the
# libFuzzer timeout catches a run that does not stop.
"$fuzzer" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
  -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -max_len=16384 \
  -dict=tests/fuzz/script.dict -artifact_prefix="$findings/" -print_final_stats=1 \
  "$corpus" "$seeds" tests/fuzz/corpus tests/fuzz/regressions
