#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and runs each one briefly
# (QUOLL_FUZZ_SECONDS each, 20 by default). The targets work in a program
# folder of their own, so every path given to them is absolute; a crashing
# input is kept in build/fuzz/artifacts/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -f fuzz/CMakeLists.txt ] || exit 0
root=$PWD
seconds=${QUOLL_FUZZ_SECONDS:-20}
CC=clang CXX=clang++ cmake -S fuzz -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j "$(nproc)"
for f in build/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  echo "=== $name for ${seconds}s ==="
  corpus="$root/fuzz/corpus/$name"
  work="$root/build/fuzz/work/$name"
  artifacts="$root/build/fuzz/artifacts/$name"
  mkdir -p "$work" "$artifacts"
  "$root/$f" -max_total_time="$seconds" -rss_limit_mb=2048 -artifact_prefix="$artifacts/" \
    "$work" $( [ -d "$corpus" ] && echo "$corpus" )
done
