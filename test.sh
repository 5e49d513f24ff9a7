#!/usr/bin/env bash
# Builds and runs every test, in the normal build and under ASan + UBSan.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
jobs=$(nproc)
status=0
for preset in release asan; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== $preset tests ==="
  ASAN_OPTIONS=detect_leaks=0 ctest --preset "$preset" -j "$jobs" || status=1
done
tools/fuzz.sh || status=1
exit $status
