#!/usr/bin/env bash
# Writes the README's screenshots (docs/screenshot-*.png) with the program
# itself, drawn offscreen: build the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
save=$(mktemp -d)
trap 'rm -rf "$save"' EXIT
MESA_SHADER_CACHE_DISABLE=true build/release/src/app/busway --headless --log-level error \
    --script docs/screenshots.scenario --save-dir "$save" || true
ls -l docs/screenshot-*.png
