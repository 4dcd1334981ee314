#!/usr/bin/env bash
# Runs a fuzz target on a copy of its seed corpus for a few seconds; fails on
# any crash or sanitizer report. Usage: run-fuzz.sh TARGET SEED_DIR SECONDS [RUNS]
# With RUNS, a fixed seed and at most RUNS inputs: every run tries the same
# inputs (fewer when SECONDS end it first).
set -euo pipefail
target=$(realpath "$1") seeds=$(realpath "$2") seconds=${3:-10}
repeatable=()
[ -n "${4:-}" ] && repeatable=(-seed=1 -runs="$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$seeds"/* "$work/corpus/"
cd "$work"
set +e
"$target" "${repeatable[@]}" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -max_len=8192 \
  -artifact_prefix="$work/" -print_final_stats=1 "$work/corpus" >"$work/log" 2>&1
rc=$?
set -e
tail -n 30 "$work/log"
if [ $rc -ne 0 ] || grep -qE "ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:" "$work/log"; then
  echo "fuzzing found a fault (exit $rc)"
  for a in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -f "$a" ] && { echo "input $a:"; head -c 2000 "$a" | od -c | head -40; }
  done
  exit 1
fi
echo "no fault found"
