#!/usr/bin/env bash
# One picture per display, and the only "picture" the scan finds is a folder named x.bmp: the
# pick cannot be opened, so its display keeps the desktop colour. No message box shows; the
# composite, all desktop colour, is written as the temporary bitmap, tiled and made the
# wallpaper; the tip names the pick.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

mkdir -p "$WV_PICTURES/x.bmp" || wv_fail "could not make the folder x.bmp"
wv_start_multi_display
wv_driver 30 no-msgbox 3 >/dev/null || wv_fail "a message box showed: \"$(wv_driver 20 msgbox 1)\""
wv_ok "no message box"

wv_check "the composite is a 1024x768 bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
colours=$(convert "$WV_TEMP_BITMAP" -format '%k' info:) || wv_fail "could not read the composite"
colour=$(wv_pixel "$WV_TEMP_BITMAP" 0 0)
[[ $colours == 1 && $colour == 58,110,165 ]] ||
    wv_fail "the composite has $colours colours, the first $colour; expected only the desktop colour"
wv_ok "the composite is the desktop colour only"

tile=$(wv_wine 30 reg query 'HKCU\Control Panel\Desktop' /v TileWallpaper | tr -d '\r' |
    sed -n 's/^ *TileWallpaper *REG_SZ *//p')
[[ $tile == 1 ]] || wv_fail "TileWallpaper is \"$tile\", not 1"
wv_ok "tiling is set"

tip=$(wv_driver 30 wait-tip '^x\.bmp - 59:[0-9]{2}$' 10) || wv_fail "the tip does not name the pick x.bmp"
wv_ok "the tip names the pick: \"$tip\""

wv_driver 30 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
