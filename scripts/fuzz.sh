#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer) in their own tree, writes the seed corpora and runs every target:
# the project reader for the first argument's seconds, each other reader for
# the second's. Fails on any crash, leak or sanitizer report.
# Usage: scripts/fuzz.sh [project-seconds] [seconds-per-other-target]   (default 60 and 10)
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
project_seconds="${1:-60}"
seconds="${2:-10}"
build="${ORVANTHELIX_FUZZ_BUILD_DIR:-$here/build/fuzz}"
# The readers of outside input other than the project reader, each with the
# longest input worth trying and, after it, further seed folders of the
# checkout and libFuzzer options (-close_fd_mask keeps the warnings a reader
# prints for every bad input out of the log; crash reports still show).
targets=(
    "fuzz_decode_picture 262144 -close_fd_mask=2"
    "fuzz_activation_channel 70000"
    "fuzz_accessibility_worker 65536"
    "fuzz_local_path 4096"
    "fuzz_video_model_json 65536"
    "fuzz_background_presets 65536"
    "fuzz_archive_entry 65536"
    "fuzz_cursor_sidecar 65536"
    "fuzz_video_edit_state 65536 tests/video/model/edit-states"
    "fuzz_settings 16384"
    "fuzz_command_line 4096 -close_fd_mask=3"
    "fuzz_fake_desktop_script 65536"
    "fuzz_autostart_entry 16384"
    "fuzz_qr_payload 9000"
)

CC=clang CXX=clang++ cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -gz" \
    -DORVANTHELIX_SANITIZE=ON \
    -DORVANTHELIX_FUZZ=ON \
    -DORVANTHELIX_BUILD_BENCHMARKS=OFF >/dev/null
names=(fuzz_read_project fuzz_project_seeds fuzz_seeds)
for entry in "${targets[@]}"; do names+=("${entry%% *}"); done
cmake --build "$build" --target "${names[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1"
export LSAN_OPTIONS="suppressions=$here/tests/fuzz/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
corpora="$build/corpus"
rm -rf "$corpora/seeds" "$corpora/all-seeds"
"$build/bin/fuzz_project_seeds" "$corpora/seeds"
"$build/bin/fuzz_seeds" "$corpora/all-seeds"

# Crash reproducers land in the build tree, never in the checkout.
# New inputs go to the first folder, the target's work corpus.
run() { # target seconds max-len seed-folder [options… and further seed folders]
    local target="$1" time="$2" length="$3" seeds="$4" word
    local options=() folders=()
    shift 4
    for word in "$@"; do
        case "$word" in
        -*) options+=("$word") ;;
        *) folders+=("$word") ;;
        esac
    done
    mkdir -p "$corpora/work-$target"
    echo "== $target ($time s)"
    "$build/bin/$target" \
        -max_total_time="$time" \
        -max_len="$length" \
        -timeout=10 \
        -rss_limit_mb=4096 \
        -print_final_stats=1 \
        -artifact_prefix="$build/$target-" \
        "${options[@]}" "$corpora/work-$target" "$seeds" "${folders[@]}"
}
run fuzz_read_project "$project_seconds" 65536 "$corpora/seeds" -dict="$here/tests/fuzz/project.dict"
for entry in "${targets[@]}"; do
    read -r target length extra <<<"$entry"
    extras=()
    for word in $extra; do
        case "$word" in
        -*) extras+=("$word") ;;
        *) extras+=("$here/$word") ;;
        esac
    done
    run "$target" "$seconds" "$length" "$corpora/all-seeds/$target" "${extras[@]}"
done
