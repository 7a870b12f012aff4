#!/usr/bin/env bash
# Builds the libraries the web program links (SDL2, SDL2_ttf, FreeType, Box2D, SQLite)
# with emcc from Debian's own source packages, into a prefix cached outside the build
# folder and keyed by the package versions, emcc's version and this script.
#   scripts/web/deps.sh        prints the prefix (builds it first when it is not cached)
# Packages: emscripten, chromium, dpkg-dev (apt-get source). A deb-src entry is derived
# from the machine's own apt sources when none is there.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"

need=()
for p in emscripten chromium dpkg-dev; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "Installing: ${need[*]}" >&2
  $SUDO apt-get update >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y "${need[@]}" >&2
fi
# Debian's emcc runs on Debian's node and its modules.
command -v npm >/dev/null || { echo "web: npm is needed for the browser test (puppeteer-core)" >&2; }
export NODE_PATH=/usr/share/nodejs
export EM_NODE_JS=/usr/bin/node

# A deb-src entry derived from the existing sources (same mirrors, suites, components).
if ! apt-cache showsrc box2d 2>/dev/null | grep -q "^Version:"; then
  src=/etc/apt/sources.list.d/vantorel-deb-src.sources
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | $SUDO tee "$src" >/dev/null
  elif [ -f /etc/apt/sources.list ]; then
    grep -E '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' | $SUDO tee /etc/apt/sources.list.d/vantorel-deb-src.list >/dev/null
  fi
  $SUDO apt-get update >&2
fi

SRC_PKGS=(libsdl2 libsdl2-ttf freetype box2d sqlite3)
BIN_OF=(libsdl2-dev libsdl2-ttf-dev libfreetype-dev libbox2d-dev libsqlite3-dev)
versions=""
for i in "${!SRC_PKGS[@]}"; do
  v=$(apt-cache showsrc "${SRC_PKGS[$i]}" 2>/dev/null | awk '/^Version:/{print $2; exit}' || true)
  [ -n "$v" ] || v=$(apt-cache policy "${BIN_OF[$i]}" | awk '/Candidate:/{print $2}')
  versions+="${SRC_PKGS[$i]}=$v "
done
key=$( { echo "$versions"; emcc --version | head -1; cat "$0"; } | sha256sum | cut -c1-16)
cache="${VT_WEB_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vantorel/web-deps}"
prefix="$cache/$key"
if [ -f "$prefix/.done" ]; then echo "$prefix"; exit 0; fi

work="$cache/src-$key"
rm -rf "$work" "$prefix"; mkdir -p "$work" "$prefix"
cd "$work"
for p in "${SRC_PKGS[@]}"; do
  apt-get source --download-only "$p" >&2
done
for dsc in *.dsc; do dpkg-source --no-check -x "$dsc" >&2; done
jobs=$(nproc 2>/dev/null || echo 2)
dir_of() { find "$work" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }
flags="-O2"
cm() {  # cm SOURCE_DIR ARGS... : a static CMake build installed into the prefix
  local s="$1"; shift
  emcmake cmake -S "$s" -B "$s/_web" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" "$@" >&2
  cmake --build "$s/_web" -j "$jobs" >&2
  cmake --install "$s/_web" >&2
}

( cm "$(dir_of box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF ) &
b2=$!
( cm "$(dir_of freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
     -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON ) &
ft=$!
( s="$(dir_of sqlite3)"; mkdir -p "$s/_gen" && cd "$s/_gen" &&
  # The amalgamation is generated with the machine's own compiler (its tools run here).
  ../configure --disable-tcl --disable-readline >&2 && make -j "$jobs" sqlite3.c >&2 &&
  emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c sqlite3.c -o sqlite3.o >&2 &&
  emar rcs libsqlite3.a sqlite3.o && mkdir -p "$prefix/lib" "$prefix/include" &&
  cp libsqlite3.a "$prefix/lib/" && cp sqlite3.h "$prefix/include/" ) &
sq=$!
cm "$(dir_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
wait $b2; wait $ft; wait $sq
cm "$(dir_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF \
   -DBUILD_SHARED_LIBS=OFF -DSDL2TTF_INSTALL=ON \
   -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2" \
   -DSDL2_DIR="$prefix/lib/cmake/SDL2"
echo "$versions" > "$prefix/.done"
rm -rf "$work"
echo "$prefix"
