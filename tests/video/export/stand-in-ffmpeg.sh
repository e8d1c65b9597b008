#!/bin/sh
# Stands in for ffmpeg and ffprobe: installed under both names, it answers as
# the scenario folder in ORVANTHELIX_STAND_IN says for its own name. It
# notes each start in "<name>.runs" and its arguments in "<name>.arguments",
# then does what "<name>.mode" says (no file: run the real program).
name=${0##*/}
scenario=$ORVANTHELIX_STAND_IN
echo $$ >> "$scenario/$name.runs"
printf '%s\n' "$@" > "$scenario/$name.arguments"
mode=$(cat "$scenario/$name.mode" 2>/dev/null || echo real)
for last in "$@"; do :; done
case $mode in
    real) exec "$(cat "$scenario/$name.real")" "$@" ;;
    fail) cat "$scenario/$name.stderr" >&2; exit 1 ;;
    crash) kill -SEGV $$ ;;
    hang) exec sleep 60 ;;
    # The encoder's result: as many bytes as "<name>.bytes" says, and the
    # progress ffmpeg reports.
    write)
        head -c "$(cat "$scenario/$name.bytes")" /dev/zero > "$last"
        printf 'frame=30\nout_time_us=500000\nprogress=continue\nout_time_us=1000000\nprogress=end\n' ;;
    answer) cat "$scenario/$name.answer" ;;
    # Answers only once the test has created "<name>.go".
    wait)
        : > "$scenario/$name.waiting"
        while [ ! -e "$scenario/$name.go" ]; do sleep 0.02; done
        cat "$scenario/$name.answer" ;;
esac
