#!/usr/bin/env bash
# Builds and runs every test in the release and the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
for preset in release asan; do
  echo "== $preset =="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The threaded tests once more under the thread sanitizer.
echo "== tsan =="
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target tests_sdk
ctest --preset tsan -j "$jobs"
# Each fuzz target briefly, and the autoplay killed at random moments.
echo "== fuzz =="
bash scripts/fuzz.sh 20
echo "== soak =="
bash scripts/soak.sh 30
