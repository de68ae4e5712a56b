#!/usr/bin/env bash
# Leftovers of changes cut off in earlier runs (a shutdown or `taskkill /f` while a change writes
# its new file beside the temporary bitmap): at start the program removes the files of its own
# naming there ("~wv", 8 lower-case hex digits, ".tmp"), and nothing else in that folder.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60
folder=$(dirname "$WV_TEMP_BITMAP")
leftovers=("~wv0badf00d.tmp" "~wv12345678.tmp")
others=("~wv0badf00d.tmp.bak" "~wvnotes12.tmp" "~wv0badf00.tmp" "notes.txt")
for name in "${leftovers[@]}"; do
    head -c 3000000 /dev/zero >"$folder/$name"
done
for name in "${others[@]}"; do
    printf 'keep' >"$folder/$name"
done

wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
    wv_fail "the wallpaper did not become $WV_TEMP_BITMAP_WIN within 30 s (it is \"$(wv_wallpaper)\")"
for name in "${leftovers[@]}"; do
    [[ ! -e $folder/$name ]] || wv_fail "the leftover $name is still there"
done
wv_ok "the leftovers ${leftovers[*]} are gone"
for name in "${others[@]}"; do
    [[ $(cat "$folder/$name" 2>/dev/null) == keep ]] || wv_fail "$name was touched"
done
wv_ok "the other files stay: ${others[*]}"
wv_check "the temporary bitmap is a 1024x768 Windows bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
wv_end
