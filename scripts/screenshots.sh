#!/usr/bin/env bash
# Photographs the real windows on a virtual X display into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target make_screenshots brennik_program_files
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
  build/dev/tests/make_screenshots docs/screenshots
