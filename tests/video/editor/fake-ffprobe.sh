#!/bin/sh
# Stands in for ffprobe. The folder named by ORVANTHELIX_FAKE_FFPROBE holds
# the scenario: the script writes its process id there ("pid") and then does
# what the "mode" file says: "real" runs the real ffprobe, "answer" prints the
# file "answer" and exits 0, "fail" prints it and exits 1, "hang" sleeps,
# "held" runs the real ffprobe once the file "hold" is gone.
scenario=$ORVANTHELIX_FAKE_FFPROBE
echo $$ > "$scenario/pid"
case $(cat "$scenario/mode") in
    real) exec "$ORVANTHELIX_REAL_FFPROBE" "$@" ;;
    answer) cat "$scenario/answer"; exit 0 ;;
    fail) cat "$scenario/answer"; exit 1 ;;
    hang) exec sleep 60 ;;
    held) while [ -f "$scenario/hold" ]; do sleep 0.02; done; exec "$ORVANTHELIX_REAL_FFPROBE" "$@" ;;
esac
exit 2
