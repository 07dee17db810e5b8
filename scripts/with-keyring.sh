#!/usr/bin/env bash
# Runs a command on a private session bus with an unlocked keyring of its own,
# in a throw-away home, so tests of the credential store never touch the
# user's secrets. The bus and the keyring end with the command.
set -euo pipefail
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
  printf vermilux-tests | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  VX_KEYRING_SESSION=1 "$@"' keyring "$@"
