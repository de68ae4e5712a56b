#!/usr/bin/env bash
# One picture per display on Wine's one display: a picture smaller than the desktop ends up
# centred in the desktop colour, written as the temporary bitmap and tiled ("TileWallpaper" "1",
# with the "ResetTile" marker set because the desktop was not tiled before). A later start
# without the multi-display option restores "TileWallpaper" to "0" and removes the marker.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

desktop_key='HKCU\Control Panel\Desktop'
settings_key='HKCU\Software\Kestrow\Wallvane'

# reg_value KEY NAME: the value's data as `reg query` prints it; fails when it is absent.
reg_value() {
    local line
    line=$(wv_wine 30 reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | grep -E "^ +$2 +REG_") ||
        return 1
    sed -E "s/^ +$2 +REG_[A-Z_]+ *//" <<<"$line"
}

# A 400x300 picture: centred on the 1024x768 desktop it covers 312..711 x 234..533.
picture=small.jpg
wv_pictures sample-2-plasma.jpg
convert "$WV_PICTURES/sample-2-plasma.jpg" -resize 400x300! -quality 92 "$WV_PICTURES/$picture" ||
    wv_fail "could not make the small picture"
rm -f "$WV_PICTURES/sample-2-plasma.jpg"

wv_start_multi_display
wv_check "the composite is a 1024x768 bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
[[ $(reg_value "$desktop_key" TileWallpaper) == 1 ]] ||
    wv_fail "TileWallpaper is \"$(reg_value "$desktop_key" TileWallpaper)\", not 1"
marker=$(reg_value "$settings_key" ResetTile) || wv_fail "the ResetTile marker is not set"
wv_ok "TileWallpaper is 1 and the ResetTile marker is set ($marker)"

# The composite: desktop colour around the picture, the picture in the middle.
for spot in "0 0" "1023 767" "311 400" "712 400" "500 233" "500 534"; do
    set -- $spot
    colour=$(wv_pixel "$WV_TEMP_BITMAP" "$1" "$2")
    [[ $colour == 58,110,165 ]] || wv_fail "the composite's pixel $1,$2 is $colour, not the desktop colour"
done
convert "$WV_TEMP_BITMAP" -crop 400x300+312+234 +repage "$WV_TMP/middle.png" || wv_fail "could not crop"
difference=$(compare -metric RMSE "$WV_PICTURES/$picture" "$WV_TMP/middle.png" null: 2>&1 |
    sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p')
awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.04) }' ||
    wv_fail "the middle of the composite is not the picture (difference ${difference:-unknown})"
wv_ok "the composite holds the picture centred in the desktop colour (difference $difference)"

# The desktop shows the composite: the colour left of the picture, the picture in the middle.
shows_composite() {
    shot=$(wv_screenshot multi-display-change)
    [[ $(wv_pixel "$shot" 150 400) == 58,110,165 ]] || return 1
    convert "$shot" -crop 400x300+312+234 +repage "$WV_TMP/shot-middle.png" &&
        compare -metric RMSE "$WV_PICTURES/$picture" "$WV_TMP/shot-middle.png" null: 2>&1 |
        sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p' | awk '{ exit !($1 < 0.04) }'
}
wv_poll 30 shows_composite || wv_fail "the desktop does not show the picture centred in the desktop colour ($shot)"
wv_ok "the desktop shows the picture centred in the desktop colour ($shot)"

wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"

# Single display again: the marker makes the next change put the tiling back.
wv_reg_add "$settings_key" MultiMon REG_DWORD 0 ||
    wv_fail "could not switch the multi-display option off"
multi_sum=$(wv_checksum "$WV_TEMP_BITMAP")
wv_start
changed() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$multi_sum" ]]; }
wv_poll 30 changed || wv_fail "no single-display change within 30 s"
wv_check "the single-display bitmap is the picture's size" wv_is_bmp "$WV_TEMP_BITMAP" 400 300
tile_restored() { [[ $(reg_value "$desktop_key" TileWallpaper) == 0 ]]; }
wv_poll 30 tile_restored ||
    wv_fail "TileWallpaper is \"$(reg_value "$desktop_key" TileWallpaper)\" after the single-display change, not 0"
reg_value "$settings_key" ResetTile >/dev/null && wv_fail "the ResetTile marker is still there"
wv_ok "the single-display change restores TileWallpaper 0 and removes the marker"
wv_screenshot single-display-change >/dev/null
wv_end
