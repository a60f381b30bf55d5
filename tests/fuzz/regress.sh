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

# The inputs are dealt out, in order of size, to one fuzzer process per
# core, each reading its share from folders of its own (one per source, so
# that no two inputs meet under one name).
shares=$(nproc)
share_root=$fuzz_build/fuzz-shares
sources=(seeds corpus regressions)
rm -rf "$share_root"
mkdir -p "$share_root"
find "$seeds" tests/fuzz/corpus tests/fuzz/regressions -type f -printf '%s %p\n' | sort -n | cut -d' ' -f2- |
  awk -v shares="$shares" -v root="$share_root" -v seeds="$seeds/" '{
    source = index($0, seeds) == 1 ? "seeds" : index($0, "tests/fuzz/corpus/") == 1 ? "corpus" : "regressions"
    print > (root "/" ((NR - 1) % shares) "-" source ".list")
  }'
for ((share = 0; share < shares; share++)); do
  for source in "${sources[@]}"; do
    mkdir -p "$share_root/$share/$source"
    list=$share_root/$share-$source.list
    if [[ -s $list ]]; then xargs -d '\n' cp -t "$share_root/$share/$source" <"$list"; fi
  done
done

# Scripts that loop for ever are stopped after 30 ms instead of a second.
pids=()
for ((share = 0; share < shares; share++)); do
  FENNIMARCH_FUZZ_RUN_MS=30 "$fuzzer" -runs=0 -timeout=30 -rss_limit_mb=2048 -max_len=1000000 \
    "${sources[@]/#/$share_root/$share/}" >"$share_root/$share.log" 2>&1 &
  pids+=($!)
done
failed=0
for ((share = 0; share < shares; share++)); do
  wait "${pids[$share]}" || failed=1
  cat "$share_root/$share.log"
done
exit "$failed"
