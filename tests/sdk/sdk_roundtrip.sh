#!/usr/bin/env bash
# sdk_roundtrip.sh BUILD_DIR EXAMPLE_DIR
set -euo pipefail
build=$1 example=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for f in include/loom/loom.h lib/libloomrt.so lib/pkgconfig/loom.pc lib/cmake/Loom/LoomConfig.cmake bin/loom \
         share/man/man1/loom.1; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done

ls "$prefix/lib/loom" | grep -q '^loomtest' && { echo "a test module was installed"; exit 1; }
# Nothing installed looks for libraries in the build tree.
for f in "$prefix"/bin/loom "$prefix"/lib/*.so "$prefix"/lib/loom/*.so; do
  if readelf -d "$f" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    echo "$f has a run path into the build tree"; exit 1
  fi
done

# With pkg-config: one compiler line.
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig
[ "$(pkg-config --variable=moduledir loom)" -ef "$prefix/lib/loom" ] || { echo "moduledir is wrong"; exit 1; }
mkdir -p "$work/pc"
c++ -std=c++20 -shared -fPIC -fvisibility=hidden "$example/extgain.cpp" $(pkg-config --cflags --libs loom) \
    -o "$work/pc/extgain~.so"

# With the CMake package.
cmake -S "$example" -B "$work/cmake-build" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_INSTALL_PREFIX="$work/cm" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
cmake --install "$work/cmake-build" >/dev/null

cat > "$work/gain.loom" <<'SCRIPT'
new g extgain~ 0.5
feed g 0 1 2
probe g 0
dsp 4 44100
tick
send g float 3
tick
SCRIPT
expected=$'g[0]~: 0.5 1 1 1\ng[0]~: 6 6 6 6'
for modules in "$work/pc" "$work/cm"; do
  got=$("$prefix/bin/loom" run --modules "$modules" "$work/gain.loom")
  [ "$got" = "$expected" ] || { printf 'from %s:\n%s\nexpected:\n%s\n' "$modules" "$got" "$expected"; exit 1; }
done
echo "sdk round trip passed"
