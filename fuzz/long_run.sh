#!/usr/bin/env bash
# A long fuzzing run: builds the fuzz targets into build/fuzz-long and runs
# each for SECONDS (default 1500), JOBS at a time (default: all of them at once).
#   fuzz/long_run.sh [SECONDS] [JOBS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-1500}
CC=clang CXX=clang++ cmake -S . -B build/fuzz-long -DTIPSNAKE_BUILD_FUZZERS=ON -DTIPSNAKE_BUILD_TESTS=OFF \
  -DTIPSNAKE_WITH_SDL=OFF >/dev/null
cmake --build build/fuzz-long --target tipsnake_fuzzers -j "$(nproc 2>/dev/null || echo 2)"
exec fuzz/run_fuzzers.sh build/fuzz-long "$seconds" "${2:-12}"
