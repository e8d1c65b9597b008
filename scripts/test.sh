#!/usr/bin/env bash
# Sets up the machine, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors) and runs every test.
# Extra arguments go to ctest (for example -R document).
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup-debian.sh"

build="${ORVANTHELIX_TEST_BUILD_DIR:-$here/build/test}"
cmake -S "$here" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DORVANTHELIX_SANITIZE=ON \
    -DORVANTHELIX_SHARED_LIBRARIES=ON \
    -DORVANTHELIX_WERROR=ON >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$here/tests/support/lsan.supp:print_suppressions=1"
cd "$build"
ctest --output-on-failure -j "$(nproc)" "$@"
