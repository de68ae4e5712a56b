#!/usr/bin/env bash
# Creates the Wine prefix the Windows tests and scripts/run.sh use, once; later calls return at once.
#
# usage: scripts/wine-prefix.sh [PREFIX]     default: $WINEPREFIX or <repo>/build/win64/wineprefix
#
# The prefix's default desktop is a virtual one named "shell", 1024x768, with a taskbar: every
# program started with plain `$WINE64 prog.exe` runs inside it, sees the others' windows, and
# wine64 returns the program's exit code. The desktop's X window is titled "shell - Wine desktop".
# Where the 32-bit Wine is installed the prefix has both sides (WoW64): the 32-bit product runs
# there with the 32-bit loader, in the same desktop and registry.
# The desktop "Wallvane" that scripts/run.sh opens gets a taskbar too (Wine gives one only to
# "shell" unless told), so the program's tray icon can be seen there.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
[[ $# -ge 1 ]] && export WINEPREFIX=$1
source "$here/wine-env.sh"

stamp=$WINEPREFIX/.wallvane-prefix
# A prefix holds the 32-bit side (its syswow64 folder) only when the 32-bit Wine was installed
# when it was made: one made before lacks it, and every 32-bit program fails there ("could not
# load kernel32.dll"). Such a prefix is brought up to date below.
wow64_wanted() { [[ -x $WINE32 ]]; }
wow64_ready() { ! wow64_wanted || [[ -f $WINEPREFIX/drive_c/windows/syswow64/kernel32.dll ]]; }
[[ -f $stamp ]] && wow64_ready && exit 0

mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
[[ -f $stamp ]] && wow64_ready && exit 0

# No Mono or Gecko in Debian's Wine: keep wineboot from offering to download them.
if [[ -f $stamp ]]; then
    echo "wine-prefix: adding the 32-bit side to $WINEPREFIX"
    WINEDLLOVERRIDES="mscoree=;mshtml=" "$WINE64" wineboot -u >/dev/null 2>&1
    "$WINESERVER" -w
    if wow64_ready; then
        echo "wine-prefix: ready (${SECONDS} s)"
        exit 0
    fi
    # The prefix is the tests' own and holds nothing else: made again, it gets both sides. (rm
    # does not follow its link dosdevices/z: to /.)
    echo "wine-prefix: the update gave no 32-bit side; making $WINEPREFIX again"
    rm -rf "$WINEPREFIX"
fi
echo "wine-prefix: creating $WINEPREFIX (takes a few seconds)"
WINEDLLOVERRIDES="mscoree=;mshtml=" "$WINE64" wineboot -i >/dev/null 2>&1
"$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /t REG_SZ /d shell /f >/dev/null
"$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v shell /t REG_SZ /d 1024x768 /f >/dev/null
"$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops\Wallvane' /v EnableShell /t REG_DWORD /d 1 /f \
    >/dev/null
# The registry reaches the prefix's files only when the server has finished.
"$WINESERVER" -w
grep -q '"Desktop"="shell"' "$WINEPREFIX/user.reg" || {
    echo "wine-prefix: the desktop setting did not reach $WINEPREFIX/user.reg" >&2
    exit 1
}
wow64_ready || {
    echo "wine-prefix: $WINEPREFIX has no 32-bit side although $WINE32 is installed" >&2
    exit 1
}
touch "$stamp"
echo "wine-prefix: ready (${SECONDS} s)"
