#!/usr/bin/env bash
# Installs every Debian package that building and testing Busway needs.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libsqlite3-dev sqlite3
  nlohmann-json3-dev libcli11-dev libfmt-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libbullet-dev
  libsdl2-dev libimgui-dev libepoxy-dev libstb-dev libtinygltf-dev
  libopenal-dev sox   # sound: OpenAL Soft; sox measures a mix written with --audio-out
  libegl-mesa0 libgl1-mesa-dri libegl-dev fonts-dejavu-core
  python3
  xvfb xdotool imagemagick   # the real-window tests (tests/window)
  clang clang-14 libclang-rt-14-dev   # the fuzz targets (scripts/fuzz.sh)
  dpkg-dev file desktop-file-utils lintian strace   # the Debian package: its dependencies, desktop entry, Debian's checks, the files it opens
  emscripten nodejs debian-archive-keyring   # the web build (scripts/web-deps.sh fetches its libraries' sources)
  chromium   # the web page's browser test (tests/web/browser, with puppeteer-core from npm)
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
