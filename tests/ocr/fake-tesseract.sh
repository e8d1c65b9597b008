#!/bin/sh
# Stands in for tesseract. The first argument is a scenario folder: the script
# records how it was called there, reads the whole image from standard input
# like tesseract does, and then answers as the folder's "mode" file says.
scenario=$1
shift
echo $$ > "$scenario/pid"
printf '%s\n' "$@" > "$scenario/arguments"
printf '%s' "${OMP_THREAD_LIMIT-unset}" > "$scenario/threads"
cat > "$scenario/input.png"
: > "$scenario/read"
case $(cat "$scenario/mode") in
    print) cat "$scenario/output" ;;
    fail) cat "$scenario/output"; exit 1 ;;
    crash) kill -SEGV $$ ;;
    hang) exec sleep 60 ;;
    flood) exec yes 'Zeile ohne Ende' ;;
esac
