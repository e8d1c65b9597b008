#!/usr/bin/env bash
# Runs the program's smoke test as a new user would: with an empty home and
# an empty temporary folder, both of which must still be empty afterwards,
# and nothing on standard output.
#
#   run-smoke-test.sh <program>
set -uo pipefail

program="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/home" "$work/tmp"

env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_RUNTIME_DIR \
    HOME="$work/home" TMPDIR="$work/tmp" "$program" --smoke-test >"$work/stdout"
code=$?

failed=""
if [[ $code -ne 0 ]]; then
    echo "run-smoke-test: the smoke test ended with $code" >&2
    failed=yes
fi
if [[ -s "$work/stdout" ]]; then
    echo "run-smoke-test: the smoke test printed on standard output:" >&2
    cat "$work/stdout" >&2
    failed=yes
fi
for folder in home tmp; do
    left=$(find "$work/$folder" -mindepth 1)
    if [[ -n "$left" ]]; then
        echo "run-smoke-test: the smoke test left files in its $folder folder:" >&2
        echo "$left" >&2
        failed=yes
    fi
done
[[ -z "$failed" ]]
