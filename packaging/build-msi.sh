#!/usr/bin/env bash
# Builds the Windows Installer package of Wallvane from packaging/wallvane.wxs with wixl, then adds
# with msibuild what wixl cannot express: the custom actions' places in the sequences, the program's
# file version (VERSION.0, as its version information says; without it Windows Installer would
# treat Wallvane.exe as an unversioned file on upgrade), the sign-in entry's component condition
# and the removal of the temporary bitmaps (see wallvane.wxs).
#
# usage: packaging/build-msi.sh x86|x64 WALLVANE_EXE VERSION WEBSITE OUTPUT_MSI
set -euo pipefail

if [[ $# -ne 5 ]]; then
    echo "usage: build-msi.sh x86|x64 WALLVANE_EXE VERSION WEBSITE OUTPUT_MSI" >&2
    exit 2
fi
arch=$1 exe=$2 version=$3 website=$4 output=$5
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# wixl takes source files by relative names only.
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
cp "$exe" "$stage/Wallvane.exe"
cp "$here/../src/res/wallvane.ico" "$here/wallvane.wxs" "$stage/"
(cd "$stage" && wixl -a "$arch" -D Version="$version" -D Exe=Wallvane.exe -D Icon=wallvane.ico \
    -D Website="$website" -o package.msi wallvane.wxs)
# wixl reports a missing source file and still exits 0.
msiinfo export "$stage/package.msi" File | grep -q '^WallvaneExe' ||
    { echo "build-msi: wixl made no package with Wallvane.exe" >&2; exit 1; }

# The custom actions' places in the sequences, as wallvane.wxs gives them.
sequence_queries=()
while read -r table action number; do
    sequence_queries+=(-q "UPDATE \`$table\` SET \`Sequence\` = $number WHERE \`Action\` = '$action'")
done < <(python3 - "$here/wallvane.wxs" <<'PY'
import sys
import xml.etree.ElementTree as ET
ns = {"w": "http://schemas.microsoft.com/wix/2006/wi"}
root = ET.parse(sys.argv[1]).getroot()
for table in ("InstallExecuteSequence", "InstallUISequence"):
    for custom in root.iterfind(f".//w:{table}/w:Custom", ns):
        print(table, custom.get("Action"), custom.get("Sequence"))
PY
)

# The RemoveFile row that removes NAME (a file, or the folder itself when empty) from the temporary
# bitmap folder when the program is removed: the bitmap, what the program remembers (the history,
# the excluded pictures, the round of no repeats, the order of the lock screen's copies) and
# unfinished files. Windows Installer takes wildcards in the name; Wine
# 8 does not, so the bitmap's default name is given as it is.
remove_file() {
    printf "INSERT INTO \`RemoveFile\` (\`FileKey\`, \`Component_\`, \`FileName\`, \`DirProperty\`, \`InstallMode\`) VALUES ('%s', 'Program', '%s', 'BitmapFolder', 2)" "$1" "$2"
}

msibuild "$stage/package.msi" "${sequence_queries[@]}" \
    -q "UPDATE \`File\` SET \`Version\` = '$version.0' WHERE \`File\` = 'WallvaneExe'" \
    -q "UPDATE \`Component\` SET \`Condition\` = 'STARTWITHWINDOWS = \"1\"' WHERE \`Component\` = 'SignInEntry'" \
    -q "$(remove_file RemoveBitmap wallpaper.bmp)" \
    -q "$(remove_file RemoveHistory history.txt)" \
    -q "$(remove_file RemoveExcluded excluded.txt)" \
    -q "$(remove_file RemoveRound round.txt)" \
    -q "$(remove_file RemoveLockScreenOrder lockscreen.txt)" \
    -q "$(remove_file RemoveUnfinishedBitmaps '~wv*.tmp')" \
    -q "$(remove_file RemoveBitmapFolder '')"
mv "$stage/package.msi" "$output"
