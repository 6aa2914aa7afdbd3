#!/bin/sh
# Builds Vistrel with its tests and benchmarks and runs every test headless, then fuzzes every reader of
# outside data for a short while (VISTREL_FUZZ_SECONDS a target, default 10; 0 leaves it out).
set -e
cd "$(dirname "$0")/.."
ROOT="$(pwd)"
sh scripts/build.sh
BUILD="${VISTREL_BUILD_DIR:-build}"
export QT_QPA_PLATFORM=offscreen
cd "$BUILD"
ctest --output-on-failure --parallel "$(nproc)" --timeout 900
cd "$ROOT"
FUZZ_SECONDS="${VISTREL_FUZZ_SECONDS:-10}"
if [ "$FUZZ_SECONDS" != 0 ]; then
    VISTREL_FUZZ_PARALLEL="${VISTREL_FUZZ_PARALLEL:-4}" sh scripts/fuzz.sh "$FUZZ_SECONDS"
fi
