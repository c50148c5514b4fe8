#!/usr/bin/env bash
# Builds the C libraries the browser build links (SDL2, SDL2_mixer, libpng, zlib, sqlite3, tinyxml2, and
# GoogleTest for the tests run under node) for wasm32 with Debian's emscripten, from Debian's own source
# packages, into DEPS (default build-web/deps). Each library is rebuilt only when its source version
# changes: DEPS/prefix/stamps/NAME holds the version it was built from.
#
#   scripts/web-deps.sh [DEPS]
#
# Needs emscripten, dpkg-dev and deb-src lines (scripts/web.sh sees to them). Only what the game uses is
# configured: no tests, docs, samples, threads, video back ends but the browser's, or decoders but MP3/WAV.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
DEPS=$(realpath -m "${1:-build-web/deps}")
PREFIX=$DEPS/prefix
SRC=$DEPS/src
jobs=${FIZZLARK_JOBS:-$(nproc)}
mkdir -p "$PREFIX/lib/pkgconfig" "$PREFIX/include" "$PREFIX/stamps" "$SRC"

export EMSDK_PYTHON=${EMSDK_PYTHON:-/usr/bin/python3}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
CFLAGS_WASM=(-O2)

# The source version apt would fetch now: a change rebuilds that library.
source_version() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -V | tail -1
}

