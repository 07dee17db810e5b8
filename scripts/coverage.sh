#!/usr/bin/env bash
# Line coverage of the core by the committed fuzz corpora: the fuzz targets
# built with clang's source-based coverage replay their seeds once, and
# llvm-cov reports the core's files, then the lines per folder.
set -euo pipefail
BUILD="$1"; JOBS="$2"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
TARGETS=(execute pseudocode stored assist)

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVX_FUZZ=ON -DVX_COVERAGE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ > /dev/null
cmake --build "$BUILD" -j "$JOBS" --target "${TARGETS[@]/#/fuzz_}"
build="$(cd "$BUILD" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

objects=()
for target in "${TARGETS[@]}"; do
  corpus="$ROOT/core/fuzz/corpus_$target"
  [ "$target" = execute ] && corpus="$ROOT/core/fuzz/corpus"
  # -runs=0 only replays the seeds; nothing is written beside them.
  (cd "$work" && LLVM_PROFILE_FILE="$work/$target.profraw" "$build/fuzz_$target" -runs=0 "$corpus" > /dev/null 2>&1)
  objects+=(-object "$build/fuzz_$target")
done
llvm-profdata merge -sparse "$work"/*.profraw -o "$work/core.profdata"
sources=()
for folder in ffi json domain data; do
  [ -d "$ROOT/core/$folder" ] && sources+=("$ROOT/core/$folder")
done
llvm-cov report "${objects[@]:1}" -instr-profile="$work/core.profdata" "${sources[@]}"
echo
llvm-cov export -summary-only "${objects[@]:1}" -instr-profile="$work/core.profdata" "${sources[@]}" |
  python3 -c '
import json, os, sys
root = sys.argv[1] + "/"
folders = {}
for entry in json.load(sys.stdin)["data"][0]["files"]:
    name = os.path.relpath(entry["filename"], root)
    parts = name.split("/")
    folder = "/".join(parts[:3]) if parts[1] == "domain" and len(parts) > 3 else "/".join(parts[:2])
    lines = entry["summary"]["lines"]
    total = folders.setdefault(folder, [0, 0])
    total[0] += lines["covered"]
    total[1] += lines["count"]
print("%-28s%8s%9s%9s" % ("Folder", "Lines", "Covered", "Cover"))
for folder, (covered, count) in sorted(folders.items()):
    print("%-28s%8d%9d%8.1f%%" % (folder, count, covered, 100 * covered / max(count, 1)))
covered = sum(c for c, _ in folders.values())
count = sum(n for _, n in folders.values())
print("%-28s%8d%9d%8.1f%%" % ("TOTAL", count, covered, 100 * covered / max(count, 1)))
' "$ROOT"
