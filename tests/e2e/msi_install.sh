#!/usr/bin/env bash
# The Windows Installer package as a user meets it, with msiexec /qn under the build's Wine: the
# package of this build (x86, the product users download, on the 32-bit side of the prefix; or the
# x64 one of the 64-bit build) and an older one made from the same source. The installed program
# that runs is the one of the package's architecture.
# Install: the program in the local Programs folder, the Start-menu shortcut, the sign-in entry, one
# entry in the list of programs; the installed Wallvane starts and changes the wallpaper. Upgrade
# while it runs: the package ends it (exit code 0), one entry is left, the settings stay. Removal
# while it runs: it ends, and nothing of it is left but its settings. STARTWITHWINDOWS=0 writes no
# sign-in entry, and an upgrade keeps that choice.
#
# Wine's msiexec has no Restart Manager: the running program is ended by the package's own custom
# action (taskkill without /f, which closes the program's window).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

version=${WALLVANE_VERSION:?the version of the build, set by ctest}
arch=${WALLVANE_MSI_ARCH:?the package architecture of the build, x86 or x64, set by ctest}
package=$WALLVANE_BUILD/Wallvane-$version-$arch.msi
[[ -f $package ]] || wv_fail "no package $package (build a Windows preset)"
older=$WV_TMP/Wallvane-0.1.0-$arch.msi
wv_bounded 120 bash "$WALLVANE_SOURCE/packaging/build-msi.sh" "$arch" "$WALLVANE_EXE" 0.1.0 \
    https://wallvane.example/ "$older" >"$WALLVANE_ARTEFACTS/$WV_TEST-older-package.log" 2>&1 ||
    wv_fail "could not make the older package (see $WALLVANE_ARTEFACTS/$WV_TEST-older-package.log)"

# The user's folders, as Windows names them and as this script reaches them.
folder() { wv_wine 30 cmd /c echo "%$1%" | tr -d '\r'; }
unix_path() { wv_wine 30 winepath -u "$1" | tr -d '\r'; }
local_win=$(folder LOCALAPPDATA)
local_unix=$(unix_path "$local_win")
roaming_unix=$(unix_path "$(folder APPDATA)")
[[ -d $local_unix && -d $roaming_unix ]] || wv_fail "no local ($local_unix) or roaming ($roaming_unix) folder"
installed_win="$local_win\\Programs\\Wallvane\\Wallvane.exe"
installed=$local_unix/Programs/Wallvane/Wallvane.exe
shortcut="$roaming_unix/Microsoft/Windows/Start Menu/Programs/Wallvane.lnk"
bitmap_folder=$local_unix/Wallvane
bitmap_win="$local_win\\Wallvane\\wallpaper.bmp"
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
settings_key='HKCU\Software\Kestrow\Wallvane'

# msiexec_quiet STEP ARGS...: msiexec ARGS... /qn, bounded; its verbose log is the artefact
# <test>-msiexec-STEP.log.
msiexec_quiet() {
    local log=$WALLVANE_ARTEFACTS/$WV_TEST-msiexec-$1.log
    shift
    rm -f "$log"
    wv_wine 300 msiexec "$@" /qn /l*v "$(wv_wine 30 winepath -w "$log" | tr -d '\r')" >/dev/null 2>&1
}

# The sign-in entry's data; empty when there is none.
sign_in_entry() {
    wv_wine 30 reg query "$run_key" /v Wallvane 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Wallvane *REG_SZ *//p'
}

# One line "PRODUCTCODE VERSION URL NOMODIFY" per entry named Wallvane in the list of programs.
# Windows keeps a per-user package's entry in HKCU, Wine 8 in HKLM: both are read.
program_entries() {
    local root
    for root in HKCU HKLM; do
        wv_wine 30 reg query "$root\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall" /s \
            2>/dev/null | tr -d '\r'
    done | awk '
        /^HKEY_/ { if (name == "Wallvane") print code, version, url, nomodify
                   n = split($0, parts, "\\"); code = parts[n]; name = version = url = nomodify = "" }
        $1 == "DisplayName" { name = $3 }
        $1 == "DisplayVersion" { version = $3 }
        $1 == "URLInfoAbout" { url = $3 }
        $1 == "NoModify" { nomodify = $3 }
        END { if (name == "Wallvane") print code, version, url, nomodify }'
}

