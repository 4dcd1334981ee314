# Sourced by the test wrappers, which remove their temporary folders with it.
# Daemons a private session bus started (keyring, a11y) can still be writing
# into it for a moment after the bus has gone, so removal waits for them.
remove_test_tmp() {
  local i
  for i in $(seq 600); do
    rm -rf "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "warning: could not remove $1" >&2
}
