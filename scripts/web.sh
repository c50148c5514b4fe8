#!/usr/bin/env bash
# Builds the game as a web page and serves it on 127.0.0.1, printing the URL.
#
#   scripts/web.sh                 # build, then serve build-web/site on http://127.0.0.1:8580/
#   scripts/web.sh --port 9000     # another port
#   scripts/web.sh --no-serve      # build only (the site folder is build-web/site)
#
# Installs what it needs (Debian's emscripten, the source packages' tools, deb-src lines for the archive
# the machine already uses), builds the C libraries for wasm32 from Debian's sources once into
# build-web/deps (again only when a version changes), the assets with the machine's own build (build/, or
# FIZZLARK_WEB_HOST_BUILD), and the game from the same CMake tree with host/web/Toolchain.cmake.
# The site folder is plain static files: copy it to any web server.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
serve=1
port=8580
while [ $# -gt 0 ]; do
  case "$1" in
  --no-serve) serve=0 ;;
  --port)
    port=$2
    shift
    ;;
  *)
    echo "web.sh: unknown option $1" >&2
    exit 2
    ;;
  esac
  shift
done
jobs=${FIZZLARK_JOBS:-$(nproc)}
WEB=$(realpath -m "${FIZZLARK_WEB_BUILD:-$ROOT/build-web}") # FIZZLARK_WEB_BUILD: another folder
HOST_BUILD=${FIZZLARK_WEB_HOST_BUILD:-$ROOT/build}
SITE=$WEB/site

# Source packages come from the same archive as the machine's binary packages.
add_source_lines() {
  local SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    return
  fi
  echo "web.sh: adding deb-src lines for the machine's Debian archive"
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
      $SUDO tee /etc/apt/sources.list.d/fizzlark-deb-src.sources >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' |
      $SUDO tee /etc/apt/sources.list.d/fizzlark-deb-src.list >/dev/null
  fi
  $SUDO apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
}

bash scripts/setup.sh emscripten dpkg-dev tcl
add_source_lines
export EMSDK_PYTHON=/usr/bin/python3   # emscripten's tools on Debian's python, whatever comes first on PATH
export NODE_PATH=/usr/share/nodejs     # acorn and terser for the optimised link
# FIZZLARK_WEB_TESTS=1 (scripts/web-test.sh) adds GoogleTest and the suites built for wasm32.
tests=${FIZZLARK_WEB_TESTS:-0}
FIZZLARK_JOBS=$jobs FIZZLARK_WEB_GTEST=$tests bash scripts/web-deps.sh "$WEB/deps"