setting() {
    wv_wine 30 reg query "$settings_key" /v "$1" 2>/dev/null | tr -d '\r' | awk -v n="$1" '$1 == n { print $3 }'
}

# A package of an earlier, broken run of this test would turn the install into an upgrade.
while read -r code _; do
    [[ -n $code ]] && msiexec_quiet leftover /x "$code"
done < <(program_entries)
wv_wine 30 reg delete "$run_key" /v Wallvane /f >/dev/null 2>&1
rm -rf "$local_unix/Programs/Wallvane" "$bitmap_folder" "$shortcut"
[[ -z $(program_entries) ]] || wv_fail "an earlier Wallvane could not be removed"

# --- install the older package
msiexec_quiet install-older /i "$older" || wv_fail "msiexec /i of the older package failed"
cmp -s "$installed" "$WALLVANE_EXE" || wv_fail "$installed is not the packaged program"
wv_ok "the program is installed as $installed_win"
wv_check "the Start menu has the shortcut Wallvane.lnk" test -s "$shortcut"
[[ $(sign_in_entry) == "\"$installed_win\"" ]] ||
    wv_fail "the sign-in entry is \"$(sign_in_entry)\", not the installed program in quotes"
wv_ok "the sign-in entry starts \"$installed_win\""
entries=$(program_entries)
read -r older_code older_version url nomodify <<<"$entries"
[[ $(wc -l <<<"$entries") == 1 && $older_version == 0.1.0 && $url == https://wallvane.example/ &&
    $nomodify == 0x1 ]] || wv_fail "the list of programs holds: ${entries:-nothing}"
wv_ok "the list of programs has one entry: $entries"

# --- the installed program starts and changes the wallpaper (to its default temporary bitmap)
picture=sample-2-plasma.jpg
wv_pictures "$picture"
wv_settings BackgroundPath="$WV_PICTURES_WIN" Interval=60 OrderRandom=0
WALLVANE_EXE=$installed
wv_start
wv_poll 30 wv_wallpaper_is "$bitmap_win" ||
    wv_fail "the installed program did not set the wallpaper $bitmap_win (it is \"$(wv_wallpaper)\")"
wv_check "the wallpaper is a 1024x768 bitmap" wv_is_bmp "$bitmap_folder/wallpaper.bmp" 1024 768
wv_ok "the installed program changed the wallpaper to $bitmap_win"
wv_driver 20 wait-tip "$WV_TIP_PATTERN" 20 >/dev/null || wv_fail "the installed program shows no tray icon"
expected_bits=64
[[ $arch == x86 ]] && expected_bits=32
bits=$(wv_process_bits 'Programs\Wallvane\Wallvane.exe') ||
    wv_fail "no Wine process runs the installed Wallvane.exe"
[[ $bits == "$expected_bits" ]] ||
    wv_fail "the installed Wallvane.exe runs as a $bits-bit process, not as the $arch package's $expected_bits-bit one"
wv_ok "the installed Wallvane.exe runs as a $bits-bit process"

# --- upgrade while it runs
running=$WV_PROGRAM_PID
msiexec_quiet upgrade /i "$package" || wv_fail "msiexec /i of the package ($version) failed"
wv_wait_exit 30 "$running" || wv_fail "the program still runs after the upgrade"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "the upgrade ended the program with exit code $WV_EXIT_CODE"
wv_ok "the upgrade ended the running program with exit code 0"
entries=$(program_entries)
read -r code installed_version _ <<<"$entries"
[[ $(wc -l <<<"$entries") == 1 && $installed_version == "$version" && $code != "$older_code" ]] ||
    wv_fail "after the upgrade the list of programs holds: ${entries:-nothing}"
