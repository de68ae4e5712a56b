#!/usr/bin/env bash
# A picture that cannot be decoded: a text file named bad.jpg as the only picture. The first
# change reports "JPEG error #<n>." in the program's message box and leaves the wallpaper alone;
# the program runs on: its count-down goes on while the box is open, it still answers the menu
# after the box is closed, and once a good picture is there it changes the wallpaper.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

echo "This is a text file, not a JPEG picture." >"$WV_PICTURES/bad.jpg"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_start

text=$(wv_driver 40 msgbox 30) || wv_fail "no message box within 30 s of start"
[[ $text =~ ^JPEG\ error\ \#[0-9]+\.$ ]] || wv_fail "the message box says \"$text\", not \"JPEG error #<n>.\""
wv_ok "the first change reports \"$text\""
wv_screenshot message-box >/dev/null
[[ -z $(wv_wallpaper) ]] || wv_fail "the wallpaper changed to \"$(wv_wallpaper)\" although the picture is bad"
wv_check "no temporary bitmap was written" test ! -e "$WV_TEMP_BITMAP"
tip=$(wv_driver 60 wait-tip '^bad\.jpg - 59:[0-9]{2}$' 30) ||
    wv_fail "while the box is open the tip does not count down with the failed pick's name"
wv_ok "the count-down goes on while the box is open: \"$tip\""

wv_driver 60 msgbox 5 dismiss >/dev/null || wv_fail "could not close the message box"
wv_check "the program runs on after the box is closed" wv_running
wv_driver 30 main-window 5 >/dev/null || wv_fail "the main window is gone"

# Change Now still works: the same picture fails the same way.
wv_driver 90 command change-now || wv_fail "could not choose Change Now"
again=$(wv_driver 60 msgbox 30 dismiss) || wv_fail "Change Now on the bad picture shows no message box"
[[ $again == "$text" ]] || wv_fail "Change Now reports \"$again\", expected \"$text\" again"
wv_ok "Change Now answers and reports \"$again\" again"

# With a good picture beside it, the next change (cycled order) picks it and succeeds.
wv_pictures sample-2-plasma.jpg
wv_driver 90 command change-now || wv_fail "could not choose Change Now"
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
    wv_fail "Change Now with a good picture did not set the wallpaper (it is \"$(wv_wallpaper)\")"
wv_check "the temporary bitmap is a 1024x768 Windows bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
shows_picture() {
    shot=$(wv_screenshot good-picture)
    wv_similar "$WV_PICTURES/sample-2-plasma.jpg" "$shot" >/dev/null
}
wv_poll 30 shows_picture || wv_fail "the desktop does not show the good picture ($shot)"
wv_driver 30 no-msgbox 2 >/dev/null || wv_fail "a message box came with the good picture"
wv_ok "with a good picture the change succeeds and no message box shows"
wv_end
