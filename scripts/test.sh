#!/usr/bin/env bash
# One command: install, build and run the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
BUILD_DIR=${BUILD_DIR:-build}
# WebKit, GTK and the keyring write below HOME: keep the tests off the real one.
export KESTREL_TEST_HOME=$(mktemp -d)
trap 'rm -rf "$KESTREL_TEST_HOME"' EXIT
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)" "$@"
