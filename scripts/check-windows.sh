#!/usr/bin/env bash
# The Windows layer, checked on Linux: no Windows toolchain with Qt exists
# here, so nothing of it is linked or run, but MinGW-w64's Windows headers let
# GCC check its C++. Every tracked source of the app, the runner and the core
# that is built on Windows only, or holds a Windows branch, is compiled with
# -fsyntax-only for Windows against the Linux Qt headers (Qt's declarations
# are the same on both; its own Windows parts are not what is checked), with
# the build's warnings as errors; the runner's resource script goes through
# windres, its manifest through xmllint. The tests' few Windows branches (a
# path's form) are left out: QtTest's templates over the Linux headers see
# Windows types that only Qt's Windows build completes.
#
# scripts/check-windows.sh JOBS
set -euo pipefail
JOBS="$1"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CXX=x86_64-w64-mingw32-g++-posix
WINDRES=x86_64-w64-mingw32-windres
for tool in "$CXX" "$WINDRES" xmllint; do
  command -v "$tool" > /dev/null || { echo "$tool is missing: run scripts/setup-deps.sh" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Only the header-only and declaration headers the sources name, not the
# whole of /usr/include, whose C library headers are Linux's.
mkdir "$work/include"
for header in nlohmann yaml-cpp qt6keychain zip.h zipconf.h; do
  ln -s "/usr/include/$header" "$work/include/$header"
done
qt="$(pkg-config --variable=includedir Qt6Core)"

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
  -DUNICODE -D_UNICODE -DVX_INSTALLER_PUBLISHER='"Vermilux"'
  -I "$ROOT/app" -I "$ROOT/runner" -I "$ROOT/core/include"
  -isystem "$work/include" -isystem "$qt")
for module in QtCore QtGui QtWidgets QtNetwork QtConcurrent; do
  flags+=(-isystem "$qt/$module")
done

cd "$ROOT"
mapfile -t sources < <({
  git ls-files '*/platform/windows/*.cpp'
  git grep -l -E 'Q_OS_WIN|_WIN32' -- 'app/*.cpp' 'runner/*.cpp' 'core/*.cpp' ':!*/tests/*' ':!*/fuzz/*'
} | sort -u)
echo "${#sources[@]} sources with Windows code"
printf '%s\0' "${sources[@]}" | xargs -0 -n 1 -P "$JOBS" "$CXX" "${flags[@]}"

(cd runner/platform/windows && "$WINDRES" runner.rc -O coff -o "$work/runner.res.o")
xmllint --noout runner/platform/windows/runner.exe.manifest
