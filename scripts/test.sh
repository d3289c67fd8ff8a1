#!/usr/bin/env bash
# Builds and runs every test in the release build and under the address and
# undefined-behaviour sanitizers, the threaded tests again under the thread
# sanitizer, each fuzz target briefly, and the soak (the autoplay killed at
# random moments, its save checked each time).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
# configure [args...]: configures a preset and makes sure it generated a
# build; CMake can leave none without failing when the disk is full.
configure() {
  cmake --preset "$@" >/dev/null
  if [ ! -s "build/$1/build.ninja" ]; then
    echo "cmake --preset $1 generated no build/$1/build.ninja; free space here:" >&2
    df -h . >&2
    exit 1
  fi
}
for preset in release asan; do
  echo "== $preset =="
  configure "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done
# The threaded tests and the render tests (the driver draws on threads of
# its own) once more under the thread sanitizer.
echo "== tsan =="
configure tsan
cmake --build --preset tsan -j "$jobs" --target tests_sdk tests_render tests_render_layout
# The runs of the whole program (WindowedRun) belong to the release and
# address-sanitizer builds; this one builds only the threaded and drawing tests.
ctest --preset tsan -j "$jobs" -E '^WindowedRun\.'
# Each fuzz target briefly, and the autoplay killed at random moments.
echo "== fuzz =="
bash scripts/fuzz.sh 20
echo "== soak =="
bash scripts/soak.sh 30
# The WebAssembly build: its libraries from Debian's sources (cached in
# build/web-deps), the program, and its headless runs under node compared
# with the release build's.
echo "== web =="
start=$SECONDS
bash scripts/web-deps.sh
echo "web libraries ready after $((SECONDS - start)) s"
configure web
cmake --build --preset web -j "$jobs"
echo "web build done after $((SECONDS - start)) s"
ctest --preset web -j "$jobs"
echo "web stage took $((SECONDS - start)) s"
# The game's page (the window linked in) in headless Chromium, driven by
# puppeteer-core from npm at the version its lock file pins.
echo "== web page =="
configure web-page
cmake --build --preset web-page -j "$jobs"
npm ci --prefix tests/web/browser --no-audit --no-fund
ctest --preset web-page
