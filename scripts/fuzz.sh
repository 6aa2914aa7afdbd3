#!/bin/sh
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UBSan and runs each for SECONDS (default 60).
#
#   sh scripts/fuzz.sh [SECONDS]
#
# Every target first writes its seed inputs (made by the program's own writers) into its corpus folder, then
# runs with a 2-second limit per input and a memory limit of 1 GB. At the end one line per target tells its
# executions and what it found; the inputs that crashed, leaked, hung or ran out of memory are kept in the
# findings folder and named there. The exit status is non-zero when any target found something.
#
# Environment:
#   VISTREL_FUZZ_BUILD_DIR  build folder (default build-fuzz); corpora in <build>/fuzz-corpus/<target>,
#                           findings in <build>/fuzz-findings/<target>, logs in <build>/fuzz-logs
#   VISTREL_FUZZ_PARALLEL   targets run at the same time (default 1)
#   VISTREL_FUZZ_TARGETS    names of the targets to run, separated by blanks (default: all), e.g. "lzw devicedb"
#   VISTREL_BUILD_JOBS      compile jobs (default: the number of processors)
set -e
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
BUILD="${VISTREL_FUZZ_BUILD_DIR:-build-fuzz}"
PARALLEL="${VISTREL_FUZZ_PARALLEL:-1}"
JOBS="${VISTREL_BUILD_JOBS:-$(nproc)}"

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (sh scripts/deps.sh installs it)" >&2; exit 1; }
cmake -S . -B "$BUILD" -G Ninja -DVISTREL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$BUILD" --target vistrel_fuzz --parallel "$JOBS"

BUILD="$(cd "$BUILD" && pwd)"
LOGS="$BUILD/fuzz-logs"
mkdir -p "$LOGS"
rm -f "$LOGS"/*.summary

# Runs one target and writes its summary line to $LOGS/<name>.summary.
run_target() {
    name="$1"
    bin="$BUILD/fuzz/fuzz_$name"
    corpus="$BUILD/fuzz-corpus/$name"
    findings="$BUILD/fuzz-findings/$name"
    log="$LOGS/$name.log"
    mkdir -p "$corpus" "$findings"
    if ! VISTREL_FUZZ_SEEDS="$corpus" "$bin" >"$log" 2>&1; then
        echo "$name: FAILED writing its seeds (see $log)" >"$LOGS/$name.summary"
        return
    fi
    status=0
    QT_QPA_PLATFORM=offscreen "$bin" -max_total_time="$SECONDS_EACH" -timeout=2 -rss_limit_mb=1024 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" >>"$log" 2>&1 || status=$?
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    if [ "$status" -eq 0 ]; then
        echo "$name: ${runs:-?} executions in ${SECONDS_EACH} s, nothing found" >"$LOGS/$name.summary"
    else
        what="$(grep -m 1 '^SUMMARY: ' "$log" || grep -m 1 -E '^==[0-9]+== ?ERROR: ' "$log" || true)"
        found="$(ls -t "$findings" 2>/dev/null | head -n 1)"
        echo "$name: FOUND after ${runs:-?} executions: ${what:-exit status $status}; input: $findings/$found; log: $log" \
            >"$LOGS/$name.summary"
    fi
}

if [ -n "$VISTREL_FUZZ_TARGETS" ]; then
    targets="$VISTREL_FUZZ_TARGETS"
else
    targets="$(for f in fuzz/*.cpp; do basename "$f" .cpp; done)"
fi
running=0
for name in $targets; do
    if [ ! -x "$BUILD/fuzz/fuzz_$name" ]; then
        echo "$name: FAILED: no such target" >"$LOGS/$name.summary"
        continue
    fi
    run_target "$name" &
    running=$((running + 1))
    if [ "$running" -ge "$PARALLEL" ]; then
        wait
        running=0
    fi
done
wait

failed=0
for name in $targets; do
    cat "$LOGS/$name.summary"
    grep -q -E '^[^:]*: (FOUND|FAILED)' "$LOGS/$name.summary" && failed=1
done
exit "$failed"
