#!/usr/bin/env bash
# Makes a handful of sample pictures for trying Wallvane out and for the end-to-end tests, all
# generated here with ImageMagick (no downloaded pictures):
#
#   sample-1-gradient.jpg   1024x768  a vertical blue gradient
#   sample-2-plasma.jpg     1024x768  a plasma cloud (fixed seed, so the same every time)
#   sample-3-shapes.jpg      800x600  circles and a rectangle on a radial gradient
#   sample-4-stripes.jpg    1024x768  diagonal stripes
#   sample-5-checks.bmp      800x600  a checkerboard, as a Windows bitmap
#
# Each carries the text "Wallvane sample N" (left out when ImageMagick has no font to draw it).
#
# usage: scripts/make-sample-pictures.sh FOLDER      creates FOLDER when needed; existing
#                                                    samples are made again
set -euo pipefail

if [[ $# -ne 1 ]]; then
    echo "usage: $0 FOLDER" >&2
    exit 2
fi
folder=$1
mkdir -p "$folder"
command -v convert >/dev/null || {
    echo "make-sample-pictures: ImageMagick's convert is missing (scripts/install-deps.sh)" >&2
    exit 1
}

# make NUMBER FILE SIZE SOURCE...: SOURCE is ImageMagick input and drawing for a picture of
# SIZE; the caption is drawn on top.
make() {
    local number=$1 file=$2 size=$3
    shift 3
    local caption=(-gravity center -pointsize 56 -fill white -stroke '#00000080' -strokewidth 2
        -annotate 0 "Wallvane sample $number")
    if ! convert -size "$size" "$@" "${caption[@]}" -quality 90 "$folder/$file" 2>/dev/null; then
        convert -size "$size" "$@" -quality 90 "$folder/$file"
    fi
}

make 1 sample-1-gradient.jpg 1024x768 gradient:'#0b1e4f'-'#4fa3e0'
make 2 sample-2-plasma.jpg 1024x768 -seed 7 plasma:'#2a0845'-'#f08a24'
make 3 sample-3-shapes.jpg 800x600 radial-gradient:'#fff4c2'-'#c0392b' \
    -fill '#1abc9c' -draw 'circle 200,300 200,180' \
    -fill '#2c3e50' -draw 'circle 600,300 600,220' \
    -fill '#f1c40f' -draw 'rectangle 320,420 480,560'
make 4 sample-4-stripes.jpg 1024x768 xc:'#264653' \
    -fill '#2a9d8f' -draw 'polygon 0,0 200,0 968,768 768,768' \
    -fill '#e9c46a' -draw 'polygon 400,0 600,0 1368,768 1168,768' \
    -fill '#e76f51' -draw 'polygon -400,0 -200,0 568,768 368,768'
# A Windows bitmap in the plain BMP3 layout (no colour-space header), which every desktop reads.
make 5 sample-5-checks.png 80x60 pattern:checkerboard -scale 800x600! -fill '#3d5a80' -colorize 40
convert "$folder/sample-5-checks.png" -type TrueColor "BMP3:$folder/sample-5-checks.bmp"
rm -f "$folder/sample-5-checks.png"

echo "make-sample-pictures: 5 pictures in $folder"