wv_ok "one entry after the upgrade: $entries"
cmp -s "$installed" "$WALLVANE_EXE" || wv_fail "the upgrade left no program at $installed"
[[ $(setting BackgroundPath) == "$WV_PICTURES_WIN" && $(setting Interval) == 0x3c ]] ||
    wv_fail "the upgrade lost the settings (BackgroundPath \"$(setting BackgroundPath)\", Interval \"$(setting Interval)\")"
[[ $(sign_in_entry) == "\"$installed_win\"" ]] || wv_fail "the upgrade dropped the sign-in entry"
wv_check "the upgrade kept the temporary bitmap" test -s "$bitmap_folder/wallpaper.bmp"
wv_ok "the upgrade kept the settings, the sign-in entry and the bitmap"

# --- removal while it runs
wv_driver 30 clear-wallpaper >/dev/null || wv_fail "could not clear the wallpaper"
wv_start
wv_poll 30 wv_wallpaper_is "$bitmap_win" || wv_fail "the upgraded program did not change the wallpaper"
wv_ok "the upgraded program changed the wallpaper"
running=$WV_PROGRAM_PID
msiexec_quiet remove /x "$package" || wv_fail "msiexec /x failed"
wv_wait_exit 30 "$running" || wv_fail "the program still runs after its removal"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "the removal ended the program with exit code $WV_EXIT_CODE"
wv_ok "the removal ended the running program with exit code 0"
wv_check "the program folder is gone" test ! -e "$local_unix/Programs/Wallvane"
wv_check "the shortcut is gone" test ! -e "$shortcut"
wv_check "the temporary bitmap folder is gone" test ! -e "$bitmap_folder"
[[ -z $(sign_in_entry) ]] || wv_fail "the sign-in entry is still there: $(sign_in_entry)"
[[ -z $(program_entries) ]] || wv_fail "the list of programs still holds: $(program_entries)"
[[ $(setting BackgroundPath) == "$WV_PICTURES_WIN" ]] || wv_fail "the removal deleted the settings"
wv_ok "nothing is left but the settings"

# --- no sign-in entry when the property turns it off, also after an upgrade
msiexec_quiet install-off /i "$older" STARTWITHWINDOWS=0 || wv_fail "msiexec /i STARTWITHWINDOWS=0 failed"
wv_check "installed with STARTWITHWINDOWS=0" test -f "$installed"
[[ -z $(sign_in_entry) ]] || wv_fail "STARTWITHWINDOWS=0 wrote the sign-in entry $(sign_in_entry)"
msiexec_quiet upgrade-off /i "$package" || wv_fail "the upgrade after STARTWITHWINDOWS=0 failed"
[[ -z $(sign_in_entry) ]] || wv_fail "the upgrade wrote the sign-in entry the user had turned off"
[[ $(program_entries | wc -l) == 1 ]] || wv_fail "two entries after the second upgrade"
wv_ok "STARTWITHWINDOWS=0 writes no sign-in entry, and the upgrade keeps it off"
# The user then ticks "Start with Windows": the options dialog writes the entry, which the package's
# own sign-in component (not installed here) knows nothing of; the removal must still take it.
wv_wine 30 reg add "$run_key" /v Wallvane /t REG_SZ /d "\"$installed_win\"" /f >/dev/null 2>&1 ||
    wv_fail "could not write the sign-in entry as the options dialog does"
msiexec_quiet remove-off /x "$package" || wv_fail "the last removal failed"
[[ -z $(program_entries) && ! -e $installed ]] || wv_fail "the last removal left the program behind"
# What the removal compared the entry with, as its verbose log shows it.
resolved=$(tr -d '\r\0' <"$WALLVANE_ARTEFACTS/$WV_TEST-msiexec-remove-off.log" |
    grep -a -m1 -o 'SIGNINCOMMAND = .*' || true)
wv_ok "the removal resolved ${resolved:-no SIGNINCOMMAND in its log}"
[[ -z $(sign_in_entry) ]] ||
    wv_fail "the removal left the entry the options dialog wrote: $(sign_in_entry)"
wv_ok "the removal takes the sign-in entry that the options dialog wrote"
wv_end