# Fetches and unpacks the source package into SRC/NAME-VERSION (once per version); prints the folder.
fetch_source() {
  local pkg=$1 version=$2
  local dir=$SRC/$pkg-$version
  if [ ! -f "$dir/.unpacked" ]; then
    rm -rf "$dir" "$SRC/tmp-$pkg"
    mkdir -p "$SRC/tmp-$pkg"
    (cd "$SRC/tmp-$pkg" && apt-get source -q "$pkg=$version" >/dev/null 2>&1) || {
      echo "web-deps: cannot fetch the source of $pkg $version (are deb-src lines set up?)" >&2
      exit 1
    }
    local unpacked
    unpacked=$(find "$SRC/tmp-$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
    mv "$unpacked" "$dir"
    rm -rf "$SRC/tmp-$pkg"
    touch "$dir/.unpacked"
  fi
  echo "$dir"
}

up_to_date() { [ "$(cat "$PREFIX/stamps/$1" 2>/dev/null)" = "$2" ]; }
mark_built() { echo "$2" >"$PREFIX/stamps/$1"; }

# Compiles C or C++ files into one static archive, a dozen at a time.
archive() {
  local lib=$1 dir=$2
  shift 2
  local objdir=$DEPS/obj/$lib
  rm -rf "$objdir"
  mkdir -p "$objdir"
  local flags=("${CFLAGS_WASM[@]}" "${EXTRA_FLAGS[@]}")
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'f={}; o='"$objdir"'/$(echo "$f" | tr / _).o; cc=emcc; case "$f" in *.cpp) cc=em++;; esac; cd '"$dir"' && $cc '"${flags[*]}"' -c "$f" -o "$o"'
  emar rcs "$PREFIX/lib/lib$lib.a" "$objdir"/*.o
}

pc_file() {
  local name=$1 version=$2 libs=$3
  cat >"$PREFIX/lib/pkgconfig/$name.pc" <<EOF
prefix=$PREFIX
libdir=\${prefix}/lib
includedir=\${prefix}/include
Name: $name
Description: $name for wasm32
Version: $version
Libs: -L\${libdir} $libs
Cflags: -I\${includedir}
EOF
}

build_zlib() {
  local v
  v=$(source_version zlib)
  up_to_date zlib "$v" && return
  echo "web-deps: zlib $v"
  local dir
  dir=$(fetch_source zlib "$v")
  EXTRA_FLAGS=(-DHAVE_UNISTD_H)
  archive z "$dir" adler32.c compress.c crc32.c deflate.c gzclose.c gzlib.c gzread.c gzwrite.c infback.c \
    inffast.c inflate.c inftrees.c trees.c uncompr.c zutil.c
  cp "$dir/zlib.h" "$dir/zconf.h" "$PREFIX/include/"
  pc_file zlib "${v#*:}" -lz
  mark_built zlib "$v"
}

build_png() {
  local v
  v=$(source_version libpng1.6)
  up_to_date png "$v" && return
  echo "web-deps: libpng $v"
  local dir
  dir=$(fetch_source libpng1.6 "$v")
  cp "$dir/scripts/pnglibconf.h.prebuilt" "$dir/pnglibconf.h"
  EXTRA_FLAGS=(-I"$PREFIX/include" -DPNG_ARM_NEON_OPT=0)
  archive png16 "$dir" png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c \
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c
  cp "$dir/png.h" "$dir/pngconf.h" "$dir/pnglibconf.h" "$PREFIX/include/"
  pc_file libpng "${v%%-*}" "-lpng16 -lz"
  mark_built png "$v"
}

build_tinyxml2() {
  local v
  v=$(source_version tinyxml2)
  up_to_date tinyxml2 "$v" && return
  echo "web-deps: tinyxml2 $v"
  local dir
  dir=$(fetch_source tinyxml2 "$v")
  EXTRA_FLAGS=()
  archive tinyxml2 "$dir" tinyxml2.cpp
  cp "$dir/tinyxml2.h" "$PREFIX/include/"
  pc_file tinyxml2 "${v%%+*}" -ltinyxml2
  mark_built tinyxml2 "$v"
}

build_sqlite() {
  local v
  v=$(source_version sqlite3)
  up_to_date sqlite3 "$v" && return
  echo "web-deps: sqlite3 $v"
  local dir
  dir=$(fetch_source sqlite3 "$v")
  # The one-file form of the library is generated from the source tree by its own (host) tools.
  if [ ! -f "$dir/sqlite3.c" ]; then
    (cd "$dir" && ./configure -q --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c >/dev/null)
  fi
  # One thread, no extensions loaded from files, and the classic rollback journal: the browser's file
  # system has no shared memory for a write-ahead log's index.
  EXTRA_FLAGS=(-DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL -DSQLITE_OMIT_DEPRECATED)
  archive sqlite3 "$dir" sqlite3.c
  cp "$dir/sqlite3.h" "$PREFIX/include/"
  pc_file sqlite3 "${v%%-*}" -lsqlite3
  mark_built sqlite3 "$v"
}

build_sdl2() {
  local v
  v=$(source_version libsdl2)
  up_to_date sdl2 "$v" && return
  echo "web-deps: SDL2 $v"
  local dir
  dir=$(fetch_source libsdl2 "$v")
  rm -rf "$DEPS/obj/sdl2"
  emcmake cmake -S "$dir" -B "$DEPS/obj/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL2_DISABLE_SDL2MAIN=ON -DSDL_THREADS=OFF \
    -DSDL_PTHREADS=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_HAPTIC=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF \
    -DSDL_POWER=OFF -DSDL_FILESYSTEM=OFF -DSDL_ATOMIC=ON -DSDL_CPUINFO=ON -DSDL_OPENGL=OFF \
    -DSDL_OPENGLES=ON -DSDL_VULKAN=OFF -DSDL_OFFSCREEN=OFF -DSDL_DISKAUDIO=OFF -DSDL_DUMMYAUDIO=ON \
    -DSDL_DUMMYVIDEO=OFF >/dev/null
  cmake --build "$DEPS/obj/sdl2" -j"$jobs" >/dev/null
  cmake --install "$DEPS/obj/sdl2" >/dev/null
  mark_built sdl2 "$v"
}

build_sdl2_mixer() {
  local v
  v=$(source_version libsdl2-mixer)
  up_to_date sdl2_mixer "$v$(cat "$PREFIX/stamps/sdl2")" && return
  echo "web-deps: SDL2_mixer $v"
  local dir
  dir=$(fetch_source libsdl2-mixer "$v")
  rm -rf "$DEPS/obj/sdl2_mixer"
  # Our music and effects are MP3 (the bundled decoder) and WAV; nothing else is compiled in.
  emcmake cmake -S "$dir" -B "$DEPS/obj/sdl2_mixer" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" \
    -DBUILD_SHARED_LIBS=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON \
    -DSDL2MIXER_INSTALL=ON >/dev/null
  cmake --build "$DEPS/obj/sdl2_mixer" -j"$jobs" >/dev/null
  cmake --install "$DEPS/obj/sdl2_mixer" >/dev/null
  pc_file SDL2_mixer "${v%%+*}" "-lSDL2_mixer"
  sed -i 's|^Cflags: .*|Cflags: -I${includedir}/SDL2|; s|^Requires:.*||' "$PREFIX/lib/pkgconfig/SDL2_mixer.pc"
  echo "Requires: sdl2" >>"$PREFIX/lib/pkgconfig/SDL2_mixer.pc"
  mark_built sdl2_mixer "$v$(cat "$PREFIX/stamps/sdl2")"
}

# GoogleTest comes with Debian's libgtest-dev as sources.
build_gtest() {
  local v
  v=$(dpkg-query -W -f='${Version}' libgtest-dev)
  up_to_date gtest "$v" && return
  echo "web-deps: googletest $v"
  rm -rf "$DEPS/obj/gtest"
  emcmake cmake -S /usr/src/googletest -B "$DEPS/obj/gtest" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    >/dev/null
  cmake --build "$DEPS/obj/gtest" -j"$jobs" >/dev/null
  cmake --install "$DEPS/obj/gtest" >/dev/null
  mark_built gtest "$v"
}

# nlohmann-json is headers only: the Debian package's own copy.
mkdir -p "$PREFIX/include"
rm -rf "$PREFIX/include/nlohmann"
cp -r /usr/include/nlohmann "$PREFIX/include/"
build_zlib
build_png
build_tinyxml2
build_sqlite
build_sdl2
build_sdl2_mixer
if [ "${FIZZLARK_WEB_GTEST:-0}" = 1 ]; then
  build_gtest
fi
echo "web-deps: ready in $PREFIX"
