#!/bin/sh
# Stands in for ffmpeg (and ffprobe) in the gaming recorder's tests. It
# answers the recording device probe like an ffmpeg with x11grab and libx264
# and lists the PulseAudio sources of the scenario folder
# ($ORVANTHELIX_GAMING_SCENARIO). Any other call plays a ring: it records
# its process id and arguments, prints the folder's "stderr" and "stdout",
# and then does what "mode" says. With a "later-stderr" file it first waits
# for a file "go", prints that too and leaves "later-done".
#
# A clip's export (a concat input) records its nice value, arguments and
# working folder, creates the file "export-creates-target" names, writes
# "export-bytes" bytes (4096 by default) to its output and exits with
# "export-exit" (0), after "export-stderr" on standard error; with
# "export-hang" it then sleeps. A stream check prints "probe-json" and exits
# with "probe-exit".
scenario=$ORVANTHELIX_GAMING_SCENARIO
# Its own tools come from the system, whatever PATH the recorder was given.
PATH=/usr/bin:/bin
case " $* " in
*" -devices "*) echo ' D  x11grab         X11 screen capture, using XCB'; exit 0 ;;
*" -encoders "*) echo ' V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC'; exit 0 ;;
*" muxer=mp4 "*) echo 'Muxer mp4 [MP4 (MPEG-4 Part 14)]:'; exit 0 ;;
*" -sources pulse "*) cat "$scenario/pulse-sources" 2>/dev/null; exit 0 ;;
*" -sources "*) echo 'Cannot list sources: Not implemented'; exit 1 ;;
*" -show_streams "*)
    cat "$scenario/probe-json" 2>/dev/null
    exit "$(cat "$scenario/probe-exit" 2>/dev/null || echo 0)" ;;
*" concat "*)
    nice > "$scenario/export-nice"
    printf '%s\n' "$@" > "$scenario/export-arguments"
    pwd > "$scenario/export-folder"
    for output; do :; done
    if [ -e "$scenario/export-creates-target" ]; then : > "$(cat "$scenario/export-creates-target")"; fi
    head -c "$(cat "$scenario/export-bytes" 2>/dev/null || echo 4096)" /dev/zero > "$output"
    cat "$scenario/export-stderr" >&2 2>/dev/null
    if [ -e "$scenario/export-hang" ]; then exec sleep 120; fi
    exit "$(cat "$scenario/export-exit" 2>/dev/null || echo 0)" ;;
esac
echo $$ > "$scenario/pid.new" && mv "$scenario/pid.new" "$scenario/pid"
printf '%s\n' "$@" > "$scenario/arguments"
cat "$scenario/stderr" >&2 2>/dev/null
cat "$scenario/stdout" 2>/dev/null
if [ -e "$scenario/later-stderr" ]; then
    while [ ! -e "$scenario/go" ]; do sleep 0.05; done
    cat "$scenario/later-stderr" >&2
    : > "$scenario/later-done"
fi
case $(cat "$scenario/mode") in
quit) read -r line; printf '%s\n' "$line" > "$scenario/stdin"; exit 0 ;;
exit) exit 0 ;;
fail) exit 1 ;;
hang) exec sleep 120 ;;
esac
