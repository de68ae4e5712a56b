#!/usr/bin/env bash
# Pictures from two folders: in cycled order the changes go through the first folder's pictures
# and then the second's, the tip naming each picture within its own folder; the second folder
# comes from the further folders of the settings, and is still used after a restart.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

second=$WV_DIR/second
second_win="$WV_DIR_WIN\\second"
wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
mkdir -p "$second"
mv "$WV_PICTURES/sample-2-plasma.jpg" "$second/"
wv_pictures sample-3-shapes.jpg
# The cycle over both folders: the first folder's pictures in order, then the second's.
cycle=(sample-1-gradient.jpg sample-3-shapes.jpg sample-2-plasma.jpg)

wv_settings BackgroundPath="$WV_PICTURES_WIN" MoreFolders="$second_win" \
    TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 OrderRandom=0

# The picture the tip names; empty while it names none.
tip_picture() { wv_tip | sed -n 's/^\(sample-[0-9]-[a-z]*\.jpg\) - .*/\1/p'; }
# The position of a picture in the cycle; fails for any other.
position() {
    local i
    for i in "${!cycle[@]}"; do
        [[ ${cycle[i]} == "$1" ]] && { echo "$i"; return 0; }
    done
    return 1
}
tip_is() { [[ $(tip_picture) == "$1" ]]; }

# Four changes after the first (whose pick is random) go round the cycle in its order.
goes_round() {
    local shown index step next
    wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s ($1)"
    wv_poll 30 position_of_tip || wv_fail "the tip names no picture of either folder ($1)"
    shown=$(tip_picture)
    index=$(position "$shown")
    for step in 1 2 3 4; do
        next=${cycle[$(((index + step) % 3))]}
        wv_driver 90 command change-now || wv_fail "could not choose Change Now"
        wv_poll 30 tip_is "$next" ||
            wv_fail "change $step after $shown ($1) showed \"$(tip_picture)\", not $next"
    done
    wv_ok "cycled order goes through both folders in the list's order ($1)"
}
position_of_tip() { position "$(tip_picture)" >/dev/null; }

wv_start
goes_round "first run"
wv_screenshot second-folder >/dev/null
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "Wallvane did not end"
wv_start
goes_round "after a restart"
wv_end
