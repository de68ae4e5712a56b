#!/usr/bin/env bash
# Start-up as a person sees it: the first wallpaper change about a second after start, the
# picture on the desktop, the tray icon with its tip, and a second start that ends at once
# while the first instance runs on; closing the main window removes the icon and ends it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

picture=sample-2-plasma.jpg
wv_pictures "$picture"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
before=$(wv_screenshot before-start)

wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
    wv_fail "the wallpaper did not become $WV_TEMP_BITMAP_WIN within 30 s (it is \"$(wv_wallpaper)\")"
wv_ok "first change $(wv_elapsed) s after start: the wallpaper is $WV_TEMP_BITMAP_WIN"
wv_check "the temporary bitmap is a 1024x768 Windows bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
# The photo, as large as the desktop, is decoded as libjpeg decodes it: the bitmap is djpeg's, byte
# for byte but for biSizeImage (bytes 35 to 38), which djpeg leaves at 0.
djpeg -bmp -outfile "$WV_TMP/djpeg.bmp" "$WV_PICTURES/$picture" || wv_fail "djpeg could not decode $picture"
cmp -s -n 34 "$WV_TMP/djpeg.bmp" "$WV_TEMP_BITMAP" && cmp -s -i 38 "$WV_TMP/djpeg.bmp" "$WV_TEMP_BITMAP" ||
    wv_fail "the temporary bitmap differs from djpeg's decoding of $picture"
wv_ok "the temporary bitmap is djpeg's decoding of $picture"

# The desktop repaints shortly after the change; the screenshot must show the picture.
shows_picture() {
    shot=$(wv_screenshot first-change)
    wv_similar "$WV_PICTURES/$picture" "$shot" >/dev/null
}
wv_poll 30 shows_picture || wv_fail "the desktop does not show $picture ($(wv_similar "$WV_PICTURES/$picture" "$shot"); see $shot)"
wv_ok "the desktop shows $picture ($(wv_similar "$WV_PICTURES/$picture" "$shot"))"
if wv_similar "$WV_PICTURES/$picture" "$before" >/dev/null; then
    wv_fail "the desktop showed the picture before the program started ($before)"
fi

tip=$(wv_driver 60 wait-tip "^${picture//./\\.} - [0-9]+:[0-9]{2}\$" 30) ||
    wv_fail "no tray icon with a tip naming $picture and the time left"
wv_ok "the tray icon shows the tip \"$tip\""
rect=$(wv_driver 20 icon-rect "$WV_TIP_PATTERN") || wv_fail "the tray icon has no place on the taskbar"
read -r left top right bottom <<<"$rect"
icon_shot=$(wv_screenshot tray-icon)
wv_crop "$icon_shot" "$((right - left + 48))x$((bottom - top + 8))+$((left - 40))+$((top - 4))" \
    tray-icon-enlarged >/dev/null
colours=$(wv_icon_colours "$icon_shot" "$left" "$top" "$right" "$bottom")
((colours > 4)) || wv_fail "no icon is drawn at $left,$top-$right,$bottom ($colours colours; $icon_shot)"
wv_ok "the icon is drawn at $left,$top-$right,$bottom ($colours colours; $icon_shot)"

first=$WV_PROGRAM_PID
seconds_before=$(wv_tip_seconds "$tip")
wv_start
wv_wait_exit 30 || wv_fail "the second start still runs after 30 s"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "the second start ended with exit code $WV_EXIT_CODE, not 0"
wv_ok "a second start ends at once with exit code 0 ($(wv_elapsed) s)"
wv_check "the first instance still runs" wv_running "$first"
wv_driver 20 main-window 5 >/dev/null || wv_fail "the first instance's main window is gone"
# The tip is sent to the shell while somebody may read it: with the pointer resting on the icon
# it follows the count each second.
wv_point_at_icon
counting() {
    local now
    now=$(wv_tip_seconds "$(wv_tip)") && ((now < seconds_before))
}
wv_poll 30 counting || wv_fail "the first instance's tip no longer counts down (was \"$tip\", now \"$(wv_tip)\")"
wv_ok "the first instance's icon counts on: \"$(wv_tip)\""
wv_pointer_away
wv_screenshot after-second-start >/dev/null

# Closing the main window from outside (taskkill without /f posts WM_CLOSE to the process's
# windows) removes the icon and ends the program with exit code 0.
wv_wine 30 taskkill /im Wallvane.exe >/dev/null 2>&1 || wv_fail "taskkill could not reach the program"
wv_wait_exit 30 "$first" || wv_fail "the program still runs 30 s after its main window was closed"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "closing the main window ended the program with exit code $WV_EXIT_CODE"
wv_driver 60 no-tip "$WV_TIP_PATTERN" 30 || wv_fail "the tray icon is still shown after the close"
wv_ok "closing the main window removes the icon and ends the program with exit code 0"
wv_screenshot after-close >/dev/null
wv_end
