#!/usr/bin/env bash
# The online pictures against a local https server: with the picture of the day (from the
# server, through the test-only PictureOfTheDayFeed), an RSS and an Atom feed switched on, the
# first fetch after start brings each source's picture into the online folder, each with its side
# record (title, author, licence, page); the next changes (Change Now) show them, and the tip
# names each by its title.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin_online

files=$WV_SERVER/files
# A picture of each source, told apart by their colours.
convert -size 320x240 xc:'#c03020' "$files/day.jpg" &&
    convert -size 320x240 xc:'#2050c0' "$files/harbour.jpg" &&
    convert -size 320x240 xc:'#30a040' "$files/valley.png" || wv_fail "could not make the pictures"
cat >"$files/featured.json" <<JSON
{"image": {"title": "File:Lighthouse at dusk.jpg",
  "image": {"source": "$WV_SERVED/files/day.jpg", "width": 320, "height": 240},
  "file_page": "$WV_SERVED/files/lighthouse.html",
  "artist": {"text": "A. Photographer"}, "license": {"type": "CC BY-SA 4.0"}}}
JSON
cat >"$files/harbour.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Test pictures</title>
<item><title>Harbour</title><link>$WV_SERVED/harbour</link><author>B. Painter</author>
<enclosure url="$WV_SERVED/files/harbour.jpg" length="1000" type="image/jpeg"/></item>
</channel></rss>
XML
cat >"$files/valley.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Test atom</title><id>urn:test:atom</id>
<updated>2027-01-01T00:00:00Z</updated>
<entry><title>Valley</title><id>urn:test:valley</id><updated>2027-01-01T00:00:00Z</updated>
<author><name>C. Walker</name></author>
<link rel="enclosure" type="image/png" href="$WV_SERVED/files/valley.png"/></entry>
</feed>
XML

# Each source: its title, the picture's address and extension, and its author.
sources=(
    "Lighthouse at dusk|$WV_SERVED/files/day.jpg|jpg|A. Photographer"
    "Harbour|$WV_SERVED/files/harbour.jpg|jpg|B. Painter"
    "Valley|$WV_SERVED/files/valley.png|png|C. Walker"
)
expected=()
for source in "${sources[@]}"; do
    IFS='|' read -r _ address extension _ <<<"$source"
    name=$(wv_fetched_name "$address" "$extension")
    expected+=("$name" "${name%.*}.txt")
done
expected_list=$(printf '%s\n' "${expected[@]}" | sort)

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 OnlinePictures=1 PictureOfTheDay=1 OnlineFolder="$WV_ONLINE_WIN" \
    PictureOfTheDayFeed="$WV_SERVED/featured" \
    Feeds="$WV_SERVED/files/harbour.xml\\0$WV_SERVED/files/valley.xml"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"

# The first fetch is due 30 s after start.
all_fetched() { [[ $(wv_folder_files "$WV_ONLINE") == "$expected_list" ]]; }
wv_poll 90 all_fetched ||
    wv_fail "the online folder holds \"$(wv_folder_files "$WV_ONLINE" | tr '\n' ' ')\", not the three pictures and their records \"$(tr '\n' ' ' <<<"$expected_list")\""
wv_ok "the three sources' pictures and records are in the online folder $(wv_elapsed) s after start"

# The picture of the day's record also names its licence and page.
day_record=("Licence: CC BY-SA 4.0" "Source: $WV_SERVED/files/lighthouse.html")
for source in "${sources[@]}"; do
    IFS='|' read -r title address extension author <<<"$source"
    name=$(wv_fetched_name "$address" "$extension")
    cmp -s "$WV_ONLINE/$name" "$files/$(basename "$address")" ||
        wv_fail "the picture of \"$title\" ($name) is not the one served"
    record=$(tr -d '\r' <"$WV_ONLINE/${name%.*}.txt")
    lines=("Title: $title" "Author: $author")
    [[ $title == Lighthouse* ]] && lines+=("${day_record[@]}")
    for line in "${lines[@]}"; do
        grep -qxF "$line" <<<"$record" || wv_fail "the side record of \"$title\" lacks \"$line\": \"$record\""
    done
done
wv_ok "each picture is the one served, and its record names its title and author"

# The next changes go on in order into the online folder: each of its pictures shows with its
# title in the tip.
seen=()
tip=$(wv_tip) || wv_fail "the program shows no tip"
for attempt in 1 2 3 4 5; do
    before=$tip
    wv_driver 90 change-now-wait 60 >/dev/null || wv_fail "Change Now did not end"
    # The tick after the change sends the new picture's tip.
    tip_changed() { tip=$(wv_tip) && [[ $tip != "$before" ]]; }
    wv_poll 10 tip_changed || wv_fail "the tip stays \"$before\" after Change Now"
    seen+=("$tip")
    missing=0
    for source in "${sources[@]}"; do
        title=${source%%|*}
        printf '%s\n' "${seen[@]}" | grep -q "^$title - " || missing=1
    done
    ((missing)) || break
done
((missing == 0)) || wv_fail "the tips after Change Now were \"$(printf '%s; ' "${seen[@]}")\""
wv_ok "Change Now showed each fetched picture, the tips naming them: $(printf '"%s" ' "${seen[@]}")"
wv_check "no message box came" wv_driver 20 no-msgbox 1
wv_end
