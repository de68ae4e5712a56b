#!/usr/bin/env bash
# Installs every package the project needs from Debian 12's archive, without questions. When all of
# them are installed already it returns at once without touching apt.
set -euo pipefail

# The project's packages, in one list: add new ones here. Packages are installed without their
# recommendations, so that a machine whose apt installs none builds and tests the same as one whose
# apt installs them all: whatever the build or the tests use is named here, also when another
# package of the list merely recommends it (Wine's fonts: without them Wine substitutes a wider face
# and the options dialog's label widths change; GnuTLS, which Wine's TLS needs for each loader's
# architecture and which Wine only recommends).
WALLVANE_PACKAGES="
    g++ cmake ninja-build nasm python3 dpkg-dev
    g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools
    wine wine64 fonts-wine fonts-liberation
    wine32:i386 libwine:i386
    libgnutls30 libgnutls30:i386 openssl curl
    xvfb xauth x11-utils xdotool imagemagick
    libjpeg62-turbo-dev libjpeg-turbo-progs
    g++-multilib qemu-user-static
    libspng-dev zlib1g-dev libpng-dev netpbm
    libexpat1-dev nlohmann-json3-dev
    googletest libgtest-dev libbenchmark-dev
    clang llvm libclang-rt-14-dev clang-format
    wixl msitools
"

# One dpkg-query for all: it names the installed ones (a foreign architecture's as NAME:ARCH, as
# the list names them); everything else is missing.
installed=" $(dpkg-query -W -f='${db:Status-Abbrev} ${binary:Package}\n' $WALLVANE_PACKAGES 2>/dev/null |
    awk '$1 == "ii" { printf "%s ", $2 }' || true) "
missing=()
for package in $WALLVANE_PACKAGES; do
    [[ $installed == *" $package "* || $installed == *" $package:$(dpkg --print-architecture) "* ]] ||
        missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# As root apt-get runs directly; otherwise through sudo, keeping DEBIAN_FRONTEND.
as_root=()
[[ $(id -u) -eq 0 ]] || as_root=(sudo -E)
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: installing ${missing[*]}"
# The 32-bit Wine (wine32:i386, which runs the i686 product) comes from the i386 architecture,
# which apt knows only once it is added; the update below then fetches its lists.
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends -o Dpkg::Use-Pty=0 "${missing[@]}" </dev/null
