#!/usr/bin/env bash
# Draws the reference screenshots (tests/render/references/*.png) again from
# their scenarios, offscreen: build the release preset first, then look at
# every picture that changed before committing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
for scenario in tests/render/references/*.scenario; do
    name=$(basename "$scenario" .scenario)
    save=$(mktemp -d)
    script=$(mktemp --suffix=.scenario)
    sed "s#@OUT@#tests/render/references/$name.png#" "$scenario" > "$script"
    MESA_SHADER_CACHE_DISABLE=true build/release/src/app/busway --headless --log-level error \
        --memory-mb 4096 --clock "2026-01-01 12:00:00" \
        --script "$script" --save-dir "$save"
    rm -rf "$save" "$script"
done
ls -l tests/render/references/*.png
