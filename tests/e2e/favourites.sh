#!/usr/bin/env bash
# Favourites through the tray menu: with three pictures in random order, "Favo&urite" marks the
# picture showing (favourites.txt names it, the menu shows a tick beside the item) and chosen
# again unmarks it (the menu as before). Marked again, it survives a restart (its tick too), and
# with FavouritesPick "only favourites" every change shows that picture, where random order
# never shows the same picture twice in a row otherwise; unmarked, a change shows another.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg sample-3-shapes.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=1

tip_picture() { wv_tip | sed -n 's/^\(sample-[0-9]-[a-z]*\.jpg\) - .*/\1/p'; }
tip_names_a_picture() { [[ -n $(tip_picture) ]]; }
favourites_file() { ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/favourites.txt 2>/dev/null; }
# favourites_are [PICTURE...]: favourites.txt holds its header and the paths of PICTUREs.
favourites_are() {
    local file expected picture
    file=$(favourites_file) || return 1
    expected=$(printf 'Wallvane favourite pictures 1\n'
        for picture in "$@"; do printf '%s\\%s\n' "$WV_PICTURES_WIN" "$picture"; done)
    [[ $(cat "$file") == "$expected" ]]
}
# menu_shot STEP: the open tray menu, cut out of a screenshot of the desktop; prints its path.
menu_shot() {
    local rect left top right bottom shot
    wv_click_icon 3
    rect=$(wv_driver 60 wait-window '#32768' 30) || wv_fail "a right click on the icon opens no menu"
    read -r _ left top right bottom <<<"$rect"
    shot=$(wv_screenshot "$1")
    wv_driver 20 key escape || wv_fail "could not close the menu"
    wv_driver 60 no-window '#32768' 30 || wv_fail "the menu did not close"
    wv_pointer_away
    wv_crop "$shot" "$((right - left))x$((bottom - top))+$left+$top" "$1-menu"
}
# The number of pixels in which two pictures differ.
pixels_apart() { compare -metric AE "$1" "$2" null: 2>&1 | sed 's/ .*//'; }

wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_poll 30 tip_names_a_picture || wv_fail "the tip names no picture"
favourite=$(tip_picture)
# The temporary bitmap of the favourite: what every change with only favourites writes again.
favourite_sum=$(wv_checksum "$WV_TEMP_BITMAP")
plain_menu=$(menu_shot unmarked)

wv_driver 90 command favourite || wv_fail "could not choose Favourite"
wv_poll 10 favourites_are "$favourite" || wv_fail "favourites.txt does not name $favourite"
ticked_menu=$(menu_shot marked)
[[ $(pixels_apart "$plain_menu" "$ticked_menu") != 0 ]] ||
    wv_fail "the menu looks the same with the picture marked"
wv_ok "Favourite marks $favourite: favourites.txt names it, and the menu shows its tick"

wv_driver 90 command favourite || wv_fail "could not choose Favourite again"
wv_poll 10 favourites_are || wv_fail "favourites.txt still names $favourite after unmarking it"
[[ $(pixels_apart "$plain_menu" "$(menu_shot unmarked-again)") == 0 ]] ||
    wv_fail "the menu does not look as before once the picture is unmarked"
wv_ok "Favourite chosen again unmarks it: favourites.txt is empty, the menu as before"

wv_driver 90 command favourite || wv_fail "could not mark $favourite again"
wv_poll 10 favourites_are "$favourite" || wv_fail "favourites.txt does not name $favourite again"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "Wallvane did not end"

wv_reg_add 'HKCU\Software\Kestrow\Wallvane' FavouritesPick REG_DWORD 2 ||
    wv_fail "could not choose only favourites"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change after the restart"
for change in 1 2 3 4 5; do
    wv_driver 120 change-now-wait 30 >/dev/null || wv_fail "Change Now $change did not end"
    [[ $(wv_checksum "$WV_TEMP_BITMAP") == "$favourite_sum" ]] ||
        wv_fail "with only favourites, change $change showed another picture than $favourite"
done
wv_check "favourites.txt still names $favourite" favourites_are "$favourite"
wv_poll 10 tip_names_a_picture || wv_fail "the tip names no picture after the restart"
[[ $(tip_picture) == "$favourite" ]] || wv_fail "the tip names $(tip_picture), not $favourite"
ticked_menu=$(menu_shot marked-after-restart)
wv_ok "after a restart $favourite is still a favourite, and only favourites shows nothing else"

# No favourite left: the tick goes, only favourites shows every picture, and random order
# another one than the picture showing.
wv_driver 90 command favourite || wv_fail "could not unmark $favourite"
wv_poll 10 favourites_are || wv_fail "favourites.txt still names $favourite"
[[ $(pixels_apart "$ticked_menu" "$(menu_shot unmarked-after-restart)") != 0 ]] ||
    wv_fail "after the restart the menu showed no tick beside the favourite"
wv_driver 120 change-now-wait 30 >/dev/null || wv_fail "Change Now did not end"
[[ $(wv_checksum "$WV_TEMP_BITMAP") != "$favourite_sum" ]] ||
    wv_fail "with no favourite left, the change showed $favourite again"
wv_ok "with no favourite left the change shows another picture"
wv_end
