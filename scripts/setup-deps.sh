#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present it only runs one dpkg query and exits.
set -euo pipefail

PACKAGES=(
  build-essential g++ cmake ninja-build ccache pkg-config
  clang libclang-rt-14-dev llvm lld
  libsqlite3-dev nlohmann-json3-dev libicu-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libfontconfig-dev
  libzip-dev libssl-dev libyaml-cpp-dev libvalijson-dev qtkeychain-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-roboto fonts-dejavu-core fonts-material-design-icons-iconfont
  xvfb xauth xdotool imagemagick dbus gnome-keyring libsecret-1-0 clang-format openssl
  fonts-noto-color-emoji
  libxml2-utils python3
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing missing packages: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
