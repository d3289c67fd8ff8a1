#!/usr/bin/env bash
# Draws the reference screenshots (tests/render/references/*.png) again from
# their scenarios, offscreen, through the reference test itself (which also
# seeds the saves some views need): build the release preset first, then look
# at every picture that changed before committing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
MESA_SHADER_CACHE_DISABLE=true BUSWAY_WRITE_REFERENCES=1 \
    build/release/tests/render/tests_render --gtest_filter='Views/ReferenceView.*' --gtest_brief=1
ls -l tests/render/references/*.png
