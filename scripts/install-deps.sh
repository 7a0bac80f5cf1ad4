#!/usr/bin/env bash
# Installs every Debian 12 package Velk needs to build, run, test and benchmark.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format clang-tidy
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc
  qt6-webengine-dev qt6-charts-dev qt6-multimedia-dev libqt6svg6
  libgl-dev libxkbcommon-dev
  libxlsxwriter-dev libsodium-dev qtkeychain-qt6-dev
  postgresql odbc-postgresql unixodbc unixodbc-dev libpq-dev
  sqlite3 libsqlite3-dev mdbtools mdbtools-dev
  xvfb xauth xdotool imagemagick poppler-utils libxml2-utils unzip
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core fonts-liberation
  qt6-translations-l10n xdg-utils lintian desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
