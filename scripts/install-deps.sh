#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need; only missing ones.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev
  libsqlite3-dev sqlite3
  libsodium-dev libcsv-dev
  qt6-serialport-dev
  libgtest-dev libgmock-dev
  libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth xdg-utils
  poppler-utils
  libcups2-dev cups-daemon cups-client cups-filters cups-core-drivers
  libzip-dev libreoffice-writer-nogui
  dbus-daemon dbus-session-bus-common
  libxlsxwriter-dev libreoffice-calc-nogui
  libical-dev calcurse khal
  librsvg2-bin desktop-file-utils appstream dpkg-dev lintian
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
