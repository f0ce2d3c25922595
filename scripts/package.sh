#!/usr/bin/env bash
# Builds the Debian package of Brennik into build/package/: brennik_<version>_<arch>.deb.
# Install it with: sudo apt install ./build/package/brennik_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# A release build of the program alone: no tests, no debugging data.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRENNIK_BUILD_TESTS=OFF \
  -DBRENNIK_BUILD_BENCH=OFF >/dev/null
cmake --build build/release
(cd build/release && cpack -G DEB -B "$PWD/../package")
ls build/package/*.deb
