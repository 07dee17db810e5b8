#!/usr/bin/env bash
# The include order of the core and the app, read from the #include lines
# alone (no compiler, well under a second). Each break is printed as
#   <file>:<line>: includes "<header>": <rule>
# and the script exits with status 1; a clean tree prints one line and exits 0.
#
# Core (core/), bottom to top:
#   json → domain/common → domain/store → the areas → domain/ops, domain/lib → ffi
# with the areas in this order (an area builds on the ones before it):
#   skill → pseudocode → project → blueprint → functionset → demo → mockup → promptproject
# - Records, logic and stores of an area include json/, common/, store/, their
#   own area and the areas before it; common/ and store/ likewise only what is
#   below them.
# - An `_ops` file (<name>_ops.h/.cpp, op bindings) may include any area's
#   records and stores, never another `_ops` file.
# - Only domain/ops/ includes `_ops` headers (an `_ops` source includes its
#   own header).
# - domain/ops/ and domain/lib.* (request execution) include anything below
#   ffi/; nothing below ffi/ includes ffi/ or the public header
#   vermilux_ffi.h.
# - A new area folder has no place until it is added to CORE_AREAS below.
#
# App (app/), bottom to top:
#   common → model → l10n → platform → core → services → state → ui
# A lower folder never includes a higher one; a folder includes itself and
# what is below it. A new top folder has no place until it is added to
# APP_LAYERS below.
#
# Not checked: tests/ and fuzz/ of both, app/main.cpp (they may include
# anything), and the runner.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
cd "$ROOT"

CORE_AREAS="skill pseudocode project blueprint functionset demo mockup promptproject"
APP_LAYERS="common model l10n platform core services state ui"

if git rev-parse --is-inside-work-tree > /dev/null 2>&1; then
  files() { git ls-files -- 'core/*.h' 'core/*.cpp' 'app/*.h' 'app/*.cpp'; }
else
  files() { find core app \( -name '*.h' -o -name '*.cpp' \) | sort; }
fi

files | grep -Ev '^(core|app)/(tests|fuzz)/|^app/main\.cpp$' \
  | xargs -r grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' /dev/null \
  | awk -v core_areas="$CORE_AREAS" -v app_layers="$APP_LAYERS" '
function fail(file, line, header, rule) {
  printf "%s:%s: includes \"%s\": %s\n", file, line, header, rule
  failures++
}
function base(path,    n, parts) { n = split(path, parts, "/"); return parts[n] }
function stem(path,    b) { b = base(path); sub(/\.(h|cpp)$/, "", b); return b }
function is_ops(path) { return base(path) ~ /_ops\.(h|cpp)$/ }

# The rank of a core path ("json/...", "domain/<folder>/...", "ffi/...") and
# the name of its folder; rank -1 for a folder with no place.
function core_place(path,    parts, n) {
  n = split(path, parts, "/")
  if (parts[1] == "json") { place = "json/"; return 0 }
  if (parts[1] == "ffi") { place = "ffi/"; return 1000 }
  if (parts[1] == "include" || path == "vermilux_ffi.h") { place = "ffi/"; return 1000 }
  if (parts[1] != "domain") { place = parts[1] "/"; return -1 }
  if (n == 2) { place = "domain/" parts[2]; return 900 }  # domain/lib.*: request execution
  place = "domain/" parts[2] "/"
  if (parts[2] == "common") return 1
  if (parts[2] == "store") return 2
  if (parts[2] == "ops") { return 900 }
  if (parts[2] in area_rank) return 10 + area_rank[parts[2]]
  return -1
}

function check_core(file, line, header,    from, from_place, to, to_place) {
  from = core_place(substr(file, 6)); from_place = place
  to = core_place(header); to_place = place
  if (from < 0) {
    fail(file, line, header, from_place " has no place in the core order: add it to CORE_AREAS in scripts/check-includes.sh")
    return
  }
  if (to < 0) {
    fail(file, line, header, to_place " is no folder of the core order")
    return
  }
  if (to == 1000) {
    if (from != 1000) fail(file, line, header, "nothing below ffi/ includes ffi/ or the public header (" from_place " is below ffi/)")
    return
  }
  if (is_ops(header) && from_place != "domain/ops/" && stem(file) != stem(header)) {
    if (is_ops(file)) fail(file, line, header, "an _ops file never includes another _ops file")
    else fail(file, line, header, "only domain/ops/ includes _ops headers")
    return
  }
  if (from >= 900) return  # ops, lib and ffi build on everything below them
  if (to >= 900) {
    fail(file, line, header, from_place " is below " to_place " (core order: " core_order ")")
    return
  }
  if (is_ops(file)) return  # op bindings reach the records and stores of every area
  if (to > from) fail(file, line, header, from_place " is below " to_place " (core order: " core_order "); records, logic and stores include only json/, common/, store/ and the areas before their own")
}

function check_app(file, line, header,    parts, from, to) {
  split(substr(file, 5), parts, "/")
  from = parts[1]
  if (header == "vermilux_ffi.h") return  # the public header of the core library
  split(header, parts, "/")
  to = parts[1]
  if (!(from in app_rank)) {
    fail(file, line, header, "app/" from "/ has no place in the app order: add it to APP_LAYERS in scripts/check-includes.sh")
    return
  }
  if (!(to in app_rank)) {
    fail(file, line, header, to "/ is no folder of the app order (" app_order ")")
    return
  }
  if (app_rank[to] > app_rank[from])
    fail(file, line, header, from "/ is below " to "/ in the app order (" app_order "); a lower folder never includes a higher one")
}

BEGIN {
  n = split(core_areas, list, " ")
  core_order = "json → common → store"
  for (i = 1; i <= n; i++) { area_rank[list[i]] = i; core_order = core_order " → " list[i] }
  core_order = core_order " → ops, lib → ffi"
  n = split(app_layers, list, " ")
  for (i = 1; i <= n; i++) { app_rank[list[i]] = i; app_order = app_order (i > 1 ? " → " : "") list[i] }
  failures = 0
}
{
  # <file>:<line>:#include "<header>"
  file = $0; sub(/:.*/, "", file)
  rest = substr($0, length(file) + 2)
  line = rest; sub(/:.*/, "", line)
  header = rest; sub(/^[^"]*"/, "", header); sub(/".*/, "", header)
  checked++
  if (file ~ /^core\//) check_core(file, line, header)
  else check_app(file, line, header)
}
END {
  if (failures > 0) {
    printf "check-includes: %d include(s) break the layer order (see the rules in scripts/check-includes.sh)\n", failures
    exit 1
  }
  printf "check-includes: %d includes follow the layer order\n", checked
}'
