#!/usr/bin/env bash
# Every test of the project, in stages: the source format, the include order
# of the sources, the names of the files each unity unit merges, the Windows
# layer's syntax, static analysis of the last commit's files, CTest, the core
# under ASan and UBSan, the core's concurrency tests under TSan, the fuzzers;
# any failure, finding, sanitizer report, leak or fuzzer crash stops the run
# with a non-zero status. The core's tests under ASan and UBSan and the
# fuzzers come from one clang build, so the core is compiled with the
# sanitizers once.
#
# VX_STAGES (default all) picks stages by name, comma-separated: format,
# includes, unity, windows, tidy, ctest, asan, tsan, fuzz. scripts/build-times.sh times them
# one by one; asan and fuzz share their build, made by whichever runs first.
#
# The format gate checks every C++ file git tracks (*.cpp, *.h) against the
# repository's .clang-format; files git does not track yet are not checked.
set -euo pipefail
BUILD="$1"; ASAN_BUILD="$2"; JOBS="$3"; FUZZ_RUNS="$4"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
STAGES=",${VX_STAGES:-format,includes,unity,windows,tidy,ctest,asan,tsan,fuzz},"
stage() { [[ "$STAGES" == *",$1,"* ]]; }

# The core, its tests and the fuzzers with AddressSanitizer and UBSan (and the
# fuzzers' coverage instrumentation, which the tests ignore), built by clang.
sanitizer_build() {
  cmake -S "$ROOT" -B "$ASAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
  # Its fuzzers merge other batches of the app's files than the main build.
  python3 "$ROOT/scripts/check-unity.py" "$ASAN_BUILD" > /dev/null
  cmake --build "$ASAN_BUILD" -j "$JOBS"
}

if stage format; then
echo "== Format: clang-format over the tracked sources"
# A file that drifts gets one "code should be clang-formatted" line a spot;
# the gate lists each such file once.
format_status=0
format_report="$(cd "$ROOT" && git ls-files -z '*.cpp' '*.h' |
  xargs -0 -n 40 -P "$JOBS" clang-format --dry-run --Werror 2>&1 > /dev/null)" || format_status=$?
if [ "$format_status" -ne 0 ]; then
  unformatted="$(printf '%s\n' "$format_report" |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' | sort -u)"
  if [ -n "$unformatted" ]; then
    echo "These files differ from .clang-format:" >&2
    printf '%s\n' "$unformatted" | sed 's/^/  /' >&2
    echo "run make format" >&2
  else
    printf '%s\n' "$format_report" >&2
  fi
  exit 1
fi
fi

if stage includes; then
echo "== Include order"
bash "$ROOT/scripts/check-includes.sh"
fi

if stage unity; then
echo "== Unity units: the files merged into one unit declare no name twice"
python3 "$ROOT/scripts/check-unity.py" "$BUILD"
fi

if stage windows; then
echo "== Windows layer: syntax against MinGW-w64's headers, resources through windres"
bash "$ROOT/scripts/check-windows.sh" "$JOBS"
fi

if stage tidy; then
echo "== Static analysis: clang-tidy over the files the last commit touched"
bash "$ROOT/scripts/tidy.sh" "$BUILD" "$JOBS" --last-commit
fi

if stage ctest; then
echo "== CTest: all suites"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$BUILD" -j "$JOBS" --output-on-failure
fi

if stage asan; then
echo "== Core under AddressSanitizer and UBSan"
sanitizer_build
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$ASAN_BUILD" -j "$JOBS" --output-on-failure
fi

if stage tsan; then
echo "== Core's concurrency tests under ThreadSanitizer"
TSAN_BUILD="${TSAN_BUILD:-build-tsan}"
cmake -S "$ROOT" -B "$TSAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_CORE_ONLY=ON -DVX_TSAN=ON > /dev/null
cmake --build "$TSAN_BUILD" -j "$JOBS" --target core_concurrency_tests
# The busy-timeout case only waits out the timeout on one thread.
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  "$TSAN_BUILD/tests/core_concurrency_tests" --gtest_filter='Concurrency.*:-*BusyTimeout*'
fi

