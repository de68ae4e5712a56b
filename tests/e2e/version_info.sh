#!/usr/bin/env bash
# The version information of Wallvane.exe as Windows reads it (GetFileVersionInfo, as Explorer's
# Details tab does): the build's version, the company and the product's names.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
version=${WALLVANE_VERSION:?the version of the build, set by ctest}
reader=$WALLVANE_BUILD/e2e/file_version.exe
[[ -f $reader ]] || wv_fail "no $reader (build a Windows preset)"
trap wv_cleanup EXIT

info=$(wv_wine 60 "$reader" "$(wv_wine 30 winepath -w "$WALLVANE_EXE" | tr -d '\r')" | tr -d '\r') ||
    wv_fail "no version information in $WALLVANE_EXE"
echo "$info" >"$WALLVANE_ARTEFACTS/$WV_TEST-info.txt"
expected="FixedFileVersion=$version.0
FixedProductVersion=$version.0
CompanyName=Kestrow
FileDescription=Wallvane wallpaper changer
FileVersion=$version
LegalCopyright=Copyright (C) Kestrow
OriginalFilename=Wallvane.exe
ProductName=Wallvane
ProductVersion=$version"
if [[ $info != "$expected" ]]; then
    diff <(echo "$expected") <(echo "$info") >&2
    wv_fail "the version information differs from the build's (above: - expected, + read)"
fi
wv_ok "the version information reads $version, Kestrow, Wallvane"
# The manifest names the version too; it is kept by hand and must follow.
manifest=$(sed -n 's/.*name="Kestrow.Wallvane" version="\([0-9.]*\)".*/\1/p' "$WALLVANE_SOURCE/src/res/wallvane.manifest")
[[ $manifest == "$version.0" ]] || wv_fail "the assembly version in the manifest is $manifest, not $version.0"
wv_ok "the assembly version in the manifest is $manifest"
wv_end