# The assets: built by the machine's own tools.
if [ ! -f "$HOST_BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$HOST_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
# The browser's own copy of them (lighter pictures) where the asset build writes one.
if [ -f tools/WriteWebAssets.cmake ]; then
  cmake --build "$HOST_BUILD" -j"$jobs" --target assets web_assets
  ASSETS=$HOST_BUILD/assets-web
else
  cmake --build "$HOST_BUILD" -j"$jobs" --target assets
  ASSETS=$HOST_BUILD/assets
fi
BOOT_LIST=$HOST_BUILD/assets/boot-list.txt
ICONS=$HOST_BUILD/icons/hicolor

# The game for wasm32 (the compiler cache of env.sh, when set, is used here too).
cmake -S . -B "$WEB/game" -DCMAKE_TOOLCHAIN_FILE="$ROOT/host/web/Toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DFIZZLARK_WEB_DEPS="$WEB/deps/prefix" -DFIZZLARK_TESTS="$([ "$tests" = 1 ] && echo ON || echo OFF)" >/dev/null
targets=(fizzlark_web)
if [ "$tests" = 1 ]; then targets+=(web_engine_tests web_data_tests); fi
cmake --build "$WEB/game" -j"$jobs" --target "${targets[@]}"

# The site: the page, the game, its icons, and the assets in three packages: what the first screen
# needs (boot-list.txt, written by the asset build), fetched before the game starts; the rest, fetched
# while the splash shows; the later stages' files (host/web/later-files.txt), fetched after it.
rm -rf "$SITE" "$WEB/stage"
mkdir -p "$SITE/icons" "$WEB/stage/boot" "$WEB/stage/rest" "$WEB/stage/later"
cp host/web/site/index.html host/web/site/fizzlark-page.js host/web/site/manifest.webmanifest "$SITE/"
cp "$WEB/game/host/web/fizzlark.js" "$WEB/game/host/web/fizzlark.wasm" "$SITE/"
for size in 32 128 256; do
  cp "$ICONS/${size}x${size}/apps/com.quorvane.Fizzlark.png" "$SITE/icons/icon-$size.png"
done
boot=("asset-list.txt")
if [ -f "$BOOT_LIST" ]; then
  mapfile -t -O 1 boot < <(grep -v -e '^#' -e '^[[:space:]]*$' "$BOOT_LIST")
else
  # An asset build without the list: everything before the start.
  mapfile -t boot < <(cd "$ASSETS" && find . -type f -printf '%P\n')
fi
(cd "$ASSETS" && cp -l --parents "${boot[@]}" "$WEB/stage/boot/" 2>/dev/null ||
  cp --parents "${boot[@]}" "$WEB/stage/boot/")
(cd "$ASSETS" && find . -type f -printf '%P\n') | sort >"$WEB/stage/all.txt"
printf '%s\n' "${boot[@]}" | sort >"$WEB/stage/boot.txt"
grep -v -e '^#' -e '^[[:space:]]*$' host/web/later-files.txt | sort >"$WEB/stage/later.txt"
if missing=$(comm -13 "$WEB/stage/all.txt" "$WEB/stage/later.txt") && [ -n "$missing" ]; then
  echo "web.sh: host/web/later-files.txt names files the asset build did not make:" $missing >&2
  exit 1
fi
mapfile -t later <"$WEB/stage/later.txt"
(cd "$ASSETS" && cp -l --parents "${later[@]}" "$WEB/stage/later/" 2>/dev/null ||
  cp --parents "${later[@]}" "$WEB/stage/later/")
sort -m "$WEB/stage/boot.txt" "$WEB/stage/later.txt" >"$WEB/stage/early-or-late.txt"
comm -23 "$WEB/stage/all.txt" "$WEB/stage/early-or-late.txt" >"$WEB/stage/rest.txt"
if [ -s "$WEB/stage/rest.txt" ]; then
  mapfile -t rest <"$WEB/stage/rest.txt"
  (cd "$ASSETS" && cp -l --parents "${rest[@]}" "$WEB/stage/rest/" 2>/dev/null ||
    cp --parents "${rest[@]}" "$WEB/stage/rest/")
fi
package() {
  python3 /usr/share/emscripten/tools/file_packager.py "$SITE/assets-$1.data" --preload "$WEB/stage/$1@/assets" \
    --js-output="$SITE/assets-$1.js" --no-node >/dev/null
}
package boot
package later
later_names=$(sed -e 's/.*/"&"/' "$WEB/stage/later.txt" | paste -sd, -)
json_later="{\"js\": \"assets-later.js\", \"data\": \"assets-later.data\", \"size\": $(stat -c %s "$SITE/assets-later.data"), \"files\": [$later_names]}"
json_rest=null
if [ -s "$WEB/stage/rest.txt" ]; then
  package rest
  json_rest="{\"js\": \"assets-rest.js\", \"data\": \"assets-rest.data\", \"size\": $(stat -c %s "$SITE/assets-rest.data")}"
fi
cat >"$SITE/files.json" <<EOF
{
  "wasm": {"name": "fizzlark.wasm", "size": $(stat -c %s "$SITE/fizzlark.wasm")},
  "boot": {"js": "assets-boot.js", "data": "assets-boot.data", "size": $(stat -c %s "$SITE/assets-boot.data")},
  "rest": $json_rest,
  "later": $json_later
}
EOF
echo "web.sh: the site is in $SITE"

if [ "$serve" = 1 ]; then
  echo "web.sh: serving on http://127.0.0.1:$port/ (Ctrl+C stops)"
  exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$SITE"
fi
