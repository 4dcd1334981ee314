#!/usr/bin/env bash
# Copies the handbook's pictures from the screenshots the GUI tests leave in
# build/screenshots (run the suite first): bash doc/handbook/pictures.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/../.."
shots=${1:-build}/screenshots
out=data/docs/wiki/images
mkdir -p "$out"
grep -v '^#' doc/handbook/pictures.txt | while read -r name; do
  [ -n "$name" ] || continue
  if [ ! -f "$shots/$name" ]; then echo "missing screenshot: $shots/$name" >&2; exit 1; fi
  cp "$shots/$name" "$out/$name"
done
