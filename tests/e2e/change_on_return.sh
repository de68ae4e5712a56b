#!/usr/bin/env bash
# A change when the user comes back: with "Change when I sign in, unlock or wake the computer"
# on, a session unlock posted to the main window, with the resume from sleep that comes with it,
# changes the picture once, within seconds, and the count-down starts over.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg sample-3-shapes.jpg
# A long interval and cycled order: no timed change interferes, and each change is the next
# picture, so that a second change would show a third one.
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 ChangeOnReturn=1
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
tip=$(wv_driver 60 wait-tip "^sample-[123]-[a-z]+\\.jpg - 59:[0-9]{2}\$" 30) ||
    wv_fail "the tip names no picture after the first change"
first=${tip%% - *}
first_sum=$(wv_checksum "$WV_TEMP_BITMAP")
wv_ok "the first change shows $first"

# The start's change is the sign-in's: a return is heard only some seconds after it.
sleep 12
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }
wv_driver 30 come-back unlock || wv_fail "could not post the session unlock"
wv_driver 30 come-back resume || wv_fail "could not post the resume"
posted_at=$SECONDS
wv_poll 30 checksum_differs "$first_sum" || wv_fail "the unlock changed nothing within 30 s"
second_sum=$(wv_checksum "$WV_TEMP_BITMAP")
tip=$(wv_driver 60 wait-tip "^sample-[123]-[a-z]+\\.jpg - 59:[0-9]{2}\$" 30) ||
    wv_fail "the tip names no picture with a full count after the unlock"
second=${tip%% - *}
[[ $second != "$first" ]] || wv_fail "the tip still names $first"
wv_ok "within $((SECONDS - posted_at)) s of the unlock the picture is $second and the count started over"

# Once: the burst of an unlock and a resume gives no second change.
sleep 12
[[ $(wv_checksum "$WV_TEMP_BITMAP") == "$second_sum" ]] ||
    wv_fail "the temporary bitmap changed again after the unlock"
tip=$(wv_tip) || wv_fail "no tip"
[[ $tip == "$second - "* ]] || wv_fail "the tip names another picture: $tip"
wv_ok "no second change: the tip still names $second"

wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
