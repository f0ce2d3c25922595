#!/usr/bin/env bash
# Builds Brennik with warnings as errors and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset ci
cmake --build --preset ci
ctest --preset ci
# A few seconds of each fuzz target on its seeds, under AddressSanitizer and UBSan.
cmake --preset fuzz
cmake --build --preset fuzz
ctest --preset fuzz
