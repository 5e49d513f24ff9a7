#!/usr/bin/env bash
# Checks the include layering, builds and runs every test, in the normal
# build and under ASan + UBSan (with leak detection), the transmission's
# thread tests under ThreadSanitizer, then runs the fuzz targets briefly.
set -uo pipefail
cd "$(dirname "$0")"
tools/deps.sh || exit 1
echo "=== layer check ==="
tools/check_layers.py || exit 1
# Leaks fail a test; the font libraries' own caches are suppressed.
export ASAN_OPTIONS=detect_leaks=1
export LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0"
jobs=$(nproc)
status=0
passed=0
failed=0
for preset in release asan; do
  echo "=== $preset build ==="
  cmake --preset "$preset" >/dev/null || exit 1
  cmake --build --preset "$preset" -j "$jobs" || exit 1
  echo "=== $preset tests ==="
  log=$(mktemp)
  ctest --preset "$preset" -j "$jobs" | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # "100% tests passed, 0 tests failed out of 591"
  summary=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  rm -f "$log"
  if [ -z "$summary" ]; then
    status=1
    continue
  fi
  f=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$summary")
  t=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$summary")
  passed=$((passed + t - f))
  failed=$((failed + f))
done
# The transmission's worker threads under ThreadSanitizer: the suites that
# start workers (the wire tests and the send dialog's).
echo "=== tsan build (transmission) ==="
cmake --preset tsan >/dev/null || exit 1
cmake --build --preset tsan -j "$jobs" --target transmit_tests || exit 1
echo "=== tsan tests ==="
log=$(mktemp)
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/transmit/transmit_tests --gtest_filter='Wire*:Send*' | tee "$log"
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
t=$(sed -nE 's/^\[  PASSED  \] ([0-9]+) tests?\./\1/p' "$log")
f=$(sed -nE 's/^\[  FAILED  \] ([0-9]+) tests?, listed below:/\1/p' "$log")
rm -f "$log"
[ -n "$t" ] || [ -n "$f" ] || status=1
passed=$((passed + ${t:-0}))
failed=$((failed + ${f:-0}))
tools/fuzz.sh || status=1
[ "$failed" -eq 0 ] || status=1
echo "tests: $passed passed, $failed failed"
exit $status
