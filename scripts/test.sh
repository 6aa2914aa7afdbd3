#!/bin/sh
# Builds Vistrel with its tests and benchmarks and runs every test headless.
set -e
cd "$(dirname "$0")/.."
sh scripts/build.sh
BUILD="${VISTREL_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
