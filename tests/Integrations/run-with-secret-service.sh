#!/usr/bin/env bash
# Runs a test binary against a real Secret Service: a private D-Bus session bus with
# gnome-keyring-daemon's secrets component, its login keyring created and unlocked with an empty
# password read from standard input: an empty line (with no input at all, or without --unlock,
# the daemon waits for a prompt that never comes). Used by ctest as
#   dbus-run-session -- bash run-with-secret-service.sh <test binary> <gtest arguments>
set -euo pipefail
# A keyring and a runtime folder of its own, removed afterwards.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -m 700 "$scratch/data" "$scratch/run"
export XDG_DATA_HOME="$scratch/data" XDG_RUNTIME_DIR="$scratch/run"
eval "$(echo "" | gnome-keyring-daemon --unlock --components=secrets)"
export GNOME_KEYRING_CONTROL
unset TAVLIO_SECRET_STORE
export TAVLIO_KEYCHAIN_TEST=1
"$@"
