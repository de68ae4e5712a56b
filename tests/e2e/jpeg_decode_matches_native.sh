#!/usr/bin/env bash
# The Windows build decodes JPEG files to the same bitmaps as the Linux build: decode_jpeg.exe (the
# program's decoder with the cross-built libjpeg, under the build's Wine) against djpeg (the
# system's libjpeg, the reference the native tests hold the Linux build to). djpeg leaves
# biSizeImage (bytes 35 to 38) at 0, so those four bytes are left out of the comparison.
set -euo pipefail
: "${WALLVANE_WINE:?}" "${WALLVANE_BUILD:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A picture with ramps and grain, as plain-text PPM/PGM (cjpeg reads both).
picture() { # KIND WIDTH HEIGHT
    awk -v kind="$1" -v w="$2" -v h="$3" 'BEGIN {
        srand(7)
        print (kind == "grey" ? "P2" : "P3"), w, h, 255
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++) {
                g = int(rand() * 24) - 12
                r = int(x * 255 / w); gr = int(y * 255 / h); b = int((x + y) * 127 / (w + h)) + 60
                if (kind == "grey") print clip(r + g)
                else print clip(r + g), clip(gr + g), clip(b - g)
            }
    }
    function clip(v) { return v < 0 ? 0 : v > 255 ? 255 : v }'
}

picture colour 123 77 >"$work/colour.ppm"
picture grey 50 31 >"$work/grey.pgm"
cjpeg -quality 85 "$work/colour.ppm" >"$work/baseline.jpg"
cjpeg -quality 85 -progressive "$work/colour.ppm" >"$work/progressive.jpg"
cjpeg -quality 85 -arithmetic "$work/colour.ppm" >"$work/arithmetic.jpg"
cjpeg -quality 85 -grayscale "$work/grey.pgm" >"$work/grey.jpg"
head -c 2000 "$work/baseline.jpg" >"$work/cut.jpg"

# name depth djpeg-options
cases=(
    "baseline 24 "
    "progressive 24 "
    "arithmetic 24 "
    "baseline 8 -colors 236"
    "grey 24 -colors 236"
    "cut 24 "
)
args=()
for case in "${cases[@]}"; do
    read -r name depth options <<<"$case"
    # Wine's drive Z: is the Linux root.
    args+=("$depth" "Z:${work//\//\\}\\$name.jpg" "Z:${work//\//\\}\\$name-$depth.win.bmp")
    # shellcheck disable=SC2086 # the options are words
    djpeg $options -bmp -outfile "$work/$name-$depth.ref.bmp" "$work/$name.jpg" 2>/dev/null ||
        [[ $? == 2 ]] # warnings: the cut file
done
"$WALLVANE_WINE" "$WALLVANE_BUILD/e2e/decode_jpeg.exe" "${args[@]}"

status=0
for case in "${cases[@]}"; do
    read -r name depth options <<<"$case"
    win=$work/$name-$depth.win.bmp ref=$work/$name-$depth.ref.bmp
    if [[ -s $win ]] && cmp -s -n 34 "$win" "$ref" && cmp -s -i 38 "$win" "$ref"; then
        echo "same: $name at $depth bits ($(stat -c %s "$win") bytes)"
    else
        echo "DIFFERENT: $name at $depth bits"
        status=1
    fi
done
exit $status
