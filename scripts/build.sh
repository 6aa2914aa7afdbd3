#!/bin/sh
# Configures and builds Vistrel into build/ (or $VISTREL_BUILD_DIR).
set -e
cd "$(dirname "$0")/.."
sh scripts/deps.sh
BUILD="${VISTREL_BUILD_DIR:-build}"
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" $CMAKE_EXTRA >/dev/null
cmake --build "$BUILD" --parallel "$(nproc)" "$@"
