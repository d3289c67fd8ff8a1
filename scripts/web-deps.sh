#!/usr/bin/env bash
# Fetches the WebAssembly build's libraries as Debian source packages, checks
# them against the versions and .dsc digests below, and builds them with
# emscripten into a cache: SDL2, Bullet (double precision), SQLite (its
# amalgamation) and Dear ImGui, every object with -pthread. The header-only
# libraries (nlohmann-json, fmt, CLI11, stb, tinygltf) come from the Debian
# -dev packages in /usr/include and are linked into the cache's include
# folder one by one, so /usr/include itself never shadows emscripten's libc;
# stb's and tinygltf's implementations are compiled from those headers.
#
#   scripts/web-deps.sh [cache-dir]
#
# The cache defaults to $BUSWAY_WEB_DEPS, else build/web-deps. A rerun with
# a complete cache does nothing. apt-get runs with a source list, package
# lists and cache of its own inside the cache: the machine's apt setup is
# left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
cache=${1:-${BUSWAY_WEB_DEPS:-$root/build/web-deps}}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
jobs=${BUSWAY_JOBS:-6}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# name version sha256-of-its-.dsc (the .dsc lists the digests of its tarballs,
# which dpkg-source checks when it unpacks them).
packages=(
  "libsdl2 2.26.5+dfsg-1 95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136"
  "bullet 3.24+dfsg-2 ce142e57647b58d72a976d5dd1612da8e305fe7374a356db474c21af271498c3"
  "sqlite3 3.40.1-2+deb12u2 ee3459ae9d00939741c7708fc1b8ce1bde12d8c3fb1dfa005bbbc8651d884e23"
  "imgui 1.86+ds-1 a8023a69501688316566ecd615fe98ecc53b11d305205a6636593f7066bdb7c3"
)
# What the cache is built from (the packages and flags), and what a complete
# cache holds: the libraries below, each marked once built.
inputs=$(printf '%s\n' "${packages[@]}" "flags -pthread -O2 prefix-map double")
libraries="sqlite3 bullet sdl2 stb tinygltf imgui"
stamp=$prefix/.complete
[ -f "$stamp" ] && [ "$(cat "$stamp")" = "$inputs"$'\n'"$libraries" ] && exit 0
if [ -f "$prefix/.inputs" ] && [ "$(cat "$prefix/.inputs")" != "$inputs" ]; then
  # Built from other versions or flags: built again from the start.
  rm -rf "$prefix" "$cache/build"
fi
rm -f "$stamp"
mkdir -p "$prefix"
echo "$inputs" >"$prefix/.inputs"
# Each library marks itself built (.built-NAME) once all of its files are in
# place, so an interrupted run picks up where it stopped.
built() { [ -f "$prefix/.built-$1" ]; }
mark_built() { touch "$prefix/.built-$1"; }

