#!/bin/sh
# Stands in for ffmpeg. The folder named by ORVANTHELIX_FAKE_FFMPEG holds the
# scenario: the script writes its arguments there ("arguments", one a line)
# and its process id ("pid"), appends its input to "runs", marks "overlap"
# when another run has not ended, and then does what the "mode" file says.
scenario=$ORVANTHELIX_FAKE_FFMPEG
printf '%s\n' "$@" > "$scenario/arguments"
echo $$ > "$scenario/pid"
input=
previous=
for argument in "$@"; do
    [ "$previous" = "-i" ] && input=$argument
    previous=$argument
done
echo "$input" >> "$scenario/runs"
mkdir "$scenario/running" 2>/dev/null || : > "$scenario/overlap"
finish() {
    rmdir "$scenario/running"
    exit "$1"
}
case $(cat "$scenario/mode") in
    real) "$ORVANTHELIX_REAL_FFMPEG" "$@"; finish $? ;;
    frame) cat "$scenario/frame.png"; finish 0 ;;
    wait)
        while [ ! -e "$scenario/release" ]; do sleep 0.01; done
        cat "$scenario/frame.png"; finish 0 ;;
    fail) cat "$scenario/frame.png"; finish 1 ;;
    hang) rmdir "$scenario/running"; exec sleep 60 ;;
    flood) rmdir "$scenario/running"; exec yes 'keine Bilddaten' ;;
esac
finish 2
