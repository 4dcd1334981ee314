#!/usr/bin/env bash
# Configures and builds into build/ (the installation tree is build/kestrel).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  # WARNINGS_AS_ERRORS=ON (CI) fails the build on any warning in our code.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo} \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=${WARNINGS_AS_ERRORS:-OFF}
fi
cmake --build "$BUILD_DIR" -j "$(nproc)"
