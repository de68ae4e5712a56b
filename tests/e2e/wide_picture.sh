#!/usr/bin/env bash
# One picture per display, fitted (MultiMon 1, PictureSize 2), with a 1048576 x
# 1025 one-bit bitmap as the only picture: the bitmap reader's widest, whose fitting spans all its
# rows in the vertical filter (a ring of 17 GB, which wrapped to 16 MB in the 32-bit product's
# sizes and was written past its end). The program either shows it or reports "Out of system
# resources." in its message box, runs on, and leaves the previous bitmap as it was. This is the
# x86_64 build, where nothing wraps: it checks the sound outcome end to end; the overflow itself
# is checked with the product's 32-bit sizes in the native32 tests (ResamplerSizes, PictureSizes).
# The bitmap is a sparse file: 128 MiB as the program reads it, next to nothing on disk.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# one_bit_bmp FILE WIDTH HEIGHT: a bottom-up one-bit bitmap, every pixel grey (index 0).
one_bit_bmp() {
    python3 - "$@" <<'PY' || wv_fail "could not make the bitmap"
import struct, sys
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
stride = (width + 31) // 32 * 4
size = 62 + stride * height
header = b"BM" + struct.pack("<IHHI", size, 0, 0, 62)
info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 1, 0, stride * height, 2835, 2835, 2, 2)
palette = struct.pack("<II", 0x808080, 0xFFFFFF)
with open(path, "wb") as f:
    f.write(header + info + palette)
    f.truncate(size)
PY
}

one_bit_bmp "$WV_PICTURES/wide.bmp" 1048576 1025
wv_check "the picture is a 1048576x1025 bitmap of 134 MB" \
    test "$(stat -c %s "$WV_PICTURES/wide.bmp")" -eq $((62 + 131072 * 1025))

# The previous bitmap, which a failed change must leave as it was.
convert -size 64x48 xc:'rgb(200,30,40)' "BMP3:$WV_TEMP_BITMAP" || wv_fail "could not make the previous bitmap"
before=$(wv_checksum "$WV_TEMP_BITMAP")

wv_desktop_values '58 110 165' 0
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    MultiMon=1 PictureSize=2
wv_start

# outcome: "shown" once the wallpaper is the composite, "box" once a message box is up.
outcome() {
    if wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"; then
        echo shown
    elif wv_driver 20 msgbox 0 >/dev/null 2>&1; then
        echo box
    else
        return 1
    fi
}
result=
seen() { result=$(outcome); }
wv_poll 120 seen || wv_fail "neither a picture nor a message within 120 s of start"
case $result in
box)
    text=$(wv_driver 30 msgbox 5) || wv_fail "the message box went away"
    [[ $text == "Out of system resources." ]] ||
        wv_fail "the message box says \"$text\", not \"Out of system resources.\""
    wv_ok "the change reports \"$text\" after $(wv_elapsed) s"
    wv_screenshot message-box >/dev/null
    wv_check "the previous bitmap is as it was" test "$(wv_checksum "$WV_TEMP_BITMAP")" == "$before"
    leftovers=$(find "$WV_DIR" -maxdepth 1 -name '~wv*' | wc -l)
    wv_check "no partly written composite is left beside it" test "$leftovers" -eq 0
    [[ -z $(wv_wallpaper) ]] || wv_fail "the wallpaper changed to \"$(wv_wallpaper)\""
    wv_driver 60 msgbox 5 dismiss >/dev/null || wv_fail "could not close the message box"
    ;;
shown)
    wv_check "the composite is a 1024x768 bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
    wv_ok "the picture is shown after $(wv_elapsed) s"
    ;;
esac
wv_check "the program runs on" wv_running
wv_driver 30 main-window 5 >/dev/null || wv_fail "the main window is gone"
wv_driver 30 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
