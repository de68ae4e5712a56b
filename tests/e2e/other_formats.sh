#!/usr/bin/env bash
# The other formats, read by Windows Imaging Component: an LZW-compressed TIFF, a GIF and an ICO,
# made by ImageMagick, each the only picture in turn. Each becomes the temporary bitmap, 24 bits
# a pixel, the same pixels as ImageMagick's own decoding of the same file, and the wallpaper.
# Then a TIFF cut short: the change reports "Picture error: <the system's text>." and the
# wallpaper stays the ICO's bitmap, byte for byte.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

width=160
height=120
# Colours that vary across and down, and a disc, so that a turned or shifted picture differs.
convert -size ${width}x${height} gradient:'#c02040-#2060e0' \
    \( -size ${width}x${height} gradient:'#000000-#ffffff' -rotate 90 \) -compose multiply \
    -composite -fill '#f0d020' -draw 'circle 50,40 50,15' -depth 8 "$WV_TMP/source.png" ||
    wv_fail "could not make the source picture"
convert "$WV_TMP/source.png" -compress LZW "$WV_TMP/lzw.tif" &&
    convert "$WV_TMP/source.png" -colors 64 "$WV_TMP/palette.gif" &&
    convert "$WV_TMP/source.png" -resize 64x48\! "$WV_TMP/icon.ico" ||
    wv_fail "could not make the TIFF, the GIF and the ICO"
identify -format '%C' "$WV_TMP/lzw.tif" | grep -q LZW || wv_fail "the TIFF is not LZW-compressed"

# only FILE: the picture folder holds FILE alone.
only() {
    rm -f "$WV_PICTURES"/*
    cp "$1" "$WV_PICTURES/" || wv_fail "could not copy $1"
}

# bitmap_changed CHECKSUM: the temporary bitmap is there and no longer CHECKSUM.
bitmap_changed() {
    [[ -f $WV_TEMP_BITMAP && $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]
}

# matches FILE W H: the temporary bitmap is a 24-bit W x H bitmap with the pixels ImageMagick
# decodes from FILE (its first frame); prints the count of differing pixels.
matches() {
    local bits differing
    wv_is_bmp "$WV_TEMP_BITMAP" "$2" "$3" || { echo "not a $2x$3 bitmap"; return 1; }
    bits=$(od -An -tu2 -j28 -N2 "$WV_TEMP_BITMAP" | tr -d ' ')
    [[ $bits == 24 ]] || { echo "$bits bits a pixel"; return 1; }
    convert "$1[0]" -background '#3a6ea5' -flatten -alpha off "$WV_TMP/reference.ppm" || return 1
    differing=$(compare -metric AE "$WV_TEMP_BITMAP" "$WV_TMP/reference.ppm" null: 2>&1)
    echo "$differing pixels differ"
    [[ $differing == 0 ]]
}

wv_desktop_values '58 110 165' 0
only "$WV_TMP/lzw.tif"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
    wv_fail "the TIFF did not become the wallpaper within 30 s (it is \"$(wv_wallpaper)\")"
result=$(matches "$WV_TMP/lzw.tif" $width $height) ||
    wv_fail "the TIFF's bitmap is not ImageMagick's decoding: $result"
wv_ok "the LZW TIFF is the wallpaper, as ImageMagick decodes it ($result)"
wv_screenshot tiff >/dev/null

for picture in palette.gif:$width:$height icon.ico:64:48; do
    IFS=: read -r name w h <<<"$picture"
    before=$(wv_checksum "$WV_TEMP_BITMAP")
    only "$WV_TMP/$name"
    wv_driver 90 command change-now || wv_fail "could not choose Change Now"
    wv_poll 30 bitmap_changed "$before" || wv_fail "Change Now with $name wrote no new bitmap"
    result=$(matches "$WV_TMP/$name" "$w" "$h") ||
        wv_fail "the bitmap of $name is not ImageMagick's decoding: $result"
    wv_check "the wallpaper is the temporary bitmap" wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"
    wv_ok "$name is the wallpaper, as ImageMagick decodes it ($result)"
done
wv_screenshot ico >/dev/null

# A TIFF cut in half: what the decoder needs is gone, and the previous bitmap stays.
before=$(wv_checksum "$WV_TEMP_BITMAP")
rm -f "$WV_PICTURES"/*
head -c $(($(stat -c %s "$WV_TMP/lzw.tif") / 2)) "$WV_TMP/lzw.tif" >"$WV_PICTURES/cut.tif"
wv_driver 90 command change-now || wv_fail "could not choose Change Now"
text=$(wv_driver 40 msgbox 30 dismiss) || wv_fail "the cut TIFF shows no message box"
[[ $text =~ ^Picture\ error:\ .+ ]] || wv_fail "the message box says \"$text\", not \"Picture error: ...\""
wv_ok "the cut TIFF reports \"$text\""
[[ $(wv_checksum "$WV_TEMP_BITMAP") == "$before" ]] || wv_fail "the previous bitmap was changed"
wv_check "the wallpaper is still the temporary bitmap" wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"
wv_check "nothing is left beside the temporary bitmap" \
    test "$(find "$WV_DIR" -maxdepth 1 -name '~wv*' | wc -l)" -eq 0
wv_ok "the previous bitmap stays the wallpaper, byte for byte"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
