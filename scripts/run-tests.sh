#!/usr/bin/env bash
# Every test of the project, in three stages; any failure, sanitizer report,
# leak or fuzzer crash stops the run with a non-zero status.
set -euo pipefail
BUILD="$1"; ASAN_BUILD="$2"; FUZZ_BUILD="$3"; JOBS="$4"; FUZZ_RUNS="$5"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"

echo "== CTest: all suites"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure

echo "== Core under AddressSanitizer and UBSan"
cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_CORE_ONLY=ON -DVX_SANITIZE=ON > /dev/null
cmake --build "$ASAN_BUILD" -j "$JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ASAN_BUILD" -j "$JOBS" --output-on-failure

echo "== Request fuzzer (fixed seed, $FUZZ_RUNS runs)"
cmake -S "$ROOT" -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_FUZZ=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_execute
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$ROOT/core/fuzz/corpus" "$work/corpus"
fuzzer="$(cd "$FUZZ_BUILD" && pwd)/fuzz_execute"
# The corpus copy grows while fuzzing; the checked-in seeds stay as they are.
(cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  "$fuzzer" -seed=1 -runs="$FUZZ_RUNS" -max_len=4096 \
  -dict="$ROOT/core/fuzz/requests.dict" corpus)
echo "== Version file fuzzer (fixed seed, $FUZZ_RUNS runs)"
cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_update_info
cp -r "$ROOT/app/fuzz/corpus" "$work/version-corpus"
version_fuzzer="$(cd "$FUZZ_BUILD" && pwd)/fuzz_update_info"
(cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
  "$version_fuzzer" -seed=1 -runs="$FUZZ_RUNS" -max_len=4096 version-corpus)
echo "== All tests passed"
