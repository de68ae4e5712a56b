#!/usr/bin/env bash
# The quota of the online pictures (OnlineQuota, its least: 10 MB) against a local https server:
# a first run fetches three pictures of about 3 MB from one feed, shows one (Change Now) and marks
# it a favourite; a second run, whose pictures all come from the online folder, shows another
# and fetches two more from a second feed. Over the quota, the oldest fetched pictures that are
# neither the favourite nor the one showing go, with their records, until the rest fit.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin_online

quota=$((10 * 1024 * 1024))
# Pictures of random pixels, which do not compress: about 3 MB each.
python3 - "$WV_SERVER/files" <<'PY' || wv_fail "could not make the pictures"
import os, struct, sys, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
for name in ("early-1", "early-2", "early-3", "late-1", "late-2"):
    width = height = 1000
    rows = b"".join(b"\0" + os.urandom(3 * width) for _ in range(height))
    png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 1)) + chunk(b"IEND", b""))
    open(os.path.join(sys.argv[1], name + ".png"), "wb").write(png)
PY
early=() late=()
for i in 1 2 3; do early+=("$WV_SERVED/files/early-$i.png"); done
for i in 1 2; do late+=("$WV_SERVED/files/late-$i.png"); done
wv_feed early.xml Early "${early[@]}"
wv_feed late.xml Late "${late[@]}"
# name_of ADDRESS: the fetched picture's name.
name_of() { wv_fetched_name "$1" png; }
# expect NAME...: the folder holds exactly these pictures and their records.
expect() { [[ $(wv_folder_files "$WV_ONLINE") == "$(for n in "$@"; do echo "$n"; echo "${n%.png}.txt"; done | sort)" ]]; }

# early_tip: waits for the tip to name an early picture; sets tip and shown (its name).
early_tip() {
    tip=$(wv_tip) && [[ $tip == Early\ [123]\ -* ]] && shown=${early_names[$((${tip:6:1} - 1))]}
}
early_names=()
for address in "${early[@]}"; do early_names+=("$(name_of "$address")"); done

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 OnlinePictures=1 PictureOfTheDay=0 OnlineFolder="$WV_ONLINE_WIN" OnlineQuota=10 \
    Feeds="$WV_SERVED/files/early.xml"
wv_start
wv_poll 90 expect "${early_names[@]}" ||
    wv_fail "the first run's online folder holds \"$(wv_folder_files "$WV_ONLINE" | tr '\n' ' ')\""
wv_ok "the first run fetched three pictures, under the quota"
wv_driver 90 change-now-wait 60 >/dev/null || wv_fail "Change Now did not end"
wv_poll 20 early_tip || wv_fail "Change Now shows no early picture: the tip is \"$(wv_tip)\""
favourite=$shown
wv_driver 90 command favourite || wv_fail "could not choose Favourite"
favourites_file=$(dirname "$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/online.txt)")/favourites.txt
wv_poll 10 grep -qF "$WV_ONLINE_WIN\\$favourite" "$favourites_file" ||
    wv_fail "favourites.txt does not name $favourite"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 60 || wv_fail "the program did not end after Exit"
wv_ok "the first run showed \"${tip%% - *}\" ($favourite) and marked it a favourite"

wv_settings BackgroundPath="$WV_ONLINE_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OnlinePictures=1 PictureOfTheDay=0 OnlineFolder="$WV_ONLINE_WIN" OnlineQuota=10 \
    Feeds="$WV_SERVED/files/early.xml\\0$WV_SERVED/files/late.xml"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change of the second run"
wv_poll 20 early_tip || wv_fail "the second run shows no early picture: the tip is \"$(wv_tip)\""
# Another than the favourite, well before the second feed is due 30 s after start.
if [[ $shown == "$favourite" ]]; then
    before=$tip
    wv_driver 90 change-now-wait 60 >/dev/null || wv_fail "Change Now did not end"
    another() { early_tip && [[ $tip != "$before" ]]; }
    wv_poll 20 another || wv_fail "Change Now shows no other early picture: the tip is \"$(wv_tip)\""
fi
showing=$shown
wv_ok "the second run shows \"${tip%% - *}\" ($showing), $(wv_elapsed) s after start"

# Oldest first, those neither favourite nor showing go until the rest take at most the quota.
declare -A size
all=() total=0
for address in "${early[@]}" "${late[@]}"; do
    name=$(name_of "$address")
    all+=("$name")
    size[$name]=$(stat -c %s "$WV_SERVER/files/$(basename "$address")") ||
        wv_fail "no served picture at $address"
    total=$((total + size[$name]))
done
kept=() removed=()
for name in "${all[@]}"; do
    if ((total > quota)) && [[ $name != "$favourite" && $name != "$showing" ]]; then
        removed+=("$name")
        total=$((total - size[$name]))
    else
        kept+=("$name")
    fi
done
((${#removed[@]} >= 1)) || wv_fail "the pictures served do not exceed the quota"
wv_poll 90 expect "${kept[@]}" ||
    wv_fail "the online folder holds \"$(wv_folder_files "$WV_ONLINE" | tr '\n' ' ')\", not \"${kept[*]}\" and their records"
wv_ok "over the quota the oldest went (${removed[*]}); the favourite, the one showing and the newest stay"
wv_check "no message box came" wv_driver 20 no-msgbox 1
wv_end
