#!/usr/bin/env bash
# Photos stood upright by their Exif orientation: four 320x240 JPEGs tagged 6 (turned right), 8
# (turned left), 3 (upside down) and 5 (mirrored across the diagonal) are shown in turn with Change
# Now. On one display the temporary bitmap is the upright picture at its turned size; with one
# picture per display (Centre) the composite holds the upright picture centred in the desktop
# colour. Each is checked against ImageMagick's decoding of the stored picture, turned, to 36 dB
# PSNR or more (the two JPEG decoders may differ a little; a wrong turn differs by far more).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# The turn that stands a picture with each tag upright, as ImageMagick options.
declare -A turn=([6]="-rotate 90" [8]="-rotate 270" [3]="-rotate 180" [5]="-transpose")
orientations=(6 8 3 5)

# exif_segment VALUE: a JPEG APP1 Exif segment (big-endian TIFF) whose one tag is the orientation.
exif_segment() {
    printf '\xff\xe1\x00\x22Exif\x00\x00MM\x00\x2a\x00\x00\x00\x08'
    printf '\x00\x01\x01\x12\x00\x03\x00\x00\x00\x01\x00'
    printf '%b' "\\x$(printf %02x "$1")"
    printf '\x00\x00\x00\x00\x00\x00'
}

wv_pictures sample-2-plasma.jpg
stored=$WV_TMP/stored.jpg
convert "$WV_PICTURES/sample-2-plasma.jpg" -resize 320x240! -quality 92 "$stored" ||
    wv_fail "could not make the stored picture"
rm -f "$WV_PICTURES/sample-2-plasma.jpg"
for value in "${orientations[@]}"; do
    tagged=$WV_PICTURES/turned-$value.jpg
    { head -c 2 "$stored" && exif_segment "$value" && tail -c +3 "$stored"; } >"$tagged" ||
        wv_fail "could not write $tagged"
    # shellcheck disable=SC2086 # the turn is several options
    convert "$stored" ${turn[$value]} "$WV_TMP/upright-$value.png" ||
        wv_fail "could not turn the stored picture for orientation $value"
    # The segment is read as Exif by another reader too, which turns the picture the same way.
    [[ $(identify -format '%[EXIF:Orientation]' "$tagged" 2>/dev/null) == "$value" ]] ||
        wv_fail "ImageMagick does not read orientation $value from $tagged"
    convert "$tagged" -auto-orient "$WV_TMP/auto-$value.png" ||
        wv_fail "ImageMagick could not turn $tagged"
    [[ $(compare -metric AE "$WV_TMP/auto-$value.png" "$WV_TMP/upright-$value.png" null: 2>&1) == 0 ]] ||
        wv_fail "ImageMagick's own turn of orientation $value is not ${turn[$value]}"
done
wv_ok "four tagged JPEGs made: orientations ${orientations[*]}"

# psnr EXPECTED ACTUAL: prints how well the two pictures agree; true at 36 dB or more.
psnr() {
    local value
    value=$(compare -metric PSNR "$1" "$2" null: 2>&1 | sed -n 's/^\(inf\|[0-9.]*\).*/\1/p')
    echo "${value:-unknown}"
    [[ $value == inf ]] || awk -v p="${value:-0}" 'BEGIN { exit !(p >= 36) }'
}

# The orientation of the picture the tip names; fails while it names none of them.
shown_orientation() {
    local tip
    tip=$(wv_tip 2>/dev/null) || return 1
    sed -n 's/^turned-\([0-9]\)\.jpg - .*/\1/p' <<<"$tip" | grep .
}

# shows_upright VALUE MULTI: the temporary bitmap is the upright picture of orientation VALUE,
# alone (MULTI 0) or centred on the 1024x768 desktop (MULTI 1). Sets difference.
shows_upright() {
    local expected=$WV_TMP/upright-$1.png size width height
    size=$(identify -format '%w %h' "$expected") || return 1
    read -r width height <<<"$size"
    if (($2 == 0)); then
        wv_is_bmp "$WV_TEMP_BITMAP" "$width" "$height" || return 1
        difference=$(psnr "$expected" "$WV_TEMP_BITMAP")
        return
    fi
    wv_is_bmp "$WV_TEMP_BITMAP" 1024 768 || return 1
    local left=$(((1024 - width) / 2)) top=$(((768 - height) / 2)) spot x y colour
    for spot in "0 0" "1023 767" "$((left - 1)) $((top + 5))" "$((left + width)) $((top + 5))" \
        "$((left + 5)) $((top - 1))" "$((left + 5)) $((top + height))"; do
        read -r x y <<<"$spot"
        colour=$(wv_pixel "$WV_TEMP_BITMAP" "$x" "$y")
        [[ $colour == 58,110,165 ]] || return 1
    done
    convert "$WV_TEMP_BITMAP" -crop "${width}x${height}+$left+$top" +repage "$WV_TMP/placed.png" ||
        return 1
    difference=$(psnr "$expected" "$WV_TMP/placed.png")
}

# run_through MULTI: with the program running, each of the four pictures in turn (Change Now
# moves on) is shown upright; then Exit.
run_through() {
    local seen=() value previous='' what
    ((${1} == 0)) && what="on one display" || what="in the composite"
    while ((${#seen[@]} < ${#orientations[@]})); do
        if [[ -n $previous ]]; then
            wv_driver 90 command change-now || wv_fail "could not choose Change Now"
        fi
        other_picture() { value=$(shown_orientation) && [[ $value != "$previous" ]]; }
        wv_poll 30 other_picture || wv_fail "the tip names no new tagged picture (\"$(wv_tip)\")"
        [[ " ${seen[*]} " == *" $value "* ]] && wv_fail "orientation $value is shown a second time"
        difference=
        wv_poll 30 shows_upright "$value" "$1" ||
            wv_fail "orientation $value is not shown upright $what (PSNR ${difference:-none} dB;" \
                "the bitmap is $(identify -format '%wx%h' "$WV_TEMP_BITMAP" 2>/dev/null))"
        wv_ok "orientation $value is shown upright $what (PSNR $difference dB)"
        seen+=("$value")
        previous=$value
    done
    wv_driver 30 command exit || wv_fail "could not choose Exit"
    wv_wait_exit 30 || wv_fail "the program did not end after Exit"
}

wv_desktop_values '58 110 165' 0
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_start
run_through 0

wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 MultiMon=1 PictureSize=0
rm -f "$WV_TEMP_BITMAP"
wv_start
run_through 1
wv_screenshot upright-composite >/dev/null
wv_end
