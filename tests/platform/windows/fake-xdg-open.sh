#!/bin/sh
# Stands in for xdg-open. Each call appends its argument count and then each
# argument on a line of its own to the log the test names, and fails (status
# 4, as xdg-open does when the action failed) for the one file the test says.
# With ORVANTHELIX_FAKE_OPENER_DELAY it first takes that long (in seconds).
if [ -n "$ORVANTHELIX_FAKE_OPENER_DELAY" ]; then
    sleep "$ORVANTHELIX_FAKE_OPENER_DELAY"
fi
printf '%s\n' "$#" "$@" >> "$ORVANTHELIX_FAKE_OPENER_LOG"
if [ -n "$ORVANTHELIX_FAKE_OPENER_FAILS" ] && [ "$1" = "$ORVANTHELIX_FAKE_OPENER_FAILS" ]; then
    exit 4
fi
exit 0