if stage fuzz; then
echo "== Fuzzers (fixed seed)"
# Built already when the sanitizer tests ran; then this only checks it is up to date.
sanitizer_build
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fuzz_dir="$(cd "$ASAN_BUILD" && pwd)"

# run_fuzzer TARGET SEED_FOLDER RUNS [libFuzzer options]: the corpus copy grows
# while fuzzing; the checked-in seeds stay as they are.
run_fuzzer() {
  local target="$1" seeds="$2" runs="$3"
  shift 3
  echo "-- $target ($runs runs)"
  cp -r "$seeds" "$work/$target"
  (cd "$work" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1 \
    "$fuzz_dir/$target" -seed=1 -runs="$runs" -max_len=4096 "$@" "$target")
}

# The request path yields tens of thousands of features; a rare one is one
# seen fewer than 32 times rather than 255, or the fuzzer spends most of each
# run scanning its list of rare features.
run_fuzzer fuzz_execute "$ROOT/core/fuzz/corpus" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/requests.dict" \
  -entropic_feature_frequency_threshold=32
run_fuzzer fuzz_ai_replies "$ROOT/app/fuzz/corpus" "$FUZZ_RUNS"
run_fuzzer fuzz_prompt_project "$ROOT/core/fuzz/corpus_promptproject" 5000 \
  -dict="$ROOT/core/fuzz/promptproject.dict"
run_fuzzer fuzz_mockup_doc "$ROOT/core/fuzz/corpus_mockup" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/mockup.dict"
run_fuzzer fuzz_request_scan "$ROOT/core/fuzz/corpus_request_scan" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/requests.dict"
run_fuzzer fuzz_pseudocode "$ROOT/core/fuzz/corpus_pseudocode" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/requests.dict"
run_fuzzer fuzz_stored "$ROOT/core/fuzz/corpus_stored" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/requests.dict"
run_fuzzer fuzz_update_info "$ROOT/app/fuzz/corpus_update" "$FUZZ_RUNS"
run_fuzzer fuzz_blank_squeeze "$ROOT/app/fuzz/corpus_blank_squeeze" "$FUZZ_RUNS"
run_fuzzer fuzz_mockup_spec "$ROOT/app/fuzz/corpus_mockup_spec" "$FUZZ_RUNS"
run_fuzzer fuzz_mockup_drawing "$ROOT/app/fuzz/corpus_mockup_drawing" 2000 -max_len=8192
run_fuzzer fuzz_assist "$ROOT/core/fuzz/corpus_assist" "$FUZZ_RUNS" -dict="$ROOT/core/fuzz/promptproject.dict"
run_fuzzer fuzz_vpp_package "$ROOT/app/fuzz/corpus_vpp" "$FUZZ_RUNS" -max_len=65536
run_fuzzer fuzz_design_document "$ROOT/app/fuzz/corpus_design" "$FUZZ_RUNS"
run_fuzzer fuzz_project_templates "$ROOT/app/fuzz/corpus_project_templates" "$FUZZ_RUNS"
run_fuzzer fuzz_template_catalog "$ROOT/app/fuzz/corpus_template_catalog" "$FUZZ_RUNS"
run_fuzzer fuzz_skill_discovery "$ROOT/app/fuzz/corpus_skill_discovery" "$FUZZ_RUNS"
run_fuzzer fuzz_toolchains "$ROOT/app/fuzz/corpus_toolchains" "$FUZZ_RUNS"
run_fuzzer fuzz_resource_library "$ROOT/app/fuzz/corpus_resource_library" "$FUZZ_RUNS"
# Objects of 100,000 members, each input run once: linear reading takes
# seconds in this instrumented build, a reader that finds the members of an
# object by a scan would take far longer than the limit.
for reader in fuzz_ai_replies:ai_reply.json fuzz_update_info:update_info.json fuzz_vpp_package:vpp_package.bin; do
  echo "-- ${reader%%:*} (wide object)"
  "$fuzz_dir/${reader%%:*}" -timeout=120 "$ROOT/app/fuzz/wide/${reader#*:}"
done
fi
echo "== All tests passed"
