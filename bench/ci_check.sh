#!/usr/bin/env bash
# Keeps the benchmarks working: runs the runner's own tests, then every
# benchmark once at tiny sizes with the engine and each peer, checking that
# they all print the same results. Nothing about time is checked.
#
#   bench/ci_check.sh [ENGINE]     ENGINE defaults to build/cli/fennimarch
set -euo pipefail
bench=$(cd "$(dirname "$0")" && pwd)
engine=${1:-$bench/../build/cli/fennimarch}

python3 -m unittest discover -s "$bench/tests" -t "$bench"
python3 "$bench/run_benchmarks.py" --tiny --require-all --engine "$engine"
