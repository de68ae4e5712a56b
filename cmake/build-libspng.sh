#!/usr/bin/env bash
# Builds libspng with its zlib from Debian's source packages, the versions the native build links:
# - x86_64, i686: cross-built as static mingw libraries for the Windows builds;
# - fuzz: compiled natively with the fuzz build's compiler and flags, so that the fuzzer sees the
#   decoder's coverage and the sanitizers check its reads.
# Both libraries are a handful of C files with no configuration step, so they are compiled
# directly.
#
# usage: cmake/build-libspng.sh x86_64|i686 DEPS_DIR
#        cmake/build-libspng.sh i386 DEPS_DIR   (32-bit Linux, for native32)
#        cmake/build-libspng.sh fuzz DEPS_DIR C_COMPILER "C_FLAGS"
# Installs into DEPS_DIR/libspng-ARCH (include/spng.h, zlib.h, zconf.h; lib/libspng.a, libz.a).
# Does nothing when that is already there (for fuzz: built with the same compiler and flags); safe
# to run from several processes at once.
set -euo pipefail

usage="usage: build-libspng.sh x86_64|i686|i386|fuzz DEPS_DIR [C_COMPILER C_FLAGS]"
arch=${1:?$usage}
deps=${2:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/debian-source.sh"
[[ $arch != fuzz ]] || : "${3:?$usage}"
c_compiler "$arch" "${3:-}" "${4:-}" || { echo "build-libspng: unknown architecture '$arch'" >&2; exit 2; }
# libspng's SSE filter code assumes SSE2, which the 32-bit product does not require of the
# processor: there, and in the native32 build alike, it uses its plain C code.
[[ $arch == i686 || $arch == i386 ]] && cflags+=" -DSPNG_DISABLE_OPT=1"
build_once "$deps" libspng "$arch" "$wanted"

# source_dir PACKAGE DEV_PACKAGE: the unpacked source of the version that built DEV_PACKAGE here.
source_dir() {
    local version upstream
    version=$(dpkg-query -W -f='${source:Version}' "$2" 2>/dev/null || true)
    upstream=${version#*:}
    upstream=${upstream%-*}
    local dir=$deps/src/$1-${upstream:-current}
    [[ -f $dir/debian/control ]] || fetch_source "$1" "$version" "$dir" "$deps/src" >&2
    echo "$dir"
}
zlib_src=$(source_dir zlib zlib1g-dev)
spng_src=$(source_dir libspng libspng-dev)

build=$deps/build-libspng-$arch
rm -rf "$build" "$prefix"
mkdir -p "$build/zlib" "$build/spng" "$prefix/include" "$prefix/lib"
echo "build-libspng: building zlib and libspng for $arch"
# zlib without its gz* file functions, which nothing here uses.
for name in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
    $cc $cflags -c "$zlib_src/$name.c" -o "$build/zlib/$name.o"
done
$ar rcs "$prefix/lib/libz.a" "$build"/zlib/*.o
$cc $cflags -DSPNG_STATIC -I"$zlib_src" -c "$spng_src/spng/spng.c" -o "$build/spng/spng.o"
$ar rcs "$prefix/lib/libspng.a" "$build/spng/spng.o"
cp "$spng_src/spng/spng.h" "$zlib_src/zlib.h" "$zlib_src/zconf.h" "$prefix/include/"
rm -rf "$build"
echo "$wanted" >"$stamp"
echo "build-libspng: libspng for $arch ready in $prefix (${SECONDS} s)"
