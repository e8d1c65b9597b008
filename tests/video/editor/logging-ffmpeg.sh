#!/bin/sh
# Stands in for ffmpeg. The folder named by ORVANTHELIX_LOGGING_FFMPEG holds
# the scenario: every run adds a line to "runs" with what it renders
# ("sound" for a run that writes PCM, else "picture") and its last argument;
# it waits while the file "hold" exists, and then does what the "mode" file
# says: "empty" exits 0 without writing, "fail" complains and exits 1,
# anything else runs the real ffmpeg.
scenario=$ORVANTHELIX_LOGGING_FFMPEG
for last; do :; done
case "$*" in *pcm_s16le*) kind=sound ;; *) kind=picture ;; esac
echo "$kind $last" >> "$scenario/runs"
while [ -f "$scenario/hold" ]; do sleep 0.02; done
case $(cat "$scenario/mode" 2>/dev/null) in
    empty) exit 0 ;;
    fail) echo 'Invalid data found when processing input' >&2; exit 1 ;;
esac
exec "$ORVANTHELIX_REAL_FFMPEG" "$@"
