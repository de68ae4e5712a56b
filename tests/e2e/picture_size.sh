#!/usr/bin/env bash
# One picture per display, sized to Wine's one 1024x768 display: "PictureSize" 1 (Fill) scales a
# 1600x900 picture to 1365x768 and crops its middle 1024 columns, and so does 3 (Span), whose one
# picture covers the rectangle of all displays; "PictureSize" 2 (Fit) scales a
# 900x1600 picture to 432x768, centred between bands of the desktop colour. Each composite is
# checked against ImageMagick's resize of the same picture, to the quality the scaling promises
# (PSNR of 36 dB or more). With "BlurredBars" 1, Fit's bands are the picture filled to the display,
# blurred and darkened, against ImageMagick's Gaussian blur of it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# matches EXPECTED ACTUAL: true when the two pictures agree to 36 dB or more; says how well.
matches() {
    local psnr
    psnr=$(compare -metric PSNR "$1" "$2" null: 2>&1 | sed -n 's/^\(inf\|[0-9.][0-9.]*\).*/\1/p')
    echo "${psnr:-unknown}"
    [[ $psnr == inf ]] || awk -v p="${psnr:-0}" 'BEGIN { exit !(p >= 36) }'
}

wv_pictures sample-2-plasma.jpg
source_picture=$WV_TMP/plasma.jpg
mv "$WV_PICTURES/sample-2-plasma.jpg" "$source_picture"
wv_desktop_values '58 110 165' 0

# compose SIZE WIDTH HEIGHT [BLURRED]: one change with PictureSize SIZE, BlurredBars BLURRED
# (default 0) and a WIDTHxHEIGHT picture, which it leaves in $WV_TMP/picture.png as the program
# decodes it.
compose() {
    rm -f "$WV_PICTURES"/*
    convert "$source_picture" -resize "$2x$3!" -quality 92 "$WV_PICTURES/picture.jpg" ||
        wv_fail "could not make the $2x$3 picture"
    convert "$WV_PICTURES/picture.jpg" "$WV_TMP/picture.png" || wv_fail "could not decode the picture"
    wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
        MultiMon=1 PictureSize="$1" BlurredBars="${4:-0}"
    rm -f "$WV_TEMP_BITMAP"
    wv_start
    made() { [[ -f $WV_TEMP_BITMAP ]] && wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"; }
    wv_poll 30 made || wv_fail "no multi-display change within 30 s with PictureSize $1"
    wv_check "the composite is a 1024x768 bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
    wv_driver 30 command exit || wv_fail "could not choose Exit"
    wv_wait_exit 30 || wv_fail "the program did not end after Exit"
}

# Fill: the scaled picture's middle covers the whole display.
compose 1 1600 900
convert "$WV_TMP/picture.png" -filter Lanczos -resize 1365x768! -crop 1024x768+170+0 +repage \
    "$WV_TMP/fill-expected.png" || wv_fail "could not scale the picture"
psnr=$(matches "$WV_TMP/fill-expected.png" "$WV_TEMP_BITMAP") ||
    wv_fail "the Fill composite is not the filled picture (PSNR $psnr dB)"
wv_ok "PictureSize 1 fills the display with the picture's middle (PSNR $psnr dB)"

# Span: one picture over the rectangle of all displays, here Wine's one display, as Fill does.
compose 3 1600 900
psnr=$(matches "$WV_TMP/fill-expected.png" "$WV_TEMP_BITMAP") ||
    wv_fail "the Span composite is not the picture over the virtual screen (PSNR $psnr dB)"
wv_ok "PictureSize 3 spans one picture over the virtual screen (PSNR $psnr dB)"

# Fit: the whole picture at the display's height, the desktop colour either side.
compose 2 900 1600
for spot in "0 0" "295 400" "728 400" "1023 767"; do
    set -- $spot
    colour=$(wv_pixel "$WV_TEMP_BITMAP" "$1" "$2")
    [[ $colour == 58,110,165 ]] || wv_fail "the Fit composite's pixel $1,$2 is $colour, not the desktop colour"
done
convert "$WV_TMP/picture.png" -filter Lanczos -resize 432x768! "$WV_TMP/fit-expected.png" ||
    wv_fail "could not scale the picture"
convert "$WV_TEMP_BITMAP" -crop 432x768+296+0 +repage "$WV_TMP/fit-middle.png" ||
    wv_fail "could not crop"
psnr=$(matches "$WV_TMP/fit-expected.png" "$WV_TMP/fit-middle.png") ||
    wv_fail "the Fit composite is not the fitted picture (PSNR $psnr dB)"
wv_ok "PictureSize 2 fits the whole picture between bands of the desktop colour (PSNR $psnr dB)"
wv_screenshot picture-size-fit >/dev/null

# Fit with blurred bars: the picture as before, and either side the picture filled to the display,
# blurred with a radius of about 1/40 of its width and darkened to 0.8, not the desktop colour.
compose 2 900 1600 1
convert "$WV_TEMP_BITMAP" -crop 432x768+296+0 +repage "$WV_TMP/fit-middle.png" ||
    wv_fail "could not crop"
psnr=$(matches "$WV_TMP/fit-expected.png" "$WV_TMP/fit-middle.png") ||
    wv_fail "the Fit composite with blurred bars is not the fitted picture (PSNR $psnr dB)"
colour=$(wv_pixel "$WV_TEMP_BITMAP" 10 400)
[[ $colour != 58,110,165 ]] || wv_fail "the blurred bar at 10,400 is the desktop colour"
convert "$WV_TMP/picture.png" -filter Lanczos -resize 1024x1820! -crop 1024x768+0+526 +repage \
    -blur 0x39 -evaluate multiply 0.8 "$WV_TMP/bars-expected.png" || wv_fail "could not blur the picture"
for bar in 296x768+0+0 296x768+728+0; do
    convert "$WV_TEMP_BITMAP" -crop "$bar" +repage "$WV_TMP/bar.png" &&
        convert "$WV_TMP/bars-expected.png" -crop "$bar" +repage "$WV_TMP/bar-expected.png" ||
        wv_fail "could not crop the bar $bar"
    psnr=$(compare -metric PSNR "$WV_TMP/bar-expected.png" "$WV_TMP/bar.png" null: 2>&1 |
        sed -n 's/^\([0-9.][0-9.]*\).*/\1/p')
    awk -v p="${psnr:-0}" 'BEGIN { exit !(p >= 40) }' ||
        wv_fail "the bar $bar is not a blur of the picture (PSNR ${psnr:-unknown} dB against a Gaussian blur)"
    wv_ok "the bar $bar is the picture blurred and darkened (PSNR $psnr dB against a Gaussian blur)"
done
wv_screenshot picture-size-fit-blurred-bars >/dev/null
wv_end
