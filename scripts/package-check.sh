#!/usr/bin/env bash
# Builds Velk's Debian package (cpack -G DEB) in its own build folder and checks it: the
# files it holds, its computed dependencies, lintian (when installed) and a start of the
# programs unpacked into a scratch root. Prints the package's path last.
#   bash scripts/package-check.sh [BUILD-FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."

# A build folder that is given (the test command's) is used as it is configured.
if [ -n "${1:-}" ]; then
  build=$1
else
  build=build-package
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELK_BUILD_TESTS=OFF -DVELK_BUILD_BENCH=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/velk_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/velk_*.deb)

fail() { echo "package-check: $*" >&2; exit 1; }

# The files a desktop program needs, in their places.
listing=$(dpkg-deb -c "$deb")
for f in ./usr/bin/velk ./usr/bin/velk-cli ./usr/libexec/velk/velk-jet-reader \
         ./usr/share/applications/velk.desktop \
         ./usr/share/icons/hicolor/scalable/apps/velk.svg \
         ./usr/share/icons/hicolor/48x48/apps/velk.png \
         ./usr/share/icons/hicolor/256x256/apps/velk.png \
         ./usr/share/metainfo/velk.metainfo.xml \
         ./usr/share/man/man1/velk-cli.1.gz ./usr/share/man/man1/velk.1.gz \
         ./usr/share/doc/velk/copyright \
         ./usr/share/velk/help/help.htm ./usr/share/velk/help/TAO.htm \
         ./usr/share/velk/images/0.gif ./usr/share/velk/sounds/cue0.wav; do
  grep -q " $f\$" <<<"$listing" || fail "manca $f"
done

# Dependencies computed from the libraries, plus the ones no library tells.
depends=$(dpkg-deb -f "$deb" Depends)
for d in libqt6core6 libqt6widgets6 libsodium qt6-translations-l10n xdg-utils libqt6sql6-sqlite; do
  grep -q "$d" <<<"$depends" || fail "dipendenza mancante: $d (Depends: $depends)"
done

# Every dependency can be met from the machine's package sources.
apt-get install --simulate "./$deb" >/dev/null 2>&1 || apt-get install --simulate "$(realpath "$deb")" ||
  fail "dipendenze non installabili"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate packaging/velk.desktop
fi
if command -v lintian >/dev/null; then
  # Errors fail the check; warnings are shown.
  lintian --fail-on error --suppress-tags-from-file packaging/lintian-suppressed "$deb" ||
    fail "lintian riporta errori"
else
  echo "package-check: lintian non installato, controllo saltato"
fi

# Unpacked into a scratch root, the programs start and find their resources there.
root=$(mktemp -d /tmp/velk-root.XXXXXX)
home=$(mktemp -d /tmp/velk-home.XXXXXX)
trap 'rm -rf "$root" "$home"' EXIT
dpkg-deb -x "$deb" "$root"
unset VELK_RESOURCES
"$root/usr/bin/velk-cli" --version | grep -q "velk-cli " || fail "velk-cli --version"
"$root/usr/bin/velk-cli" --help | grep -q "check-install" || fail "velk-cli --help"
"$root/usr/bin/velk-cli" check-install | grep -q "risorse: $root/usr/share/velk" || fail "risorse non trovate"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/velk" --version | grep -q "Velk " || fail "velk --version"
QT_QPA_PLATFORM=offscreen "$root/usr/bin/velk" --help | grep -q -- "--home" || fail "velk --help"
# A first start on an empty data folder waits for the doctor's name: still running after
# a few seconds means it started.
QT_QPA_PLATFORM=offscreen VELK_NO_AUDIO=1 QTWEBENGINE_DISABLE_SANDBOX=1 \
  "$root/usr/bin/velk" --home "$home" >"$home/out.txt" 2>&1 &
pid=$!
sleep 8
if ! kill -0 "$pid" 2>/dev/null; then
  cat "$home/out.txt" >&2
  fail "velk non è partito"
fi
kill "$pid"
wait "$pid" 2>/dev/null || true
echo "package-check: $deb a posto"
