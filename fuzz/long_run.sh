#!/usr/bin/env bash
# A long fuzzing run: builds the fuzz targets into BUILD (default build/fuzz-long) and runs each
# for SECONDS (default 1500), JOBS at a time (default: all of them at once; each target takes one
# core). BUILD_JOBS (default: all cores) is the build's job count.
#   fuzz/long_run.sh [SECONDS] [JOBS] [BUILD]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1500}
jobs=${2:-64}
build=${3:-build/fuzz-long}
CC=clang CXX=clang++ cmake -S . -B "$build" -DTIPSNAKE_BUILD_FUZZERS=ON -DTIPSNAKE_BUILD_TESTS=OFF \
  -DTIPSNAKE_WITH_SDL=OFF >/dev/null
cmake --build "$build" --target tipsnake_fuzzers -j "${BUILD_JOBS:-$(nproc 2>/dev/null || echo 2)}"
exec fuzz/run_fuzzers.sh "$build" "$seconds" "$jobs"
