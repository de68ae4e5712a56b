#!/usr/bin/env bash
# The tray menu in the dark mode for apps: with Wallvane.exe taken for Windows 10 and
# AppsUseLightTheme 0, a right click opens a menu of light text on a dark background, whose
# check-mark column is empty until Pause is chosen and then shows the mark; with the value 1,
# announced as Windows announces it (WM_SETTINGCHANGE, "ImmersiveColorSet"), the next opening
# shows the system's light menu.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

version_key='HKCU\Software\Wine\AppDefaults\Wallvane.exe'
mode_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
wv_test_cleanup() {
    wv_wine 30 reg delete "$version_key" /f >/dev/null 2>&1
    wv_wine 30 reg delete "$mode_key" /v AppsUseLightTheme /f >/dev/null 2>&1
}
wv_reg_add "$version_key" Version REG_SZ win10 || wv_fail "could not make the program Windows 10's"
wv_reg_add "$mode_key" AppsUseLightTheme REG_DWORD 0 || wv_fail "could not choose the dark mode"

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"

# menu_shot STEP: opens the menu with a right click, keeps the screenshot and an enlarged copy of
# the menu, closes it; sets shot to the screenshot and geometry to the menu's WxH+X+Y.
menu_shot() {
    local window left top right bottom
    wv_click_icon 3
    window=$(wv_driver 60 wait-window '#32768' 30) || wv_fail "a right click on the icon opens no menu"
    read -r _ left top right bottom <<<"$window"
    geometry="$((right - left))x$((bottom - top))+$left+$top"
    shot=$(wv_screenshot "$1")
    wv_crop "$shot" "$geometry" "$1-menu" >/dev/null
    wv_driver 20 key escape || wv_fail "could not close the menu"
    wv_driver 60 no-window '#32768' 30 || wv_fail "the menu did not close"
    wv_pointer_away
}
# measure SHOT GEOMETRY MEASURE: the grey levels (0 to 1) of a part of the screenshot.
measure() {
    convert "$1" -crop "$2" +repage -colorspace gray -format "$3" info: 2>/dev/null
}
# The check-mark column of the menu: its first 24 columns inside the 3-pixel frame.
check_column() {
    local width=${geometry%%x*} rest=${geometry#*x}
    local height=${rest%%+*} at=${rest#*+}
    echo "20x$((height - 6))+$((${at%%+*} + 4))+$((${at#*+} + 3))"
}
below() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a < b) }'; }

menu_shot dark
mean=$(measure "$shot" "$geometry" '%[fx:mean]')
lightest=$(measure "$shot" "$geometry" '%[fx:maxima]')
below "$mean" 0.3 || wv_fail "the dark menu is not dark: mean grey $mean"
below 0.8 "$lightest" || wv_fail "the dark menu has no light text: lightest grey $lightest"
unchecked=$(measure "$shot" "$(check_column)" '%[fx:maxima]')
below "$unchecked" 0.4 || wv_fail "a check mark shows before Pause: lightest grey $unchecked"
wv_ok "dark mode: the menu is light on dark (mean grey $mean, lightest $lightest), nothing checked"

wv_driver 90 command pause || wv_fail "could not choose Pause"
wv_driver 60 wait-tip ' \(paused\)$' 30 >/dev/null || wv_fail "Pause did not pause"
menu_shot paused
checked=$(measure "$shot" "$(check_column)" '%[fx:maxima]')
below 0.8 "$checked" || wv_fail "no check mark beside Pause: lightest grey $checked"
wv_ok "after Pause the check-mark column shows the mark (lightest grey $checked)"

wv_reg_add "$mode_key" AppsUseLightTheme REG_DWORD 1 || wv_fail "could not choose the light mode"
# As Windows does when the user chooses another mode.
wv_driver 30 setting-change ImmersiveColorSet || wv_fail "could not broadcast the setting change"
menu_shot light
mean=$(measure "$shot" "$geometry" '%[fx:mean]')
below 0.6 "$mean" || wv_fail "in light mode the menu is still dark: mean grey $mean"
wv_ok "light mode, announced: the next opening shows the system's light menu (mean grey $mean)"
wv_end
