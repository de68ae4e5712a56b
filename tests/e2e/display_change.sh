#!/usr/bin/env bash
# A change of the display mode, as a docking station or a resolution change makes it: with one
# picture per display, Wallvane composes the picture showing again for the new size within
# seconds, without a new pick. Two pictures in cycled order: the composite after the change holds
# the same picture (the other one would differ by far), centred in the desktop colour of the new
# size, and the tip still names it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-2-plasma.jpg sample-3-shapes.jpg
for name in sample-2-plasma sample-3-shapes; do
    convert "$WV_PICTURES/$name.jpg" -resize 400x300! -quality 92 "$WV_PICTURES/$name-small.jpg" ||
        wv_fail "could not make the small picture"
    rm -f "$WV_PICTURES/$name.jpg"
done

# middle_is PICTURE WIDTH HEIGHT: the composite is WIDTHxHEIGHT with PICTURE centred in it.
middle_is() {
    local left=$((($2 - 400) / 2)) top=$((($3 - 300) / 2)) difference
    wv_is_bmp "$WV_TEMP_BITMAP" "$2" "$3" || return 1
    [[ $(wv_pixel "$WV_TEMP_BITMAP" 0 0) == 58,110,165 ]] || return 1
    convert "$WV_TEMP_BITMAP" -crop "400x300+$left+$top" +repage "$WV_TMP/middle.png" || return 1
    difference=$(compare -metric RMSE "$WV_PICTURES/$1" "$WV_TMP/middle.png" null: 2>&1 |
        sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p')
    [[ -n $difference ]] && awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }'
}

wv_start_multi_display
tip=$(wv_driver 60 wait-tip "^sample-[23]-[a-z]+-small\\.jpg - " 30) ||
    wv_fail "the tip names no picture"
shown=${tip%% - *}
wv_poll 30 middle_is "$shown" 1024 768 || wv_fail "the first composite is not $shown centred in 1024x768"
wv_ok "the first composite shows $shown centred in 1024x768"

mode=$(wv_driver 30 display-mode 800 600) || wv_fail "the display mode could not be set (now $mode)"
wv_ok "the display mode is now $mode"
changed_at=$SECONDS
wv_poll 30 middle_is "$shown" 800 600 ||
    wv_fail "no 800x600 composite of $shown within 30 s of the mode change"
wv_ok "within $((SECONDS - changed_at)) s the composite is 800x600 and shows $shown again"
wv_driver 30 wait-tip "^${shown//./\\.} - " 5 >/dev/null ||
    wv_fail "the tip no longer names $shown"
wv_check "the wallpaper is still the temporary bitmap" wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"
wv_screenshot display-change >/dev/null

wv_driver 30 display-mode 1024 768 >/dev/null || wv_fail "the display mode could not be set back"
wv_poll 30 middle_is "$shown" 1024 768 || wv_fail "no 1024x768 composite after the mode came back"
wv_ok "the mode set back gives a 1024x768 composite of $shown again"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
