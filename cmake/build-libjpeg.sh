#!/usr/bin/env bash
# Cross-builds libjpeg (Debian's libjpeg-turbo source, the same version the native build links, so
# both sides report the same message codes) as a static mingw library.
#
# usage: cmake/build-libjpeg.sh ARCH DEPS_DIR      ARCH is x86_64 or i686
# Installs into DEPS_DIR/libjpeg-ARCH (include/, lib/libjpeg.a). Does nothing when that is already
# there; safe to run from several processes at once.
set -euo pipefail

arch=${1:?usage: build-libjpeg.sh x86_64|i686 DEPS_DIR}
deps=${2:?usage: build-libjpeg.sh x86_64|i686 DEPS_DIR}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
toolchain=$here/mingw-$arch.cmake
[[ -f $toolchain ]] || { echo "build-libjpeg: unknown architecture '$arch'" >&2; exit 2; }

prefix=$deps/libjpeg-$arch
stamp=$prefix/.complete
[[ -f $stamp ]] && exit 0

SUDO=
[[ $(id -u) -eq 0 ]] || SUDO=sudo

mkdir -p "$deps/src"
exec 9>"$deps/.libjpeg.lock"
flock 9
[[ -f $stamp ]] && exit 0

# The source version that built the native libjpeg62-turbo-dev, e.g. 1:2.1.5-2.
version=$(dpkg-query -W -f='${source:Version}' libjpeg62-turbo-dev 2>/dev/null || true)
upstream=${version#*:}
upstream=${upstream%-*}
srcdir=$deps/src/libjpeg-turbo-${upstream:-current}

enable_deb_src() {
    # Source packages are off by default on Debian 12; add deb-src next to every deb entry.
    local f=/etc/apt/sources.list.d/debian.sources
    if [[ -f $f ]] && grep -q '^Types: deb$' "$f"; then
        $SUDO sed -i 's/^Types: deb$/Types: deb deb-src/' "$f"
    fi
    if [[ -f /etc/apt/sources.list ]] && grep -q '^deb ' /etc/apt/sources.list &&
        ! grep -q '^deb-src ' /etc/apt/sources.list; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee -a /etc/apt/sources.list >/dev/null
    fi
    $SUDO apt-get update -qq
}

fetch_source() {
    local spec=libjpeg-turbo${version:+=$version}
    local dl=$deps/src/download
    rm -rf "$dl" && mkdir -p "$dl"
    echo "build-libjpeg: fetching source package $spec"
    if ! (cd "$dl" && apt-get source -qq --download-only "$spec" >/dev/null 2>&1); then
        enable_deb_src
        (cd "$dl" && apt-get source -qq --download-only "$spec" >/dev/null)
    fi
    rm -rf "$srcdir"
    # dpkg-source unpacks the original tarball and applies Debian's patches.
    dpkg-source --no-check -x "$dl"/libjpeg-turbo_*.dsc "$srcdir" >/dev/null
    rm -rf "$dl"
}

[[ -f $srcdir/CMakeLists.txt ]] || fetch_source

build=$deps/build-libjpeg-$arch
rm -rf "$build" "$prefix"
echo "build-libjpeg: building libjpeg for $arch"
cmake -S "$srcdir" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON \
    -DREQUIRE_SIMD=ON -Wno-dev >/dev/null
cmake --build "$build" --target install >/dev/null
rm -rf "$build"
touch "$stamp"
echo "build-libjpeg: libjpeg for $arch ready in $prefix (${SECONDS} s)"
