#!/usr/bin/env bash
# Pictures matched to the display's shape, in cycled order, in a folder where two PNG files next
# to the good pictures have a chunk that claims nearly 4 GiB: one an ancillary chunk the header's
# walk cannot step over, one an eXIf chunk whose Exif block puts its first directory 1 GiB on.
# Both are taller than wide, so that the landscape display passes them over, and each change
# reads their headers on its way round. The program keeps running and changing: every Change Now sets the
# wallpaper to the other good picture, and the main window answers after each.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# crafted_png FILE TYPE: a PNG of 24 x 40 whose chunk of TYPE, before the pixel data, claims
# 0xFFFFFFF4 bytes and holds the start of an Exif block whose first directory is at 0x40000000,
# a place only a reader that trusts the claim would go.
crafted_png() {
    python3 - "$@" <<'PY' || wv_fail "could not make $1"
import struct, sys, zlib
path, kind = sys.argv[1], sys.argv[2].encode()
def chunk(kind, data, length=None):
    body = kind + data
    size = len(data) if length is None else length
    return struct.pack(">I", size) + body + struct.pack(">I", zlib.crc32(body))
width, height = 24, 40
rows = b"".join(b"\0" + bytes([90, 140, 200]) * width for _ in range(height))
far = b"II*\0" + struct.pack("<I", 0x40000000)
with open(path, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    f.write(chunk(kind, far, 0xFFFFFFF4))
    f.write(chunk(b"IDAT", zlib.compress(rows)))
    f.write(chunk(b"IEND", b""))
PY
}

wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
crafted_png "$WV_PICTURES/sample-1-long-text.png" tEXt
crafted_png "$WV_PICTURES/sample-2-long-exif.png" eXIf

wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 MatchOrientation=1
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_ok "first change $(wv_elapsed) s after start"

previous=$(wv_checksum "$WV_TEMP_BITMAP")
for round in 1 2 3 4; do
    outcome=$(wv_driver 90 change-now-wait 30) || wv_fail "Change Now $round did not end"
    [[ $outcome == changed* ]] || wv_fail "Change Now $round did not change: \"$outcome\""
    wv_running || wv_fail "the program ended during Change Now $round"
    now=$(wv_checksum "$WV_TEMP_BITMAP")
    [[ $now != "$previous" ]] || wv_fail "Change Now $round showed the same picture again"
    previous=$now
    wv_ok "Change Now $round: $outcome"
done
wv_screenshot after-changes >/dev/null

wv_driver 30 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
