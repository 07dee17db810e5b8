#!/usr/bin/env bash
# The build's own figure: wall and CPU time (user + sys of every process it
# ran) of make run's build and of each stage of make test, from empty build
# folders with the compiler cache off, so a change to the build can be held
# against the last one. Run it on an otherwise quiet machine:
#
#   bash scripts/build-times.sh [JOBS]      (default: every core)
#
# It builds in build-times/ (or $VX_TIMES_DIR), never in the usual build
# folders, keeps each stage's output in build-times/logs/ and the table in
# build-times/times.txt. Only the package set-up may use the network, as make
# run's does.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="${1:-$(nproc)}"
DIR="${VX_TIMES_DIR:-$ROOT/build-times}"
FUZZ_RUNS="${FUZZ_RUNS:-20000}"
export CCACHE_DISABLE=1

rm -rf "$DIR"
mkdir -p "$DIR/logs"
BUILD="$DIR/build" ASAN_BUILD="$DIR/asan" TSAN_BUILD="$DIR/tsan"
cd "$ROOT"

# The CPU time of the children this shell has waited for, in seconds, into
# $cpu_now: bash's `times` counts every process below them that was waited for
# as well. It runs in this shell, not in a command substitution's subshell,
# whose children would be none of these.
children_cpu() {
  times > "$DIR/.times"
  cpu_now="$(sed -n 2p "$DIR/.times" | awk '{
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, "m"); sub("s", "", p[2]); total += p[1] * 60 + p[2] }
    printf "%.1f", total }')"
}

calc() { awk "BEGIN { printf \"%.1f\", $* }"; }

rows=()
total_wall=0 total_cpu=0
# timed NAME COMMAND...: runs the command, its output into logs/NAME.log.
timed() {
  local name="$1" start cpu_start wall cpu
  shift
  echo "-- $name" >&2
  start="$(date +%s.%N)"
  children_cpu
  cpu_start="$cpu_now"
  if ! "$@" > "$DIR/logs/$name.log" 2>&1; then
    echo "$name failed; see $DIR/logs/$name.log" >&2
    tail -20 "$DIR/logs/$name.log" >&2
    exit 1
  fi
  wall="$(calc "$(date +%s.%N) - $start")"
  children_cpu
  cpu="$(calc "$cpu_now - $cpu_start")"
  rows+=("$(printf '%-26s %9.1f %9.1f' "$name" "$wall" "$cpu")")
  total_wall="$(calc "$total_wall + $wall")" total_cpu="$(calc "$total_cpu + $cpu")"
}

stage() {
  VX_STAGES="$1" TSAN_BUILD="$TSAN_BUILD" bash scripts/run-tests.sh "$BUILD" "$ASAN_BUILD" "$JOBS" "$FUZZ_RUNS"
}

# The package set-up is the same for both commands and mostly has nothing to
# do; it is timed apart so that a slow mirror does not blur the build's figure.
timed "packages (setup-deps)" bash scripts/setup-deps.sh
deps_wall="$total_wall" deps_cpu="$total_cpu"
total_wall=0 total_cpu=0

# make run: configure, then the deliverables only.
timed "make run: configure+build" make -s deliverables BUILD="$BUILD" JOBS="$JOBS"
run_wall="$total_wall" run_cpu="$total_cpu"

# make test: the rest of the tree, then each stage of scripts/run-tests.sh.
timed "make test: rest of build" make -s build BUILD="$BUILD" JOBS="$JOBS"
timed "stage format" stage format
timed "stage includes" stage includes
timed "stage unity" stage unity
timed "stage windows" stage windows
timed "stage tidy" stage tidy
timed "stage ctest" stage ctest
timed "stage asan (build+ctest)" stage asan
timed "stage tsan (build+run)" stage tsan
timed "stage fuzz" stage fuzz

{
echo
echo "Fresh build folders, compiler cache off, -j $JOBS on $(nproc) cores ($(date -u +%Y-%m-%d), $(git rev-parse --short HEAD))"
printf '%-26s %9s %9s\n' "" "wall s" "CPU s"
printf '%s\n' "${rows[@]}"
printf '%-26s %9.1f %9.1f\n' "make run (to the window)" "$run_wall" "$run_cpu"
printf '%-26s %9.1f %9.1f  (%.1f / %.1f min)\n' "make test (all of it)" "$total_wall" "$total_cpu" \
  "$(calc "$total_wall / 60")" "$(calc "$total_cpu / 60")"
printf '%-26s %9.1f %9.1f  (not in the totals)\n' "packages" "$deps_wall" "$deps_cpu"
} | tee "$DIR/times.txt"
