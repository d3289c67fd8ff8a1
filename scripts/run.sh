#!/usr/bin/env bash
# Builds the release preset and plays the game's autoplay headless; it makes
# a fresh save folder of its own, so every run starts from the same state.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target busway
build/release/src/app/busway --headless --autoplay
