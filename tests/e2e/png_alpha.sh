#!/usr/bin/env bash
# A folder of one PNG with alpha. On one display the picture is decoded into the temporary
# bitmap, 24 bits a pixel, its transparent and half-transparent pixels blended over the desktop
# colour, and that bitmap becomes the wallpaper. With one picture per display the same blend is
# drawn centred on the composite, in the desktop colour around it.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# The desktop colour of wv_start_multi_display, used for both parts.
background='58 110 165'
width=200
height=100

# png.py make FILE W H: a truecolour PNG with alpha, written here with Python's zlib: opacity
# rises from 0 to 255 across, the colours vary with both x and y.
# png.py check BITMAP LEFT TOP W H R G B: the bitmap (24 or 32 bits, bottom-up) holds, at
# LEFT,TOP, the picture blended over R G B, each channel within 1 of
# (colour * alpha + background * (255 - alpha)) / 255; prints the bits a pixel.
cat >"$WV_TMP/png.py" <<'EOF'
import struct, sys, zlib

def rgba(x, y, w, h):
    return ((x * 7 + y * 3) % 256, (y * 255) // (h - 1), 255 - (x * 255) // (w - 1),
            (x * 255) // (w - 1))

def make(path, w, h):
    rows = b"".join(b"\0" + bytes(v for x in range(w) for v in rgba(x, y, w, h)) for y in range(h))
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))

def check(path, left, top, w, h, background):
    data = open(path, "rb").read()
    offset, = struct.unpack_from("<I", data, 10)
    bw, bh, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
    if data[:2] != b"BM" or bits not in (24, 32) or compression != 0 or bh <= 0:
        sys.exit(f"not an uncompressed bottom-up bitmap of 24 or 32 bits: {bits} bits, height {bh}")
    stride = (bw * bits // 8 + 3) & ~3
    for y in range(h):
        for x in range(w):
            r, g, b, a = rgba(x, y, w, h)
            at = offset + (bh - 1 - top - y) * stride + (left + x) * (bits // 8)
            got = (data[at + 2], data[at + 1], data[at])
            want = tuple((c * a + k * (255 - a)) / 255 for c, k in zip((r, g, b), background))
            if any(abs(p - q) > 1 for p, q in zip(got, want)):
                sys.exit(f"pixel {x},{y} is {got}, expected {tuple(round(v) for v in want)}")
    print(bits)

if sys.argv[1] == "make":
    make(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
else:
    check(sys.argv[2], *map(int, sys.argv[3:7]), tuple(map(int, sys.argv[7:10])))
EOF
png() { python3 "$WV_TMP/png.py" "$@"; }
png make "$WV_PICTURES/alpha.png" $width $height || wv_fail "could not make the PNG"

# One display: the temporary bitmap is the blended picture itself.
wv_desktop_values "$background" 0
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
    wv_fail "the wallpaper did not become $WV_TEMP_BITMAP_WIN within 30 s (it is \"$(wv_wallpaper)\")"
wv_check "the temporary bitmap is a ${width}x${height} bitmap" wv_is_bmp "$WV_TEMP_BITMAP" $width $height
bits=$(png check "$WV_TEMP_BITMAP" 0 0 $width $height $background) ||
    wv_fail "the temporary bitmap is not the picture blended over the desktop colour: $bits"
[[ $bits == 24 ]] || wv_fail "the temporary bitmap has $bits bits a pixel, not 24"
wv_ok "the temporary bitmap is the picture blended over the desktop colour, 24 bits a pixel"
wv_screenshot single-display >/dev/null
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"

# One picture per display: the blend centred on the 1024x768 composite. The wallpaper value is
# cleared first, so that only the new change can set it again.
wv_driver 30 clear-wallpaper || wv_fail "could not clear the wallpaper"
wv_start_multi_display
wv_check "the composite is a 1024x768 bitmap" wv_is_bmp "$WV_TEMP_BITMAP" 1024 768
left=$(((1024 - width) / 2)) top=$(((768 - height) / 2))
result=$(png check "$WV_TEMP_BITMAP" $left $top $width $height $background) ||
    wv_fail "the composite's middle is not the picture blended over the desktop colour: $result"
corner=$(convert "$WV_TEMP_BITMAP" -format '%[fx:int(255*p{0,0}.r)] %[fx:int(255*p{0,0}.g)] %[fx:int(255*p{0,0}.b)]' info:)
[[ $corner == "$background" ]] || wv_fail "the composite's corner is $corner, not the desktop colour"
wv_ok "the composite holds the blended picture at $left,$top in the desktop colour"
wv_screenshot multi-display >/dev/null
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
