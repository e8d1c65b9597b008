#!/bin/sh
# Stands in for ffmpeg. The folder named by ORVANTHELIX_FAKE_FFMPEG holds the
# scenario. Each start appends its argument count and then its arguments, one
# a line, to "calls", and notes a line in "overlaps" when an earlier start
# still runs. Then it does what "mode" says: "real" runs the program named in
# "real"; "answer" prints "answer" on standard output and "log" on standard
# error and exits with the code in "exit" (0 without the file); "hang" never
# ends; "hang-once" hangs this time and runs the real program from then on.
scenario=$ORVANTHELIX_FAKE_FFMPEG
if [ -e "$scenario/running" ] && kill -0 "$(cat "$scenario/running")" 2>/dev/null; then
    echo overlap >> "$scenario/overlaps"
fi
echo $$ > "$scenario/running"
{ echo "$#"; printf '%s\n' "$@"; } >> "$scenario/calls"
code=0
case $(cat "$scenario/mode" 2>/dev/null || echo real) in
    real) "$(cat "$scenario/real")" "$@"; code=$? ;;
    answer)
        cat "$scenario/answer"
        [ -e "$scenario/log" ] && cat "$scenario/log" 1>&2
        [ -e "$scenario/exit" ] && code=$(cat "$scenario/exit") ;;
    hang) exec sleep 60 ;;
    hang-once) echo real > "$scenario/mode"; exec sleep 60 ;;
esac
rm -f "$scenario/running"
exit $code
