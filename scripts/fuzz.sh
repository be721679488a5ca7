#!/usr/bin/env bash
# Builds the codec's libFuzzer target with clang (the codec and the records only, no Qt) and runs
# it over the test fixtures for a bounded time. What CI runs; longer runs take a longer time.
#
#   bash scripts/fuzz.sh [SECONDS]     default 60; FUZZ_BUILD_DIR (build-fuzz), JOBS
#
# New inputs that grow coverage go to FUZZ_BUILD_DIR/corpus (kept between runs); a crash is
# written as FUZZ_BUILD_DIR/crash-<hash> and fails the run. To run a saved input again:
#   build-fuzz/fuzz/codec_fuzzer build-fuzz/crash-<hash>
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${FUZZ_BUILD_DIR:-build-fuzz}
cxx=${FUZZ_CXX:-clang++-14}
command -v "$cxx" >/dev/null || { echo "$0: $cxx is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
cmake -S . -B "$build" -G Ninja -DTAVLIO_FUZZ=ON -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" --parallel "${JOBS:-$(nproc)}"

mkdir -p "$build/corpus"
# Bodies larger than this take the decoders' slow paths only; the diagnostics' size limits are
# tested directly.
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
"$build/fuzz/codec_fuzzer" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=4096 \
  -print_final_stats=1 -artifact_prefix="$build/" \
  "$build/corpus" "$build/fuzz/seeds"
