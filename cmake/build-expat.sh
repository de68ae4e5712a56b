#!/usr/bin/env bash
# Builds expat, the XML parser of the picture feeds, from Debian's source package, the version the
# native build links (libexpat1-dev):
# - x86_64, i686: static mingw libraries for the Windows builds;
# - i386: a static 32-bit Linux library (gcc -m32) for the native32 build;
# - fuzz: compiled natively with the fuzz build's compiler and flags, so that the fuzzer sees the
#   parser's coverage and the sanitizers check its reads.
# The library is three C files and a configuration header, so they are compiled directly, with the
# configuration Debian's own build has (namespaces, DTD parsing with its amplification limits).
#
# usage: cmake/build-expat.sh x86_64|i686|i386 DEPS_DIR
#        cmake/build-expat.sh fuzz DEPS_DIR C_COMPILER "C_FLAGS"
# Installs into DEPS_DIR/expat-ARCH (include/expat.h, expat_external.h; lib/libexpat.a). Does
# nothing when that is already there (for fuzz: built with the same compiler and flags); safe to
# run from several processes at once.
set -euo pipefail

usage="usage: build-expat.sh x86_64|i686|i386|fuzz DEPS_DIR [C_COMPILER C_FLAGS]"
arch=${1:?$usage}
deps=${2:?$usage}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/debian-source.sh"
[[ $arch != fuzz ]] || : "${3:?$usage}"
c_compiler "$arch" "${3:-}" "${4:-}" || { echo "build-expat: unknown architecture '$arch'" >&2; exit 2; }
# The source of entropy for the parser's hash salt: the system's own, getrandom on Linux and
# rand_s on Windows (which expat uses there by itself).
entropy=-DHAVE_GETRANDOM
if [[ $arch == x86_64 || $arch == i686 ]]; then
    cflags+=" -DXML_STATIC"
    entropy=
fi
build_once "$deps" expat "$arch" "$wanted"

version=$(dpkg-query -W -f='${source:Version}' libexpat1-dev 2>/dev/null || true)
upstream=${version#*:}
upstream=${upstream%-*}
srcdir=$deps/src/expat-${upstream:-current}
[[ -f $srcdir/debian/control ]] || fetch_source expat "$version" "$srcdir" "$deps/src" >&2
lib=$srcdir/lib
[[ -f $lib/xmlparse.c ]] || lib=$srcdir/expat/lib

build=$deps/build-expat-$arch
rm -rf "$build" "$prefix"
mkdir -p "$build" "$prefix/include" "$prefix/lib"
echo "build-expat: building expat for $arch"
cat >"$build/expat_config.h" <<'CONFIG'
#define BYTEORDER 1234
#define HAVE_MEMMOVE 1
#define XML_NS 1
#define XML_DTD 1
#define XML_CONTEXT_BYTES 1024
CONFIG
for name in xmlparse xmlrole xmltok; do
    $cc $cflags $entropy -DHAVE_EXPAT_CONFIG_H -I"$build" -I"$lib" -c "$lib/$name.c" \
        -o "$build/$name.o"
done
$ar rcs "$prefix/lib/libexpat.a" "$build"/*.o
cp "$lib/expat.h" "$lib/expat_external.h" "$prefix/include/"
rm -rf "$build"
echo "$wanted" >"$stamp"
echo "build-expat: expat for $arch ready in $prefix (${SECONDS} s)"
