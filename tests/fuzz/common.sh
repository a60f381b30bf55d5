# Shared by run_fuzz.sh and regress.sh: builds the fuzz target with clang in
# its own build directory and lays out the seed corpus. Sourced from the
# repository root.
fuzz_build=${FENNIMARCH_FUZZ_BUILD:-build-fuzz}
fuzzer=$fuzz_build/tests/fuzz/fennimarch_script_fuzzer
seeds=$fuzz_build/fuzz-seeds

build_fuzzer() {
  cmake -S . -B "$fuzz_build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DFENNIMARCH_FUZZ=ON -DFENNIMARCH_BUILD_TESTS=OFF -DFENNIMARCH_BUILD_HOST=OFF -DFENNIMARCH_BUILD_BENCH=OFF \
    -DFENNIMARCH_FUZZ_SKIP_CHECKS="${FENNIMARCH_FUZZ_SKIP_CHECKS:-}" >/dev/null
  cmake --build "$fuzz_build" --target fennimarch_script_fuzzer fennimarch_generate_scripts
}

# Generated scripts, the scripts quoted in the golden tests and the
# repository's own scripts; the committed corpus
# (tests/fuzz/corpus) and the crash reproducers (tests/fuzz/regressions)
# are passed to the fuzzer as directories of their own.
make_seeds() {
  rm -rf "$seeds"
  mkdir -p "$seeds"
  "$fuzz_build/tests/fuzz/fennimarch_generate_scripts" "$seeds" "${1:-200}"
  python3 tests/fuzz/golden_scripts.py "$seeds" tests/golden/*.cpp
  for script in examples/*.fm bench/scripts/*.fm; do
    [ -f "$script" ] && cp "$script" "$seeds/$(echo "$script" | tr / _)"
  done
  return 0
}
