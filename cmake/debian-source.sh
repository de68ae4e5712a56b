# Fetching and unpacking Debian source packages, for the scripts that build third-party libraries
# from them. Sourced, not run.

# c_compiler ARCH [C_COMPILER C_FLAGS]: sets cc, ar and cflags for compiling a library's C files
# directly, and wanted, what its build's mark holds:
# - x86_64, i686: the mingw-w64 cross compilers, static libraries for the Windows builds;
# - i386: the host's gcc in 32-bit mode, for the native32 build;
# - fuzz: the fuzz build's compiler and flags (the mark names them, so a change rebuilds).
# Returns non-zero for an unknown ARCH.
c_compiler() {
    case $1 in
        fuzz)
            cc=${2:?c_compiler fuzz needs the compiler}
            ar=ar
            cflags="-O1 ${3:-}"
            wanted="$cc ${3:-}"
            ;;
        x86_64 | i686)
            cc=$1-w64-mingw32-gcc-posix
            ar=$1-w64-mingw32-gcc-ar-posix
            cflags=-O2
            wanted=done
            ;;
        i386)
            cc="gcc -m32"
            ar=ar
            cflags=-O2
            wanted=done
            ;;
        *) return 1 ;;
    esac
}

# build_once DEPS LIBRARY ARCH WANTED: the library's folder DEPS/LIBRARY-ARCH becomes $prefix, its
# mark $stamp (which the caller writes WANTED into once the build is complete). Ends the calling
# script at once when the folder already holds a build as WANTED. Otherwise waits for any other
# process building LIBRARY in DEPS, checks again, and returns holding that lock until the script
# ends. Sets SUDO ("" as root, else "sudo") for the commands that need it.
build_once() {
    local deps=$1 library=$2 arch=$3
    wanted=$4
    prefix=$deps/$library-$arch
    stamp=$prefix/.complete
    up_to_date && exit 0
    SUDO=
    [[ $(id -u) -eq 0 ]] || SUDO=sudo
    mkdir -p "$deps/src"
    exec 9>"$deps/.$library.lock"
    flock 9
    up_to_date && exit 0
    return 0
}
up_to_date() { [[ -f $stamp && $(cat "$stamp") == "$wanted" ]]; }

# Source packages are off by default on Debian 12: adds deb-src next to every deb entry.
enable_deb_src() {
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

# fetch_source PACKAGE VERSION DEST WORKDIR: unpacks source package PACKAGE (at VERSION, or the
# newest one apt offers when VERSION is empty or cannot be had) into DEST, Debian's patches
# applied. WORKDIR holds the download meanwhile.
fetch_source() {
    local package=$1 version=$2 dest=$3 dl=$4/download
    rm -rf "$dl" && mkdir -p "$dl"
    echo "fetching source package $package${version:+ $version}"
    local spec
    for spec in ${version:+$package=$version} "$package" retry-after-deb-src; do
        if [[ $spec == retry-after-deb-src ]]; then
            enable_deb_src
            spec=$package
        fi
        (cd "$dl" && apt-get source -qq --download-only "$spec" >/dev/null 2>&1) && break
        rm -f "$dl"/*
    done
    ls "$dl"/*.dsc >/dev/null 2>&1 || { echo "cannot fetch source package $package" >&2; return 1; }
    rm -rf "$dest"
    dpkg-source --no-check -x "$dl"/*.dsc "$dest" >/dev/null
    rm -rf "$dl"
}
