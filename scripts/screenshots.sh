#!/usr/bin/env bash
# Photographs the real windows on a virtual X display, framed by a window manager (openbox) as a
# user sees them, into docs/screenshots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev --target make_screenshots brennik_program_files
QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox >/dev/null 2>&1 &
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 1
  build/dev/tests/make_screenshots docs/screenshots'

