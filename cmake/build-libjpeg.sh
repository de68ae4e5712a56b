#!/usr/bin/env bash
# Builds libjpeg from Debian's libjpeg-turbo source, the same version the native build links, so
# that every build reports the same message codes:
# - x86_64, i686: cross-built as a static mingw library for the Windows builds;
# - i386: built as a static 32-bit Linux library (gcc -m32) for the native32 build;
# - fuzz: compiled natively with the fuzz build's compiler and flags and without the assembly SIMD
#   code, so that the fuzzer sees the library's coverage and the sanitizers check its reads.
#
# usage: cmake/build-libjpeg.sh x86_64|i686|i386 DEPS_DIR
#        cmake/build-libjpeg.sh fuzz DEPS_DIR C_COMPILER "C_FLAGS"
# Installs into DEPS_DIR/libjpeg-ARCH (include/, lib/libjpeg.a). Does nothing when that is already
# there (for fuzz: built with the same compiler and flags); safe to run from several processes at
# once.
set -euo pipefail

usage="usage: build-libjpeg.sh x86_64|i686|i386|fuzz DEPS_DIR [C_COMPILER C_FLAGS]"
arch=${1:?$usage}
deps=${2:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
if [[ $arch == fuzz ]]; then
    cc=${3:?$usage}
    wanted="$cc ${4:-}"
else
    # The same toolchain file as the configuration that links it.
    toolchain=$here/mingw-$arch.cmake
    [[ $arch == i386 ]] && toolchain=$here/linux-$arch.cmake
    [[ -f $toolchain ]] || { echo "build-libjpeg: unknown architecture '$arch'" >&2; exit 2; }
    wanted=done
fi

source "$here/debian-source.sh"
build_once "$deps" libjpeg "$arch" "$wanted"

# The source version that built the native libjpeg62-turbo-dev, e.g. 1:2.1.5-2.
version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev 2>/dev/null || true)
upstream=${version#*:}
upstream=${upstream%-*}
srcdir=$deps/src/libjpeg-turbo-${upstream:-current}

[[ -f $srcdir/CMakeLists.txt ]] || fetch_source libjpeg-turbo "$version" "$srcdir" "$deps/src"

build=$deps/build-libjpeg-$arch
rm -rf "$build" "$prefix"
echo "build-libjpeg: building libjpeg for $arch"
common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF -Wno-dev)
if [[ $arch == fuzz ]]; then
    cmake -S "$srcdir" -B "$build" "${common[@]}" -DCMAKE_C_COMPILER="$cc" \
        -DCMAKE_C_FLAGS="${4:-}" -DCMAKE_EXE_LINKER_FLAGS="${4:-}" -DWITH_SIMD=OFF >/dev/null
    # Only the library: its programs are not needed here.
    cmake --build "$build" --target jpeg-static >/dev/null
    mkdir -p "$prefix/include" "$prefix/lib"
    cp "$srcdir/jpeglib.h" "$srcdir/jerror.h" "$srcdir/jmorecfg.h" "$build/jconfig.h" "$prefix/include/"
    cp "$build/libjpeg.a" "$prefix/lib/"
else
    cmake -S "$srcdir" -B "$build" "${common[@]}" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DWITH_SIMD=ON -DREQUIRE_SIMD=ON >/dev/null
    cmake --build "$build" --target install >/dev/null
fi
rm -rf "$build"
echo "$wanted" >"$stamp"
echo "build-libjpeg: libjpeg for $arch ready in $prefix (${SECONDS} s)"
