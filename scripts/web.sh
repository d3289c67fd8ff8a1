#!/usr/bin/env bash
# Builds the game's web page (its libraries first, once) and serves it on
# http://127.0.0.1:8080/ to this machine's browser.
#
#   bash scripts/web.sh [--port N]
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/web-deps.sh
cmake --preset web-page
cmake --build --preset web-page
exec python3 web/serve.py build/web-page/src/app "$@"
