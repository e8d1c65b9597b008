#!/usr/bin/env bash
# Runs one command (a test) with a Secret Service of its own: a private
# session bus with gnome-keyring-daemon's secrets component on it, its login
# keyring made and unlocked with a throwaway password, and HOME,
# XDG_RUNTIME_DIR and the XDG folders temporary, so that no user's keyring is
# ever read or written. A daemon that cannot start fails the run with its
# reason.
set -uo pipefail

if [[ "${1:-}" != "--on-private-bus" ]]; then
    work=$(mktemp -d)
    chmod 700 "$work"
    trap 'rm -rf "$work"' EXIT
    mkdir -m 700 "$work/home" "$work/runtime" "$work/config" "$work/data" "$work/cache"
    export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" \
        XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache" ORVANTHELIX_SECRET_SERVICE_LOG="$work/daemon.log"
    export GSETTINGS_BACKEND=memory
    unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL SSH_AUTH_SOCK
    dbus-run-session -- "$0" --on-private-bus "$@"
    exit $?
fi
shift

# The password only unlocks this run's throwaway keyring.
od -An -N16 -tx1 /dev/urandom | tr -d ' \n' |
    gnome-keyring-daemon --foreground --unlock --components=secrets >"$ORVANTHELIX_SECRET_SERVICE_LOG" 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null' EXIT

owned() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 200); do
    owned && break
    if ! kill -0 "$daemon" 2>/dev/null; then
        break
    fi
    sleep 0.05
done
if ! owned; then
    echo "run-with-secret-service: gnome-keyring-daemon did not take org.freedesktop.secrets:" >&2
    cat "$ORVANTHELIX_SECRET_SERVICE_LOG" >&2
    exit 1
fi
"$@"
