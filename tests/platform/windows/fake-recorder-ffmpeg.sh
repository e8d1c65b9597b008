#!/bin/sh
# Stands in for ffmpeg and ffprobe (by the name it is called under) in the
# screen recorder's tests, driven by the scenario folder
# $ORVANTHELIX_RECORDER_SCENARIO. Every call appends its name and arguments to
# "calls", one call a line.
#
# ffmpeg answers the device probe like Debian's 5.1 with x11grab and libx264
# ("muxer-help", "pulse-sources" and "v4l2-sources" replace its answers).
# A recording (an x11grab input) writes its arguments to "record-arguments",
# one a line, copies "video" over its output, prints "stdout" and "stderr"
# and then does what "record-mode" says:
#   quit   (default) reads a line of standard input into "stdin" and ends 0
#   exit   ends 0 at once         hang   never ends
#   crash  ends by SIGSEGV        silent like hang, printing nothing
# A mix or rewrite runs the real ffmpeg unless "mux-mode" says "fail" (ends
# 1) or "hang". ffprobe runs the real ffprobe unless "probe-mode" says "json"
# (prints "probe.json") or "crash".
scenario=$ORVANTHELIX_RECORDER_SCENARIO
name=$(basename "$0")
# Its own tools come from the system, whatever PATH the recorder was given.
PATH=/usr/bin:/bin
echo "$name $*" >> "$scenario/calls"
mode() { cat "$scenario/$1" 2>/dev/null || echo "$2"; }

if [ "$name" = ffprobe ]; then
    case $(mode probe-mode real) in
    json) cat "$scenario/probe.json"; exit 0 ;;
    crash) kill -SEGV $$ ;;
    *) exec /usr/bin/ffprobe "$@" ;;
    esac
fi

case " $* " in
*" -devices "*) echo ' D  x11grab         X11 screen capture, using XCB'; exit 0 ;;
*" -encoders "*) echo ' V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC'; exit 0 ;;
*" muxer=mp4 "*) cat "$scenario/muxer-help" 2>/dev/null || echo 'Muxer mp4 [MP4 (MPEG-4 Part 14)]:'; exit 0 ;;
*" -sources pulse "*) cat "$scenario/pulse-sources" 2>/dev/null; exit 0 ;;
*" -sources v4l2 "*) cat "$scenario/v4l2-sources" 2>/dev/null || echo 'Cannot list sources: Not implemented'
    exit 0 ;;
*" x11grab "*) ;;
*)
    case $(mode mux-mode real) in
    fail) exit 1 ;;
    hang) exec sleep 120 ;;
    *) exec /usr/bin/ffmpeg "$@" ;;
    esac ;;
esac

printf '%s\n' "$@" > "$scenario/record-arguments"
for output; do :; done
record=$(mode record-mode quit)
if [ "$record" = silent ]; then exec sleep 120; fi
[ -e "$scenario/video" ] && cat "$scenario/video" > "$output"
cat "$scenario/stderr" >&2 2>/dev/null
# The frame times first, as ffmpeg logs a frame before it counts it written.
sleep 0.1
cat "$scenario/stdout" 2>/dev/null
case $record in
exit) exit 0 ;;
hang) exec sleep 120 ;;
crash) kill -SEGV $$ ;;
*) read -r line; printf '%s\n' "$line" > "$scenario/stdin"; exit 0 ;;
esac
