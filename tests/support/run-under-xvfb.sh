#!/usr/bin/env bash
# Runs one command (a test) on a private X server with a window manager, on
# Qt's xcb platform, and ends both afterwards. Each run has a display of its
# own, so tests may run in parallel.
#
#   ORVANTHELIX_XVFB_SCREEN  screen size and depth (default 1280x1024x24)
#   ORVANTHELIX_XVFB_ARGS    further server arguments, e.g. "-extension Composite"
#   ORVANTHELIX_XVFB_WM      "openbox" (default) or "none"
set -uo pipefail

screen="${ORVANTHELIX_XVFB_SCREEN:-1280x1024x24}"
read -r -a server_args <<< "${ORVANTHELIX_XVFB_ARGS:-}"
window_manager="${ORVANTHELIX_XVFB_WM:-openbox}"

work=$(mktemp -d)
server=""
manager=""
finish() {
    [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$work"
}
trap finish EXIT

# Waits up to ten seconds for a condition.
wait_for() {
    for _ in $(seq 200); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}

# A display number of its own, tried at random: other servers on this
# machine (in other sandboxes, too) may hold low numbers.
for attempt in $(seq 10); do
    number=$(( 1000 + RANDOM % 30000 ))
    Xvfb ":$number" -displayfd 3 -screen 0 "$screen" -nolisten tcp "${server_args[@]}" \
        3>"$work/display" 2>"$work/server.log" &
    server=$!
    if wait_for test -s "$work/display" && xprop -display ":$number" -root >/dev/null 2>&1; then
        break
    fi
    kill "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=""
    : >"$work/display"
done
if [[ -z "$server" ]]; then
    echo "run-under-xvfb: the X server did not start:" >&2
    cat "$work/server.log" >&2
    exit 1
fi
export DISPLAY=":$number"
unset WAYLAND_DISPLAY XAUTHORITY

manager_checks() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [[ -n "$check" ]] && xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}
if [[ "$window_manager" == "openbox" ]]; then
    openbox --sm-disable >"$work/manager.log" 2>&1 &
    manager=$!
    if ! wait_for manager_checks; then
        echo "run-under-xvfb: openbox did not start managing:" >&2
        cat "$work/manager.log" >&2
        exit 1
    fi
fi

export QT_QPA_PLATFORM=xcb
# libxkbcommon (Qt's xcb keymap) copies counted, unterminated names with
# strndup, which strict string checks take for an overflow.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
"$@"
