#!/bin/sh
# Stands in for ffmpeg and ffprobe: installed under both names, it answers as
# the scenario folder in ORVANTHELIX_STAND_IN says for its own name. It
# notes each start in "<name>.runs" and its arguments in "<name>.arguments".
# A run with a role in a composed export (see below) also appends its
# arguments to "<name>.<role>.log" (each run ends with a line "--"), notes its
# pid in "<name>.<role>.pid", and keeps a filter graph read from a file as
# "<name>.filters". Then it does what "<name>.<role>.mode" says, else what
# "<name>.mode" says (no file: run the real program).
name=${0##*/}
scenario=$ORVANTHELIX_STAND_IN
echo $$ >> "$scenario/$name.runs"
printf '%s\n' "$@" > "$scenario/$name.arguments"

# The role: "encoder" takes raw frames, "decoder" and "webcam" deliver them,
# "mix" reads its graph from a file, "mux" joins picture and sound, "palette"
# and "gif" are the two GIF passes.
role=
previous=
for argument in "$@"; do
    case $argument in
        pipe:0) role=encoder ;;
        '[aout]') role=mux ;;
        '[0:v]split'*) role=palette ;;
        '[0:v][1:v]paletteuse'*) role=gif ;;
    esac
    if [ "$previous" = -filter_complex_script ]; then
        role=mix
        cp "$argument" "$scenario/$name.filters"
    fi
    previous=$argument
    last=$argument
done
if [ "$last" = pipe:1 ] && [ -z "$role" ]; then
    role=webcam
    for argument in "$@"; do [ "$argument" = 0:v:0 ] && role=decoder; done
fi
if [ -n "$role" ]; then
    { printf '%s\n' "$@"; echo --; } >> "$scenario/$name.$role.log"
    echo $$ > "$scenario/$name.$role.pid"
    : > "$scenario/$name.$role.started"
fi

mode=$(cat "$scenario/$name.$role.mode" 2>/dev/null || cat "$scenario/$name.mode" 2>/dev/null || echo real)
real=$(cat "$scenario/$name.real")
case $mode in
    real) exec "$real" "$@" ;;
    fail) cat "$scenario/$name.stderr" >&2; exit 1 ;;
    crash) kill -SEGV $$ ;;
    hang) exec sleep 60 ;;
    # Says what "<name>.stderr" holds, then neither reads nor writes.
    silent) cat "$scenario/$name.stderr" >&2; exec sleep 60 ;;
    # The real program's first "<name>.<role>.bytes" bytes of output, then
    # what "<name>.stderr" holds, and a clean exit.
    bytes)
        "$real" "$@" 2>/dev/null | head -c "$(cat "$scenario/$name.$role.bytes")"
        cat "$scenario/$name.stderr" >&2
        exit 0 ;;
    # The real program's whole run, then a crash.
    crash-after) "$real" "$@"; kill -SEGV $$ ;;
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
