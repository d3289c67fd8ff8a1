#!/usr/bin/env bash
# Builds the release preset and plays the demo scenario headless, with a
# fresh save folder so every run starts from the same state.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target busway
saves=$(mktemp -d)
trap 'rm -rf "$saves"' EXIT
build/release/src/app/busway --headless --save-dir "$saves" --script content/scenarios/demo.scenario
