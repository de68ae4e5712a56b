#!/usr/bin/env bash
# Makes what a Windows user downloads: builds the product (the win32 preset, which packages its
# Wallvane.exe) and copies the Windows Installer package and the portable zip to build/dist/:
#   build/dist/Wallvane-<version>-x86.msi
#   build/dist/Wallvane-<version>-x86-portable.zip
# The version is the one of the project() line in CMakeLists.txt. Prints the two paths.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$WALLVANE_ROOT"

bash scripts/install-deps.sh
wallvane_build_preset win32

version=$(sed -n 's/^project(Wallvane VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
[[ -n $version ]] || { echo "package: no version in CMakeLists.txt" >&2; exit 1; }
mkdir -p build/dist
for name in "Wallvane-$version-x86.msi" "Wallvane-$version-x86-portable.zip"; do
    cp "build/win32/$name" build/dist/
    echo "$WALLVANE_ROOT/build/dist/$name"
done
