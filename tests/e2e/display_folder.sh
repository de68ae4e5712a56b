#!/usr/bin/env bash
# A folder of its own for a display: with one picture per display and two folders, the options
# dialog keeps a row for the Wine desktop's one display under the display's identity; given the
# second folder there, the display shows only that folder's pictures, also after a restart.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

second=$WV_DIR/second
second_win="$WV_DIR_WIN\\second"
wv_pictures sample-2-plasma.jpg sample-4-stripes.jpg
mkdir -p "$second"
mv "$WV_PICTURES"/sample-{2-plasma,4-stripes}.jpg "$second/"
wv_pictures sample-1-gradient.jpg sample-3-shapes.jpg
wv_desktop_values '58 110 165' 0
wv_settings BackgroundPath="$WV_PICTURES_WIN" MoreFolders="$second_win" \
    TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 MultiMon=1

tip_picture() { wv_tip | sed -n 's/^\(sample-[0-9]-[a-z]*\.jpg\) - .*/\1/p'; }
tip_names_a_picture() { [[ -n $(tip_picture) ]]; }

wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first composition within 30 s"
# OK in the options dialog keeps the display's row (every folder, as for a display seen for the
# first time) in a subkey named after the display.
wv_driver 90 command options || wv_fail "could not open the options dialog"
wv_driver 60 wait-window '#32770' 30 >/dev/null || wv_fail "the options dialog did not open"
wv_screenshot options >/dev/null
wv_driver 20 key return || wv_fail "could not press OK in the options dialog"
wv_driver 60 no-window '#32770' 30 || wv_fail "the options dialog did not close on OK"
displays_key='HKCU\Software\Kestrow\Wallvane\Displays'
display_key=$(wv_wine 30 reg query "$displays_key" 2>/dev/null | tr -d '\r' | grep -i '^HKEY_CURRENT_USER.*\\Displays\\' | head -n 1)
[[ -n $display_key ]] || wv_fail "OK kept no row of the display under $displays_key"
wv_ok "the display's row is kept under $display_key"

wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "Wallvane did not end"
wv_reg_add "$display_key" Folder REG_SZ "$second_win" || wv_fail "could not give the display a folder"

shows_only_the_second_folder() {
    local change shown
    wv_poll 30 tip_names_a_picture || wv_fail "the tip names no picture ($1)"
    for change in 1 2 3 4 5 6; do
        shown=$(tip_picture)
        [[ $shown == sample-2-plasma.jpg || $shown == sample-4-stripes.jpg ]] ||
            wv_fail "the display showed $shown, not a picture of its folder ($1, change $change)"
        wv_driver 120 change-now-wait 30 >/dev/null || wv_fail "Change Now did not end ($1)"
        wv_poll 10 tip_names_a_picture || wv_fail "the tip names no picture ($1)"
    done
    wv_ok "the display shows only its folder's pictures ($1)"
}
for run in "first run" "after a restart"; do
    wv_start
    wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no composition within 30 s ($run)"
    shows_only_the_second_folder "$run"
    wv_driver 90 command exit || wv_fail "could not choose Exit"
    wv_wait_exit 30 || wv_fail "Wallvane did not end"
done
wv_end
