#!/usr/bin/env bash
# The whole suite from a fresh clone, on a busy machine, several times over:
#   bash scripts/stress-suite.sh [RUNS] [--no-ci]
# 1. clones this checkout (its committed state) into a temporary folder,
#    installs and builds it;
# 2. runs the whole suite RUNS times (default 5) at -j$(nproc) while
#    stress-ng keeps every core busy;
# 3. unless --no-ci, runs CI's own command once on two cores from another
#    fresh clone: taskset -c 0,1 bash .ci/run.
# Prints a line per run (passed or the failing tests, wall time), keeps the
# log of a failed run in build/stress/, and exits 1 when any run failed. Run
# it as root (the set-up installs packages).
set -uo pipefail
runs=5
ci=1
for a in "$@"; do
  case "$a" in
    --no-ci) ci=0 ;;
    *[!0-9]*|'') echo "usage: $0 [RUNS] [--no-ci]" >&2; exit 2 ;;
    *) runs=$a ;;
  esac
done
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrel-stress.XXXXXX")
hog=
cleanup() { [ -n "$hog" ] && kill "$hog" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT

if ! command -v stress-ng >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq --no-install-recommends stress-ng </dev/null >/dev/null 2>&1 ||
    { apt-get update -qq && apt-get install -y -qq --no-install-recommends stress-ng </dev/null >/dev/null; }
fi
# Without the load the runs would prove nothing.
command -v stress-ng >/dev/null || { echo "stress-ng is not installed" >&2; exit 1; }

failed=0
logs="$src/build/stress"
mkdir -p "$logs"
report() { printf '%-34s %-8s %6ss  %s\n' "$1" "$2" "$3" "$4"; }

git clone -q "$src" "$work/clone"
cd "$work/clone"
start=$SECONDS
if ! bash scripts/deps.sh >"$work/setup.log" 2>&1 || ! bash scripts/build.sh >>"$work/setup.log" 2>&1; then
  tail -40 "$work/setup.log"
  echo "set-up or build failed" >&2
  exit 1
fi
report "fresh clone: install and build" "done" $((SECONDS - start)) ""

for i in $(seq 1 "$runs"); do
  stress-ng --cpu 0 --timeout 0 --quiet &
  hog=$!
  start=$SECONDS
  export KESTREL_TEST_HOME=$(mktemp -d)
  (cd build && ctest --output-on-failure -j "$(nproc)") >"$work/run$i.log" 2>&1
  rc=$?
  rm -rf "$KESTREL_TEST_HOME"
  kill "$hog"; wait "$hog" 2>/dev/null; hog=
  fails=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$work/run$i.log" | tr '\n' ' ')
  if [ $rc -eq 0 ]; then
    report "run $i of $runs under stress-ng" "passed" $((SECONDS - start)) ""
  else
    failed=1
    report "run $i of $runs under stress-ng" "FAILED" $((SECONDS - start)) "$fails"
    cp "$work/run$i.log" "$logs/run$i.log"
  fi
done

if [ $ci -eq 1 ]; then
  git clone -q "$src" "$work/ci"
  start=$SECONDS
  (cd "$work/ci" && taskset -c 0,1 bash .ci/run) >"$work/ci.log" 2>&1
  rc=$?
  fails=$(sed -n 's/^[[:space:]]*[0-9]* - \([^ ]*\) (.*/\1/p' "$work/ci.log" | tr '\n' ' ')
  if [ $rc -eq 0 ]; then
    report "taskset -c 0,1 bash .ci/run" "passed" $((SECONDS - start)) ""
  else
    failed=1
    report "taskset -c 0,1 bash .ci/run" "FAILED" $((SECONDS - start)) "$fails"
    cp "$work/ci.log" "$logs/ci.log"
  fi
fi
exit $failed
