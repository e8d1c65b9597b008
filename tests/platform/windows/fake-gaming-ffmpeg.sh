#!/bin/sh
# Stands in for ffmpeg (and ffprobe) in the gaming recorder's tests. It
# answers the recording device probe like an ffmpeg with x11grab and libx264
# and lists the PulseAudio sources of the scenario folder
# ($ORVANTHELIX_GAMING_SCENARIO). Any other call plays a ring: it records
# its process id and arguments, prints the folder's "stderr" and "stdout",
# and then does what "mode" says. With a "later-stderr" file it first waits
# for a file "go" and prints that too.
scenario=$ORVANTHELIX_GAMING_SCENARIO
# Its own tools come from the system, whatever PATH the recorder was given.
PATH=/usr/bin:/bin
case " $* " in
*" -devices "*) echo ' D  x11grab         X11 screen capture, using XCB'; exit 0 ;;
*" -encoders "*) echo ' V....D libx264              libx264 H.264 / AVC / MPEG-4 AVC'; exit 0 ;;
*" muxer=mp4 "*) echo 'Muxer mp4 [MP4 (MPEG-4 Part 14)]:'; exit 0 ;;
*" -sources pulse "*) cat "$scenario/pulse-sources" 2>/dev/null; exit 0 ;;
*" -sources "*) echo 'Cannot list sources: Not implemented'; exit 1 ;;
esac
echo $$ > "$scenario/pid.new" && mv "$scenario/pid.new" "$scenario/pid"
printf '%s\n' "$@" > "$scenario/arguments"
cat "$scenario/stderr" >&2 2>/dev/null
cat "$scenario/stdout" 2>/dev/null
if [ -e "$scenario/later-stderr" ]; then
    while [ ! -e "$scenario/go" ]; do sleep 0.05; done
    cat "$scenario/later-stderr" >&2
fi
case $(cat "$scenario/mode") in
quit) read -r line; printf '%s\n' "$line" > "$scenario/stdin"; exit 0 ;;
exit) exit 0 ;;
fail) exit 1 ;;
hang) exec sleep 120 ;;
esac
