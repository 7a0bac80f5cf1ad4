#!/usr/bin/env bash
# Builds Velk and starts it on the embedded SQLite archive (the data folder is made on
# the first start: ~/.local/share/Velk, or --home FOLDER / $VELK_HOME).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_BUILD_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target velk velk-cli velk_resources
exec build/bin/velk "$@"
