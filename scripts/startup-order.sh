#!/usr/bin/env bash
# Writes app/startup_order.txt and core/startup_order.txt: the functions of
# data/app.so and of the core library that a first start runs, up to the
# welcome tour over the demo project. The linker lays them out side by side
# (see vx_order_startup in CMakeLists.txt). A list gone stale only costs
# memory: names it no longer finds are skipped, new functions go where they
# would go anyway.
#
# Needs valgrind and Xvfb. Usage: scripts/startup-order.sh [BUILD_DIR] [:DISPLAY] [SECONDS]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
display="${2:-:97}"
seconds="${3:-240}"

work="$(mktemp -d)"
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
server=$!
sleep 1
mkdir -p "$work/home/data" "$work/home/config" "$work/home/cache"

# A new user's first start, as the start-up benchmark makes it; callgrind runs
# it some fifty times slower, hence the long wait.
env DISPLAY="$display" HOME="$work/home" XDG_DATA_HOME="$work/home/data" \
  XDG_CONFIG_HOME="$work/home/config" XDG_CACHE_HOME="$work/home/cache" QT_QPA_PLATFORM=xcb \
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
  --callgrind-out-file="$work/profile.%p" "$build/vermilux" >/dev/null 2>&1 &
runner=$!
sleep "$seconds"
callgrind_control -d "$runner" >/dev/null
sleep 2
kill "$runner" 2>/dev/null || true
wait "$runner" 2>/dev/null || true

# Function names by the object they belong to, in the order first listed.
functions_of() {
  awk -v object="$1" '
    /^ob=/ { current = substr($0, 4) }
    /^fn=/ && index(current, object) {
      name = substr($0, 4)
      sub(/'"'"'[0-9]+$/, "", name)
      # Code without a symbol is named by its address, which no link keeps.
      if (name ~ /^0x/) next
      if (!(name in seen)) { seen[name] = 1; print name }
    }' "$work"/profile.${runner}*
}
functions_of "/data/app.so" >"$root/app/startup_order.txt"
functions_of "/libvermilux_ffi.so" >"$root/core/startup_order.txt"
wc -l "$root/app/startup_order.txt" "$root/core/startup_order.txt"
