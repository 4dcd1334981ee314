#!/usr/bin/env bash
# Runs a command on a private D-Bus session whose Secret Service never
# answers (silent-secret-service.py); KESTREL_SILENT_KEYRING_LOG names the
# file that lists the calls it was sent.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "${1:-}" != "--inside" ]; then
  . "$here/../../../scripts/test-tmp.sh"
  tmp=$(mktemp -d)
  trap 'remove_test_tmp "$tmp"' EXIT
  export HOME="$tmp/home" XDG_RUNTIME_DIR="$tmp/run" KESTREL_SILENT_KEYRING_LOG="$tmp/calls.log"
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  : >"$KESTREL_SILENT_KEYRING_LOG"
  dbus-run-session -- "$0" --inside "$@"
  exit $?
fi
shift
mkfifo "$XDG_RUNTIME_DIR/ready"
/usr/bin/python3 "$here/silent-secret-service.py" "$KESTREL_SILENT_KEYRING_LOG" >"$XDG_RUNTIME_DIR/ready" &
read -r -t 60 line <"$XDG_RUNTIME_DIR/ready"
[ "$line" = ready ] || { echo "the silent Secret Service did not start" >&2; exit 1; }
"$@"
