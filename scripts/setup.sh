#!/usr/bin/env bash
# One command on a fresh Debian machine: install, build, start Kestrel.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec "${BUILD_DIR:-build}/kestrel/kestrel" "$@"
