#!/usr/bin/env bash
# Without DirectDraw (its DLL made unloadable for the program with WINEDLLOVERRIDES="ddraw=")
# the program shows "This program requires DirectX 3 or higher." before it adds any tray icon
# or changes anything, and after the box is closed it ends with exit code 1.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60
wv_start WINEDLLOVERRIDES="ddraw="

text=$(wv_driver 40 msgbox 30) || wv_fail "no message box within 30 s of start"
[[ $text == "This program requires DirectX 3 or higher." ]] ||
    wv_fail "the message box says \"$text\""
wv_ok "the message box says \"$text\""
wv_screenshot message-box >/dev/null
no_icon() {
    local icons
    icons=$(wv_driver 30 icons 2>/dev/null | grep -E "$WV_TIP_PATTERN")
    [[ -z $icons ]] || wv_fail "a tray icon is shown with the DirectX message: \"$icons\""
}
no_icon
# The first tick would come a second after start: nothing may come while the box waits.
sleep 3
no_icon
wv_ok "no tray icon is shown"
[[ -z $(wv_wallpaper) ]] || wv_fail "the wallpaper changed to \"$(wv_wallpaper)\""
wv_check "no temporary bitmap was written" test ! -e "$WV_TEMP_BITMAP"

wv_driver 60 msgbox 5 dismiss >/dev/null || wv_fail "could not close the message box"
wv_wait_exit 30 || wv_fail "the program still runs 30 s after the box was closed"
[[ $WV_EXIT_CODE == 1 ]] || wv_fail "the exit code is $WV_EXIT_CODE, not 1"
wv_ok "after the box is closed the program ends with exit code 1"
wv_driver 30 no-tip "$WV_TIP_PATTERN" 2 || wv_fail "a tray icon is left behind"
wv_screenshot after-exit >/dev/null
wv_end
