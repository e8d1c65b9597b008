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
    stop_display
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

manager_checks() {
    local check
    check=$(xprop -root -notype _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*# \(0x[0-9a-f]*\).*/\1/p')
    [[ -n "$check" ]] && xprop -id "$check" -notype _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1
}

stop_display() {
    [[ -n "$manager" ]] && kill "$manager" 2>/dev/null && wait "$manager" 2>/dev/null
    [[ -n "$server" ]] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    manager=""
    server=""
}

# Starts a server on a display number of its own, tried at random (other
# servers on this machine, in other sandboxes too, may hold low numbers),
# with a cookie of its own, so that no other server can answer in its place.
start_display() {
    local number=$(( 1000 + RANDOM % 30000 ))
    : >"$work/display"
    : >"$work/auth"
    xauth -q -f "$work/auth" add ":$number" . "$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')" || return 1
    Xvfb ":$number" -displayfd 3 -auth "$work/auth" -screen 0 "$screen" -nolisten tcp "${server_args[@]}" \
        3>"$work/display" 2>"$work/server.log" &
    server=$!
    export DISPLAY=":$number" XAUTHORITY="$work/auth"
    wait_for test -s "$work/display" || return 1
    xprop -root >/dev/null 2>&1 && kill -0 "$server" 2>/dev/null || return 1
    if [[ "$window_manager" == "openbox" ]]; then
        openbox --sm-disable >"$work/manager.log" 2>&1 &
        manager=$!
        wait_for manager_checks || return 1
    fi
    return 0
}

started=""
for attempt in $(seq 5); do
    if start_display; then
        started=yes
        break
    fi
    stop_display
done
if [[ -z "$started" ]]; then
    echo "run-under-xvfb: no X server with a window manager could be started:" >&2
    cat "$work/server.log" "$work/manager.log" 2>/dev/null >&2
    exit 1
fi
unset WAYLAND_DISPLAY

export QT_QPA_PLATFORM=xcb
# libxkbcommon (Qt's xcb keymap) copies counted, unterminated names with
# strndup, which strict string checks take for an overflow.
if [[ -n "${ASAN_OPTIONS:-}" ]]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:strict_string_checks=0"
fi
"$@"
