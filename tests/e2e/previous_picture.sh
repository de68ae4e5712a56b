#!/usr/bin/env bash
# Going back and never showing a picture again, through the tray menu: with three pictures in
# cycled order, Change Now then Previous Picture brings the first picture back, decoded afresh
# into the temporary bitmap, equal to what the first change wrote; Never Show This Picture
# changes at once, and no later change shows that picture again, also after a restart.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

pictures=(sample-1-gradient.jpg sample-2-plasma.jpg sample-3-shapes.jpg)
wv_pictures "${pictures[@]}"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
first_sum=$(wv_checksum "$WV_TEMP_BITMAP")
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }
checksum_is() { [[ $(wv_checksum "$WV_TEMP_BITMAP") == "$1" ]]; }

# The menu as a person sees it, kept as an artefact.
wv_click_icon 3
wv_driver 60 wait-window '#32768' 30 >/dev/null || wv_fail "a right click on the icon opens no menu"
wv_screenshot menu >/dev/null
wv_driver 20 key escape || wv_fail "could not close the menu"
wv_driver 60 no-window '#32768' 30 || wv_fail "the menu did not close"
wv_pointer_away

wv_driver 90 command change-now || wv_fail "could not choose Change Now"
wv_poll 30 checksum_differs "$first_sum" || wv_fail "Change Now did not change the picture"
second_sum=$(wv_checksum "$WV_TEMP_BITMAP")
wv_ok "Change Now shows another picture"

wv_driver 90 command previous-picture || wv_fail "could not choose Previous Picture"
wv_poll 30 checksum_is "$first_sum" ||
    wv_fail "Previous Picture did not bring back the first picture's bitmap"
wv_ok "Previous Picture brings the first picture back, its bitmap equal to the first change's"

# Forward again through the history: the second picture, not a new pick.
wv_driver 90 command change-now || wv_fail "could not choose Change Now"
wv_poll 30 checksum_is "$second_sum" || wv_fail "Change Now after going back did not go forward"
wv_ok "Change Now after going back shows the next entry of the history"

# The picture showing now is the second one (its bitmap second_sum): no later change may write
# that bitmap again.
wv_driver 90 command never-show || wv_fail "could not choose Never Show This Picture"
wv_poll 30 checksum_differs "$second_sum" || wv_fail "Never Show This Picture did not change at once"
wv_ok "Never Show This Picture changes at once"

changes_never_show_it() {
    local round before
    for round in 1 2 3 4; do
        before=$(wv_checksum "$WV_TEMP_BITMAP")
        wv_driver 90 command change-now || wv_fail "could not choose Change Now"
        wv_poll 30 checksum_differs "$before" || wv_fail "Change Now $round did not change the picture"
        [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$second_sum" ]] ||
            wv_fail "the excluded picture was shown again ($1, change $round)"
    done
}
changes_never_show_it "before a restart"
wv_ok "four changes later the excluded picture has not come back"

wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "Wallvane did not end"
wv_start
wv_driver 60 wait-tip "^sample-[123]-[a-z]+\\.jpg - " 30 >/dev/null ||
    wv_fail "no picture named in the tip after the restart"
changes_never_show_it "after a restart"
wv_ok "after a restart the excluded picture stays out"
wv_end
