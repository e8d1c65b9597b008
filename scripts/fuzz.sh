#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer) in their own tree, writes the seed corpus and runs the project
# reader's fuzzer. Fails on any crash, leak or sanitizer report.
# Usage: scripts/fuzz.sh [seconds]   (default 60)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds="${1:-60}"
build="${ORVANTHELIX_FUZZ_BUILD_DIR:-$here/build/fuzz}"

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DORVANTHELIX_SANITIZE=ON \
    -DORVANTHELIX_FUZZ=ON \
    -DORVANTHELIX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target fuzz_read_project fuzz_project_seeds

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
seeds="$build/corpus/seeds"
corpus="$build/corpus/work"
rm -rf "$seeds"
mkdir -p "$corpus"
"$build/bin/fuzz_project_seeds" "$seeds"

# Crash reproducers land in the build tree, never in the checkout.
"$build/bin/fuzz_read_project" \
    -max_total_time="$seconds" \
    -max_len=65536 \
    -timeout=10 \
    -rss_limit_mb=4096 \
    -print_final_stats=1 \
    -dict="$here/tests/fuzz/project.dict" \
    -artifact_prefix="$build/" \
    "$corpus" "$seeds"
