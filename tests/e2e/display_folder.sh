#!/usr/bin/env bash
# A folder of its own for a display: with one picture per display and two folders, the options
# dialog keeps a row for the Wine desktop's one display under the display's identity; given the
# second folder there, the display shows only that folder's pictures, also after a restart. Its
# own picture size Fill then covers the display with those 800 x 600 pictures, where the one
# picture size Centre left the desktop colour around them. With the pointer over the display,
# Wallvane.exe /next-display and the menu's Next on This Display change its picture, and
# Previous Picture brings the one before back.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

second=$WV_DIR/second
second_win="$WV_DIR_WIN\\second"
wv_pictures sample-3-shapes.jpg sample-5-checks.bmp
mkdir -p "$second"
mv "$WV_PICTURES"/sample-{3-shapes.jpg,5-checks.bmp} "$second/"
wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg sample-4-stripes.jpg
wv_desktop_values '58 110 165' 0
wv_settings BackgroundPath="$WV_PICTURES_WIN" MoreFolders="$second_win" \
    TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 MultiMon=1 OrderRandom=0

tip_picture() { wv_tip | sed -n 's/^\(sample-[0-9]-[a-z]*\.\(jpg\|bmp\)\) - .*/\1/p'; }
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
        [[ $shown == sample-3-shapes.jpg || $shown == sample-5-checks.bmp ]] ||
            wv_fail "the display showed $shown, not a picture of its folder ($1, change $change)"
        wv_driver 120 change-now-wait 30 >/dev/null || wv_fail "Change Now did not end ($1)"
        wv_poll 10 tip_names_a_picture || wv_fail "the tip names no picture ($1)"
    done
    wv_ok "the display shows only its folder's pictures ($1)"
}
# The composite's top left corner: the desktop colour around a centred 800 x 600 picture, a
# picture's colour where it covers the display.
corner() { wv_pixel "$WV_TEMP_BITMAP" 0 0; }
for run in "first run" "after a restart"; do
    wv_start
    wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no composition within 30 s ($run)"
    shows_only_the_second_folder "$run"
    [[ $(corner) == 58,110,165 ]] || wv_fail "centred, the corner is $(corner), not the desktop colour"
    wv_driver 90 command exit || wv_fail "could not choose Exit"
    wv_wait_exit 30 || wv_fail "Wallvane did not end"
done
wv_ok "centred as the one picture size says, the desktop colour is around the pictures"

wv_reg_add "$display_key" PictureSize REG_DWORD 1 || wv_fail "could not give the display Fill"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no composition within 30 s (Fill)"
shows_only_the_second_folder "its own size Fill"
[[ $(corner) != 58,110,165 ]] || wv_fail "filled, the corner still shows the desktop colour"
wv_screenshot filled >/dev/null
wv_ok "the display's own Fill covers it with its folder's pictures"

desktop=$(xdotool search --name "^$WV_DESKTOP_TITLE\$" | head -n 1)
[[ -n $desktop ]] || wv_fail "no Wine desktop window to point into"
xdotool mousemove --window "$desktop" 500 300 || wv_fail "xdotool could not move the pointer"
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }
checksum_is() { [[ $(wv_checksum "$WV_TEMP_BITMAP") == "$1" ]]; }
before=$(wv_checksum "$WV_TEMP_BITMAP")
(cd "$WV_DIR" && exec timeout -k 5 60 "$WALLVANE_WINE" "$WALLVANE_EXE" /next-display) \
    >>"$WALLVANE_ARTEFACTS/$WV_TEST-switch.log" 2>&1 &
switch_pid=$!
WV_PIDS+=("$switch_pid")
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /next-display still runs after 30 s"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "/next-display ended with $WV_EXIT_CODE, not 0"
wv_poll 30 checksum_differs "$before" || wv_fail "/next-display did not change the picture"
wv_ok "/next-display changes the picture of the display under the pointer"
second_sum=$(wv_checksum "$WV_TEMP_BITMAP")
wv_driver 90 command next-on-display || wv_fail "could not choose Next on This Display"
wv_poll 30 checksum_differs "$second_sum" || wv_fail "Next on This Display did not change the picture"
wv_ok "the menu's Next on This Display changes it again"
wv_driver 90 command previous-picture || wv_fail "could not choose Previous Picture"
wv_poll 30 checksum_is "$second_sum" || wv_fail "Previous Picture did not bring the one before back"
wv_ok "Previous Picture brings the composition before back"
wv_end
