#!/usr/bin/env bash
# A user whose profile folder is named outside any ANSI code page: the local application data
# folder is "C:\users\Łukasz Żółć\AppData\Local" (the shell-folder values of the registry say
# so). With no temporary bitmap set, the default one goes there, and a JPEG change works: the
# bitmap there is libjpeg's decoding, and it is the wallpaper.
# Wine reads the Unix names of the files as UTF-8 only in a UTF-8 locale.
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

probe() { wv_wine 30 "$WALLVANE_BUILD/e2e/text_probe.exe" "$@" | tr -d '\r'; }
z_path() { printf 'Z:%s' "${1//\//\\}"; }

explorer='Software\Microsoft\Windows\CurrentVersion\Explorer'
local_win='C:\users\Łukasz Żółć\AppData\Local'
profile=$WINEPREFIX/drive_c/users/Łukasz\ Żółć
saved_user= saved_shell=

# The prefix is shared with the other tests: its shell folders are put back on every way out.
restore_value() { # KEY TYPE SAVED
    if [[ -n $3 ]]; then
        printf '%s\n' "$3" >"$WV_TMP/saved.txt"
        probe set "$explorer\\$1" 'Local AppData' "$2" "$(z_path "$WV_TMP/saved.txt")"
    else
        wv_wine 30 reg delete "HKCU\\$explorer\\$1" /v 'Local AppData' /f >/dev/null 2>&1
    fi
}
wv_test_cleanup() {
    restore_value 'User Shell Folders' REG_EXPAND_SZ "$saved_user"
    restore_value 'Shell Folders' REG_SZ "$saved_shell"
    rm -rf "$profile"
}

wv_begin
saved_user=$(probe get "$explorer\\User Shell Folders" 'Local AppData')
saved_shell=$(probe get "$explorer\\Shell Folders" 'Local AppData')
mkdir -p "$profile/AppData/Local"
printf '%s\n' "$local_win" >"$WV_TMP/local.txt"
for key in 'User Shell Folders:REG_EXPAND_SZ' 'Shell Folders:REG_SZ'; do
    probe set "$explorer\\${key%:*}" 'Local AppData' "${key#*:}" "$(z_path "$WV_TMP/local.txt")" ||
        wv_fail "could not set the shell folder value ${key%:*}"
done
wv_log "the local application data folder is now \"$local_win\""

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" Interval=60
djpeg -bmp -outfile "$WV_TMP/reference.bmp" "$WV_PICTURES/sample-2-plasma.jpg" ||
    wv_fail "djpeg could not decode the JPEG"
wv_start

expected="$local_win\\Wallvane\\wallpaper.bmp"
wallpaper_is_default() { [[ $(probe get 'Control Panel\Desktop' Wallpaper) == "$expected" ]]; }
wv_poll 30 wallpaper_is_default ||
    wv_fail "the wallpaper is \"$(probe get 'Control Panel\Desktop' Wallpaper)\", not \"$expected\""
wv_ok "the wallpaper is the default temporary bitmap \"$expected\""
bitmap=$profile/AppData/Local/Wallvane/wallpaper.bmp
# djpeg leaves biSizeImage (bytes 35 to 38) at 0.
wv_check "the bitmap there is libjpeg's decoding of the picture" \
    eval 'cmp -s -n 34 "$bitmap" "$WV_TMP/reference.bmp" && cmp -s -i 38 "$bitmap" "$WV_TMP/reference.bmp"'
wv_check "no bitmap went to the old fallback C:\\wallpaper.bmp" test ! -e "$WINEPREFIX/drive_c/wallpaper.bmp"
wv_driver 10 no-msgbox 1 >/dev/null || wv_fail "a message box came with the change"

rm -f "$bitmap"
outcome=$(wv_driver 60 change-now-wait 30) || wv_fail "Change Now did not end"
[[ $outcome == changed* ]] || wv_fail "Change Now says \"$outcome\""
wv_check "Change Now writes the bitmap there again" wv_is_bmp "$bitmap" 1024 768
wv_screenshot changed >/dev/null
wv_end
