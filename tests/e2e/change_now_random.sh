#!/usr/bin/env bash
# Change Now in random order over a folder of two pictures: each press shows the other picture,
# six times in a row, never the one that showed before it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=1
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }
wv_pointer_away

# The bitmaps of the two pictures: the first change's, then the first that differs from it.
sums=("$(wv_checksum "$WV_TEMP_BITMAP")")
[[ -n ${sums[0]} ]] || wv_fail "the temporary bitmap cannot be read"
for press in 1 2 3 4 5 6; do
    before=$(wv_checksum "$WV_TEMP_BITMAP")
    wv_driver 90 command change-now || wv_fail "could not choose Change Now ($press)"
    wv_poll 30 checksum_differs "$before" ||
        wv_fail "Change Now $press left the picture that was showing"
    now=$(wv_checksum "$WV_TEMP_BITMAP")
    if ((${#sums[@]} == 1)); then
        sums+=("$now")
    elif [[ $now != "${sums[0]}" && $now != "${sums[1]}" ]]; then
        wv_fail "Change Now $press shows neither of the two pictures"
    fi
    wv_ok "Change Now $press shows the other picture"
done
wv_screenshot after-six-changes >/dev/null
wv_end
