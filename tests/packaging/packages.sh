#!/usr/bin/env bash
# The Windows Installer package and the portable zip, read back without Windows: the package's
# tables through msitools (msiinfo, msiextract) and the zip through Python's zipfile.
#
# usage: packages.sh MSI ZIP WALLVANE_EXE x86|x64 VERSION WEBSITE
set -uo pipefail
msi=$1 zip=$2 exe=$3 arch=$4 version=$5 website=$6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() { echo "FAIL - $*" >&2; failed=1; }
ok() { echo "ok - $*"; }

# The rows of a table, tab-separated, without the three header lines and without the empty
# fields at their ends.
table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4 | sed 's/\t*$//'; }
# has_row TABLE FIELD...: the table holds exactly this row (up to its last non-empty field).
has_row() {
    local name=$1 row
    shift
    row=$(printf '%s\t' "$@" | sed 's/\t*$//')
    if grep -Fxq -- "$row" <<<"$(table "$name")"; then
        ok "$name: $*"
    else
        fail "$name has no row \"$*\"; it holds:"$'\n'"$(table "$name")"
    fi
}

run_key='Software\Microsoft\Windows\CurrentVersion\Run'
upgrade_code='{21094A73-4CF3-4514-B7DD-ACC1EA4EDB4C}'

# The very bytes of the build's program, at the place the tables say.
msiextract -C "$tmp/files" "$msi" >/dev/null || fail "msiextract could not unpack $msi"
installed=$(find "$tmp/files" -type f -name Wallvane.exe)
if [[ $(wc -l <<<"$installed") -eq 1 && -n $installed ]] && cmp -s "$installed" "$exe"; then
    ok "the package holds the bytes of $exe (${installed#"$tmp/files/"})"
else
    fail "the package's Wallvane.exe (${installed:-none}) is not $exe"
fi
# msiextract writes the folders below LocalAppDataFolder (whose name is ".") from its Programs on.
[[ ${installed#"$tmp/files/"} == Programs/Wallvane/Wallvane.exe ]] ||
    fail "Wallvane.exe unpacks to ${installed#"$tmp/files/"}, not to the local Programs folder"
has_row File WallvaneExe Program Wallvane.exe "$(stat -c %s "$exe")" "$version.0" "" 512 1

# Per-user, without elevation, of the build's architecture.
summary=$(msiinfo suminfo "$msi")
template=$([[ $arch == x86 ]] && echo 'Intel;1033' || echo 'x64;1033')
grep -qx "Template: $template" <<<"$summary" && ok "template $template" ||
    fail "the template is not $template: $(grep Template <<<"$summary")"
source_type=$(sed -n 's/^Source: \([0-9]*\).*/\1/p' <<<"$summary")
((source_type & 8)) && ok "needs no elevation (source type $source_type)" ||
    fail "the package asks for elevation (source type ${source_type:-none})"
for property in "ALLUSERS 2" "MSIINSTALLPERUSER 1" "ARPNOMODIFY 1" "ARPURLINFOABOUT $website" \
    "ARPPRODUCTICON WallvaneIcon" "STARTWITHWINDOWS 1" "Manufacturer Kestrow" \
    "ProductName Wallvane" "ProductVersion $version" "UpgradeCode $upgrade_code"; do
    has_row Property ${property%% *} "${property#* }"
done
msiinfo streams "$msi" | grep -qx 'Icon.WallvaneIcon' && ok "the icon is in the package" ||
    fail "no icon stream"

# Where things go: the local Programs folder, the Start menu, and the bitmap folder that removal
# cleans up.
has_row Directory INSTALLDIR LocalProgramsFolder Wallvane
has_row Directory LocalProgramsFolder LocalAppDataFolder Programs
has_row Directory BitmapFolder LocalAppDataFolder Wallvane
has_row Shortcut StartMenuShortcut ProgramMenuFolder Wallvane Program '[#WallvaneExe]' "" \
    "Changes your desktop wallpaper" "" "" "" "" INSTALLDIR
has_row RemoveFile RemoveInstallDir Program "" INSTALLDIR 2
has_row RemoveFile RemoveBitmap Program wallpaper.bmp BitmapFolder 2
has_row RemoveFile RemoveHistory Program history.txt BitmapFolder 2
has_row RemoveFile RemoveExcluded Program excluded.txt BitmapFolder 2
has_row RemoveFile RemoveRound Program round.txt BitmapFolder 2
has_row RemoveFile RemoveBitmapFolder Program "" BitmapFolder 2

# The sign-in entry, written only while STARTWITHWINDOWS is 1.
entry=$(table Registry | awk -F'\t' '$3 == "Software\\Microsoft\\Windows\\CurrentVersion\\Run"')
[[ $entry == *$'\t'1$'\t'"$run_key"$'\tWallvane\t"[#WallvaneExe]"\tSignInEntry' ]] &&
    ok "the sign-in entry: $entry" || fail "no sign-in entry \"[#WallvaneExe]\" in HKCU\\$run_key: $entry"
key=${entry%%$'\t'*}
has_row Component SignInEntry '{BA403CCE-8CB8-4613-A4A0-C58B373216DF}' INSTALLDIR 4 \
    'STARTWITHWINDOWS = "1"' "$key"

# Major upgrade: an older package of the same UpgradeCode is found and removed, a newer one refuses.
has_row Upgrade "$upgrade_code" "" "$version" "" 1 "" WIX_UPGRADE_DETECTED
has_row Upgrade "$upgrade_code" "$version" "" "" 2 "" WIX_DOWNGRADE_DETECTED
has_row InstallExecuteSequence RemoveExistingProducts "" 6601
has_row InstallExecuteSequence EndWallvane 'REMOVE ~= "ALL" OR WIX_UPGRADE_DETECTED' 1204
# The removal compares the sign-in entry with a path built from the install folder: a file key
# ([#WallvaneExe]) formats as an empty text while its component is being removed on Windows.
has_row CustomAction FindSignInCommand 2099 SIGNINCOMMAND '"[INSTALLDIR]Wallvane.exe"'

# The portable zip: the same program and the read-me, nothing else.
python3 - "$zip" "$exe" "$version" "$(dirname "$0")/../../src/picture/picture_format.cpp" <<'PY' || failed=1
import re, sys, zipfile
path, exe, version, formats = sys.argv[1:]
with zipfile.ZipFile(path) as z:
    names = sorted(z.namelist())
    assert names == ["README.txt", "Wallvane.exe"], f"the zip holds {names}"
    assert z.read("Wallvane.exe") == open(exe, "rb").read(), "the zip's Wallvane.exe differs"
    readme = z.read("README.txt").decode("ascii")
    assert f"Wallvane {version}" in readme, "the read-me does not name the version"
    assert "\r\n" in readme and "\n" not in readme.replace("\r\n", ""), "the read-me's lines do not end in CR LF"
    assert "Start with Windows" in readme and "reg delete HKCU\\Software\\Kestrow\\Wallvane" in readme
    # Every file name ending the picture-format table reads, as the read-me tells the user.
    endings = re.findall(r'"(\.[a-z0-9]+)"', "".join(
        re.findall(r"Extensions\[\] = \{([^}]*)\}", open(formats).read())))
    assert len(endings) >= 4, f"no endings found in {formats}"
    missing = [e for e in endings if not re.search(re.escape(e) + r"\b", readme)]
    assert not missing, f"the read-me does not name {missing}"
print(f"ok - {path}: Wallvane.exe and README.txt")
PY

[[ $failed -eq 0 ]] && echo "passed" || echo "FAILED"
exit $failed