for tool in emcc emcmake emar apt-get dpkg-source; do
  command -v "$tool" >/dev/null || { echo "web-deps: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

log() { echo "web-deps: $*"; }
# logged NAME COMMAND...: runs the command with its output in $build/NAME.log,
# which is shown when it fails.
logged() {
  local name=$1
  shift
  if ! "$@" >>"$build/$name.log" 2>&1; then
    echo "web-deps: $* failed; the end of $build/$name.log:" >&2
    tail -30 "$build/$name.log" >&2
    exit 1
  fi
}
t0=$(date +%s)

# --- fetch and check ------------------------------------------------------
apt_dir=$cache/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
# The archive the machine installs from; BUSWAY_DEBIAN_MIRROR and
# BUSWAY_DEBIAN_SECURITY_MIRROR name another (a snapshot of it, say).
mirror=${BUSWAY_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${BUSWAY_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
options="signed-by=$keyring"
# A snapshot's release files are past their validity date by design.
[ -z "${BUSWAY_DEBIAN_MIRROR:-}${BUSWAY_DEBIAN_SECURITY_MIRROR:-}" ] || options+=" check-valid-until=no"
{
  for suite in bookworm bookworm-updates; do
    echo "deb-src [$options] $mirror $suite main"
  done
  echo "deb-src [$options] $security bookworm-security main"
} >"$apt_dir/sources.list"
apt_opts=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
src=$cache/src
mkdir -p "$src"
need_fetch=()
for entry in "${packages[@]}"; do
  read -r name version digest <<<"$entry"
  dsc=$src/${name}_${version#*:}.dsc
  if [ ! -f "$dsc" ] || ! echo "$digest  $dsc" | sha256sum --quiet -c - 2>/dev/null; then
    need_fetch+=("$name=$version")
  fi
done
if [ ${#need_fetch[@]} -gt 0 ]; then
  log "fetching ${need_fetch[*]}"
  apt-get -qq "${apt_opts[@]}" update
  if ! (cd "$src" && apt-get -qq "${apt_opts[@]}" --only-source source "${need_fetch[@]}" >/dev/null); then
    echo "web-deps: could not fetch ${need_fetch[*]} from $mirror; if the archive no longer has these versions, point BUSWAY_DEBIAN_MIRROR at a snapshot that does" >&2
    exit 1
  fi
fi
for entry in "${packages[@]}"; do
  read -r name version digest <<<"$entry"
  dsc=$src/${name}_${version#*:}.dsc
  if ! echo "$digest  $dsc" | sha256sum --quiet -c - 2>/dev/null; then
    echo "web-deps: $dsc is not the expected $name $version (sha256 $digest)" >&2
    exit 1
  fi
done
# Unpacked source folders, named by the upstream version.
dir_of() { local d; d=$(find "$src" -maxdepth 1 -type d -name "$1-*" | sort | tail -1); [ -n "$d" ] || { echo "web-deps: no unpacked $1 in $src" >&2; exit 1; }; echo "$d"; }

mkdir -p "$prefix/include" "$prefix/lib/pkgconfig"
build=$cache/build
mkdir -p "$build"
# The cache's own path is left out of what is built (assertions name their
# files), so every cache holds the same bytes.
flags="-pthread -O2 -ffile-prefix-map=$cache=/web-deps"

# --- SDL2, whose configure step is the longest: it runs beside the others ----
build_sdl2() {
  local t
  t=$(date +%s)
  s=$(dir_of libsdl2)
  emcmake cmake -S "$s" -B "$build/sdl2" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=ON >/dev/null
  cmake --build "$build/sdl2" -j "$jobs" >/dev/null
  cmake --install "$build/sdl2" >/dev/null
  # The library's own name, whatever suffix the build gave it.
  [ -f "$prefix/lib/libSDL2.a" ] || cp "$(find "$prefix/lib" -name 'libSDL2*.a' ! -name '*main*' | head -1)" "$prefix/lib/libSDL2.a"
  log "SDL2 built in $(( $(date +%s) - t )) s"
  mark_built sdl2
}
sdl_pid=
if ! built sdl2; then
  log "SDL2 (log: $build/sdl2.log)"
  build_sdl2 >"$build/sdl2.log" 2>&1 &
  sdl_pid=$!
fi

# --- SQLite: the amalgamation from the source package ------------------------
if ! built sqlite3; then
  log "SQLite"
  t=$(date +%s)
  s=$(dir_of sqlite3)
  rm -rf "$build/sqlite3" && mkdir -p "$build/sqlite3"
  (cd "$build/sqlite3" && logged sqlite3 "$s/configure" --disable-tcl && logged sqlite3 make -s sqlite3.c sqlite3.h)
  emcc $flags -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=1 -c "$build/sqlite3/sqlite3.c" -o "$build/sqlite3/sqlite3.o"
  cp "$build/sqlite3/sqlite3.h" "$build/sqlite3/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$build/sqlite3/sqlite3.h" "$prefix/include/"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3/sqlite3.o"
  log "SQLite built in $(( $(date +%s) - t )) s"
  mark_built sqlite3
fi

# --- Bullet, double precision ------------------------------------------------
# Debian's packaging names the double-precision libraries with a -float64 suffix.
if ! built bullet; then
  log "Bullet"
  t=$(date +%s)
  s=$(dir_of bullet)
  logged bullet emcmake cmake -S "$s" -B "$build/bullet" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DUSE_DOUBLE_PRECISION=ON -DBUILD_SHARED_LIBS=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON
  logged bullet cmake --build "$build/bullet" -j "$jobs" --target LinearMath-float64 BulletCollision-float64 BulletDynamics-float64
  for lib in LinearMath-float64 BulletCollision-float64 BulletDynamics-float64; do
    cp "$(find "$build/bullet" -name "lib$lib.a" | head -1)" "$prefix/lib/"
  done
  mkdir -p "$prefix/include/bullet"
  (cd "$s/src" && find . -name '*.h' -exec install -D -m 644 {} "$prefix/include/bullet/{}" \;)
  cat >"$prefix/lib/pkgconfig/bullet-float64.pc" <<EOF
prefix=$prefix
Name: bullet-float64
Description: Bullet physics, double precision, for WebAssembly
Version: 3.24
Libs: -L\${prefix}/lib -lBulletDynamics-float64 -lBulletCollision-float64 -lLinearMath-float64
Cflags: -I\${prefix}/include/bullet -DBT_USE_DOUBLE_PRECISION
EOF
  log "Bullet built in $(( $(date +%s) - t )) s"
  mark_built bullet
fi

# --- header-only libraries from the Debian -dev packages ------------------------
for h in nlohmann fmt CLI stb tiny_gltf.h; do
  [ -e "/usr/include/$h" ] || { echo "web-deps: /usr/include/$h is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
  ln -sfn "/usr/include/$h" "$prefix/include/$h"
done

# stb's implementations, as Debian's libstb builds them.
if ! built stb; then
  log "stb"
  mkdir -p "$build/stb"
  cat >"$build/stb/stb.c" <<'EOF'
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>
EOF
  emcc $flags -I"$prefix/include" -c "$build/stb/stb.c" -o "$build/stb/stb.o"
  emar rcs "$prefix/lib/libstb.a" "$build/stb/stb.o"
  cat >"$prefix/lib/pkgconfig/stb.pc" <<EOF
prefix=$prefix
Name: stb
Description: single-file image libraries, for WebAssembly
Version: 0.0
Libs: -L\${prefix}/lib -lstb
Cflags: -I\${prefix}/include/stb
EOF
  mark_built stb
fi

# tinygltf's implementation, which Debian ships as a library of its own; its
# images are read with stb's.
if ! built tinygltf; then
  log "tinygltf"
  mkdir -p "$build/tinygltf"
  printf '#define TINYGLTF_IMPLEMENTATION\n#include <tiny_gltf.h>\n' >"$build/tinygltf/tinygltf.cpp"
  em++ $flags -std=c++17 -I"$prefix/include" -I"$prefix/include/stb" -c "$build/tinygltf/tinygltf.cpp" -o "$build/tinygltf/tinygltf.o"
  emar rcs "$prefix/lib/libtinygltf.a" "$build/tinygltf/tinygltf.o"
  mark_built tinygltf
fi

# ImGui's SDL back end needs SDL's headers.
if [ -n "$sdl_pid" ]; then
  if ! wait "$sdl_pid"; then
    echo "web-deps: building SDL2 failed; the end of its log:" >&2
    tail -40 "$build/sdl2.log" >&2
    exit 1
  fi
  grep '^web-deps:' "$build/sdl2.log" || true
fi

# --- Dear ImGui: the core, the SDL2 and OpenGL 3 (ES 3 on the web) back ends ----
if ! built imgui; then
  log "ImGui"
  t=$(date +%s)
  s=$(dir_of imgui)
  mkdir -p "$build/imgui" "$prefix/include/imgui/backends"
  objs=()
  for f in imgui.cpp imgui_draw.cpp imgui_tables.cpp imgui_widgets.cpp imgui_demo.cpp \
           backends/imgui_impl_sdl.cpp backends/imgui_impl_opengl3.cpp; do
    o=$build/imgui/$(basename "${f%.cpp}").o
    em++ $flags -I"$s" -I"$prefix/include" -I"$prefix/include/SDL2" \
      -DIMGUI_DISABLE_STB_RECT_PACK_IMPLEMENTATION '-DIMGUI_STB_RECT_PACK_FILENAME=<stb/stb_rect_pack.h>' \
      -DIMGUI_DISABLE_STB_TRUETYPE_IMPLEMENTATION '-DIMGUI_STB_TRUETYPE_FILENAME=<stb/stb_truetype.h>' \
      -c "$s/$f" -o "$o" &
    objs+=("$o")
  done
  wait
  emar rcs "$prefix/lib/libimgui.a" "${objs[@]}"
  install -m 644 "$s"/*.h "$prefix/include/imgui/"
  install -m 644 "$s"/backends/*.h "$prefix/include/imgui/backends/"
  cat >"$prefix/lib/pkgconfig/imgui.pc" <<EOF
prefix=$prefix
Name: imgui
Description: Dear ImGui with its SDL2 and OpenGL ES 3 back ends, for WebAssembly
Version: 1.86
Requires: stb
Libs: -L\${prefix}/lib -limgui
Cflags: -I\${prefix}/include/imgui
EOF
  log "ImGui built in $(( $(date +%s) - t )) s"
  mark_built imgui
fi

for lib in $libraries; do
  built "$lib" || { echo "web-deps: $lib was not built" >&2; exit 1; }
done
echo "$inputs"$'\n'"$libraries" >"$stamp"
log "built in $(( $(date +%s) - t0 )) s into $prefix"
