#!/usr/bin/env bash
# Runs one command (a test) on a private session bus with private runtime and
# configuration folders, so that the accessibility bus the session starts on
# demand (at-spi2-core) is the test's own. Run it inside run-under-xvfb.sh:
# with the X server outside the bus, each test's accessibility bus gets a
# socket of its own ($XDG_RUNTIME_DIR/at-spi/bus_<display>), so parallel
# tests never meet.
set -uo pipefail

runtime=$(mktemp -d)
config=$(mktemp -d)
chmod 700 "$runtime" "$config"
trap 'rm -rf "$runtime" "$config"' EXIT

export XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$config"
# GSettings (read by the accessibility bus launcher) from memory, so that no
# settings service starts and nothing is written.
export GSETTINGS_BACKEND=memory
unset AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS

dbus-run-session -- "$@"
