#!/usr/bin/env bash
# Draws the reference screenshots (tests/render/references/*.png) again from
# their scenarios, offscreen, through the reference test itself (which also
# seeds the saves some views need), each view in a process of its own as
# under ctest: build the release preset first, then look at every picture
# that changed before committing it.
set -euo pipefail
cd "$(dirname "$0")/../.."
for scenario in tests/render/references/*.scenario; do
    name=$(basename "$scenario" .scenario)
    out=$(MESA_SHADER_CACHE_DISABLE=true BUSWAY_WRITE_REFERENCES=1 build/release/tests/render/tests_render \
        --gtest_filter="Views/ReferenceView.MatchesItsReferencePicture/${name//-/_}")
    [[ $out == *"SKIPPED ] 1 test,"* ]] || { echo "$out" >&2; echo "$name: no picture written" >&2; exit 1; }
done
ls -l tests/render/references/*.png
