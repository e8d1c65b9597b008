#!/usr/bin/env bash
# Sets up the machine, builds the program (RelWithDebInfo) and starts it.
# Arguments are passed to the program.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$here/scripts/setup-debian.sh"

build="$here/build/run"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target orvanthelix
exec "$build/bin/orvanthelix" "$@"
