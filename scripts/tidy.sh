#!/usr/bin/env bash
# Static analysis: clang-tidy with the checks of .clang-tidy over the project's
# own sources, every finding an error that names the file, the line and the
# check.
#
#   scripts/tidy.sh BUILD JOBS                 every source of the tree
#   scripts/tidy.sh BUILD JOBS --last-commit   the sources the last commit and
#                                              the uncommitted changes touch
#   scripts/tidy.sh BUILD JOBS --since REF     the sources changed since REF
#                                              (a branch's work), uncommitted too
#
# Rules this gate adds to DESIGN.md:
# - Our sources are the .cpp files under app/, core/, runner/ and bench/ that
#   the build compiles; headers are checked through the files that include
#   them (the header filter keeps our headers only). Build folders, the files
#   moc writes and the embedded skill data are not ours to check.
# - With --last-commit a changed header is checked through the .cpp file of
#   the same name beside it, when there is one.
# - A unity build's units stand for the files they merge: each file is
#   checked alone, with its unit's flags.
# - The compile database is BUILD's without the precompiled-header and
#   -Werror flags: clang cannot read GCC's precompiled headers and does not
#   know every GCC warning; the findings are the checks', not the compiler's.
set -euo pipefail
BUILD="$1"; JOBS="$2"; MODE="${3:-}"; SINCE="${4:-}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
# Each mode keeps its own database, so a whole-tree run and a make test can
# run side by side.
TIDY_DB="$BUILD/tidy${MODE:+-changed}"

if [ ! -f "$BUILD/compile_commands.json" ]; then
  echo "No $BUILD/compile_commands.json: configure and build first (make build)" >&2
  exit 1
fi

changed=()
if [ "$MODE" = "--last-commit" ] || [ "$MODE" = "--since" ]; then
  # A clone without the parent (the first commit, a shallow clone) checks
  # every file of HEAD.
  if [ "$MODE" = "--since" ]; then
    base=(diff --name-only "$(git -C "$ROOT" merge-base "${SINCE:?--since needs a REF}" HEAD)" --)
  elif git -C "$ROOT" rev-parse -q --verify 'HEAD~1^{commit}' > /dev/null; then
    base=(diff --name-only HEAD~1 --)
  else
    base=(ls-files --)
  fi
  mapfile -t changed < <({
    git -C "$ROOT" "${base[@]}" '*.cpp' '*.h'
    git -C "$ROOT" ls-files --others --exclude-standard -- '*.cpp' '*.h'
  } | sort -u)
  if [ "${#changed[@]}" -eq 0 ]; then
    echo "No C++ file changed by the last commit: nothing to check"
    exit 0
  fi
fi

mkdir -p "$TIDY_DB"
count="$(python3 - "$ROOT" "$BUILD/compile_commands.json" "$TIDY_DB/compile_commands.json" "${changed[@]}" <<'EOF'
import json, os, shlex, sys

root, source_db, tidy_db, *changed = sys.argv[1:]
ours = tuple(os.path.join(root, folder) + os.sep for folder in ("app", "core", "runner", "bench"))
wanted = None
if changed:
    wanted = set()
    for name in changed:
        path = os.path.join(root, name)
        if name.endswith(".h"):
            path = path[: -len(".h")] + ".cpp"
        if os.path.isfile(path):
            wanted.add(os.path.normpath(path))

dropped_flags = {"-Winvalid-pch", "-Werror", "-Wlogical-op", "-Wno-subobject-linkage", "-fpch-preprocess"}


def members(entry):
    """The sources an entry compiles: a unity build's unit stands for the files
    it includes, each checked alone with the unit's flags."""
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if os.sep + "Unity" + os.sep not in path or not os.path.basename(path).startswith("unity_"):
        return [path]
    with open(path) as unit:
        return [os.path.normpath(line.split('"')[1]) for line in unit if line.startswith('#include "')]


def source_entries():
    for entry in json.load(open(source_db)):
        unit = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        for path in members(entry):
            if path == unit:
                yield path, entry
                continue
            args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
            yield path, {"directory": entry["directory"], "file": path,
                         "arguments": [path if os.path.normpath(os.path.join(entry["directory"], a)) == unit
                                       else a for a in args]}


entries, seen = [], set()
for path, entry in source_entries():
    if not path.startswith(ours) or path in seen:
        continue
    if wanted is not None and path not in wanted:
        continue
    seen.add(path)
    args = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
    kept, skip = [], False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg == "-include" and i + 1 < len(args) and "cmake_pch" in args[i + 1]:
            skip = True
            continue
        if arg in dropped_flags or (arg.startswith("-include") and "cmake_pch" in arg):
            continue
        kept.append(arg)
    entries.append({"directory": entry["directory"], "file": path, "arguments": kept})
json.dump(entries, open(tidy_db, "w"), indent=1)
print(len(entries))
EOF
)"
if [ "$count" -eq 0 ]; then
  echo "None of the changed files is compiled: nothing to check"
  exit 0
fi
echo "clang-tidy over $count files"

root_re="$(printf '%s' "$ROOT" | sed 's/[][\.*^$+?(){}|]/\\&/g')"
# run-clang-tidy prints each command line and asks for colours; only the
# findings are of use, as plain text.
set +e
run-clang-tidy -p "$TIDY_DB" -j "$JOBS" -quiet -header-filter="^$root_re/(app|core|runner|bench)/" 2>&1 |
  sed 's/\x1b\[[0-9;]*m//g' |
  grep -vE '^(clang-tidy(-[0-9]+)? |/usr/bin/clang-tidy|[0-9]+ (warning|error)s? generated\.$|Suppressed [0-9]+ warnings)'
statuses=("${PIPESTATUS[@]}")
set -e
status="${statuses[0]}"
if [ "$status" -ne 0 ]; then
  echo "clang-tidy found the problems above (checks in .clang-tidy)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
