#!/usr/bin/env bash
# Runs a command on a private D-Bus session with an unlocked keyring whose
# files live in a temporary folder, so that a test reaches a real Secret
# Service without touching the user's keyring.
set -euo pipefail
if [ "${1:-}" != "--inside" ]; then
  . "$(dirname "$0")/../../../scripts/test-tmp.sh"
  tmp=$(mktemp -d)
  trap 'remove_test_tmp "$tmp"' EXIT
  export HOME="$tmp/home" XDG_DATA_HOME="$tmp/data" XDG_RUNTIME_DIR="$tmp/run"
  mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  dbus-run-session -- "$0" --inside "$@"
  exit $?
fi
shift
printf 'kestrel-test-keyring' | gnome-keyring-daemon --unlock --components=secrets >/dev/null
export KESTREL_TEST_KEYRING=1
exec "$@"
