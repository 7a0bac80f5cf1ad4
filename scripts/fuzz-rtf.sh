#!/usr/bin/env bash
# Builds the RTF reader's libFuzzer target with clang (AddressSanitizer and UBSan) and runs
# it for the given number of seconds (default 60) on the seed corpus in fuzz/corpus/rtf.
# New inputs go to a working corpus under the build folder; a crash leaves its input
# there as crash-* and makes the script fail.
#
#   bash scripts/fuzz-rtf.sh [seconds] [extra libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
out=${VELK_FUZZ_BUILD:-build-fuzz}/rtf
mkdir -p "$out/corpus"

command -v clang++ >/dev/null || { echo "clang++ is missing: bash scripts/install-deps.sh" >&2; exit 1; }

sources=(src/documents/RtfReader.cpp src/documents/RtfParser.cpp src/documents/RtfControlWords.cpp
         src/documents/RtfWriter.cpp src/documents/CodePage1252.cpp
         fuzz/rtf_reader_fuzz.cpp)
binary="$out/rtf_reader_fuzz"
if [ ! -x "$binary" ] || [ -n "$(find "${sources[@]}" src/documents/*.h -newer "$binary" 2>/dev/null)" ]; then
  # shellcheck disable=SC2046
  clang++ -std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -DQT_NO_KEYWORDS -Isrc/documents $(pkg-config --cflags Qt6Gui) \
    "${sources[@]}" $(pkg-config --libs Qt6Gui) -o "$binary"
fi

export QT_QPA_PLATFORM=offscreen
# Deep nesting is part of the game: give the inputs room, and time each one.
"$binary" "$out/corpus" fuzz/corpus/rtf \
  -dict=fuzz/rtf.dict -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/" "$@"
