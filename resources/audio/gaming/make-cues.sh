#!/usr/bin/env bash
# Remakes the spoken save announcements of gaming mode beside this script:
# espeak-ng speaks each text into a WAV file, and ffmpeg's libmp3lame turns
# it into a small mono MP3 without tags. The MP3s are committed; the program
# never runs this. Needs espeak-ng and ffmpeg (both in deps/debian-packages.txt).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# speak <voice> <output mp3> <text>
speak() {
    local voice=$1 out=$2 text=$3
    mkdir -p "$(dirname "$out")"
    espeak-ng -v "$voice" -s 165 -w "$work/cue.wav" "$text"
    ffmpeg -nostdin -v error -y -i "$work/cue.wav" -map 0:a -ac 1 -ar 22050 \
        -c:a libmp3lame -q:a 5 -map_metadata -1 -fflags +bitexact -flags:a +bitexact \
        "$out"
}

speak de "$here/de/save-started.mp3" "Clip wird gespeichert."
speak de "$here/de/save-completed.mp3" "Clip gespeichert."
speak en-us "$here/en/save-started.mp3" "Saving clip."
speak en-us "$here/en/save-completed.mp3" "Clip saved."
