#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each one briefly.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f fuzz/CMakeLists.txt ] || exit 0
seconds=${QUOLL_FUZZ_SECONDS:-30}
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)"
for f in build/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  echo "=== $(basename "$f") for ${seconds}s ==="
  corpus="fuzz/corpus/$(basename "$f")"
  mkdir -p "build/fuzz/work/$(basename "$f")"
  "$f" -max_total_time="$seconds" -rss_limit_mb=2048 "build/fuzz/work/$(basename "$f")" $( [ -d "$corpus" ] && echo "$corpus" )
done
