#!/usr/bin/env bash
# The lock screen's copies: with "Copy each picture shown to a folder for the lock screen" on, in
# cycled order over 22 pictures, after each change the folder holds the picture shown, byte for
# byte; after 22 changes it holds the copies of the last 20 pictures shown and no more, and what
# else was in the folder is as it was.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

count=22
kept=20
# One sample under 22 names, each with bytes of its own after the picture's end (which decoders
# ignore), so that a copy tells which picture it is of.
wv_pictures sample-1-gradient.jpg
for n in $(seq -w 1 $count); do
    { cat "$WV_PICTURES/sample-1-gradient.jpg"; printf 'picture %s' "$n"; } >"$WV_PICTURES/p$n.jpg"
done
rm "$WV_PICTURES/sample-1-gradient.jpg"

lock="$WV_DIR/lock screen"
mkdir -p "$lock"
printf 'notes' >"$lock/notes.txt"
printf 'not a copy' >"$lock/Wallvane-notes.jpg"
cp "$WV_PICTURES/p01.jpg" "$lock/holiday.jpg"

wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 LockScreenCopies=1 LockScreenFolder="$WV_DIR_WIN\\lock screen"

# The pictures shown, oldest first, as the history the program remembers names them.
shown() {
    local history
    history=$(ls "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/history.txt 2>/dev/null | head -n 1)
    [[ -n $history ]] || return 0
    tr -d '\r' <"$history" | awk -F '\t' '$1 == "picture" {print $2}'
}
shown_count() { shown | wc -l; }
# The checksums of Wallvane's copies in the folder, one a line.
copy_sums() {
    local file
    for file in "$lock"/Wallvane-*; do
        [[ -f $file && $(basename "$file") =~ ^Wallvane-[0-9a-f]{16}\.jpg$ ]] && wv_checksum "$file"
    done
}
# The checksum of the picture at a Windows path of the pictures folder.
picture_sum() { wv_checksum "$WV_PICTURES/${1##*\\}"; }
# Succeeds when the folder holds a copy of the picture shown last.
newest_copied() {
    local newest
    newest=$(shown | tail -n 1)
    [[ -n $newest ]] && grep -qx "$(picture_sum "$newest")" <<<"$(copy_sums)"
}
# Succeeds when more than N pictures were shown and the last of them is copied.
changed_past() { (($(shown_count) > $1)) && newest_copied; }

wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_poll 30 changed_past 0 || wv_fail "the first picture shown is not in the lock screen's folder"
wv_ok "the first picture shown is copied to the lock screen's folder, byte for byte"
wv_pointer_away

for ((press = 1; press < count; press++)); do
    before=$(shown_count)
    wv_driver 90 command change-now || wv_fail "could not choose Change Now ($press)"
    wv_poll 30 changed_past "$before" || wv_fail "Change Now $press: its picture is not copied"
done
wv_ok "each of $count changes has its picture copied"

mapfile -t pictures < <(shown)
((${#pictures[@]} == count)) || wv_fail "${#pictures[@]} pictures shown, not $count"
[[ $(printf '%s\n' "${pictures[@]}" | sort -u | wc -l) == "$count" ]] ||
    wv_fail "the cycle showed a picture twice: ${pictures[*]}"
mapfile -t sums < <(copy_sums)
((${#sums[@]} == kept)) || wv_fail "the folder holds ${#sums[@]} copies, not $kept"
for ((i = 0; i < count; i++)); do
    sum=$(picture_sum "${pictures[i]}")
    if ((i < count - kept)); then
        ! grep -qx "$sum" <<<"$(printf '%s\n' "${sums[@]}")" ||
            wv_fail "the copy of ${pictures[i]}, shown $((count - i)) changes ago, is still there"
    else
        grep -qx "$sum" <<<"$(printf '%s\n' "${sums[@]}")" || wv_fail "no copy of ${pictures[i]}"
    fi
done
wv_ok "the folder holds the copies of the last $kept pictures shown and no more"

[[ $(cat "$lock/notes.txt") == notes && $(cat "$lock/Wallvane-notes.jpg") == 'not a copy' ]] ||
    wv_fail "the folder's other files were changed"
cmp -s "$lock/holiday.jpg" "$WV_PICTURES/p01.jpg" || wv_fail "holiday.jpg was changed"
[[ $(ls "$lock" | wc -l) == $((kept + 3)) ]] || wv_fail "the folder holds: $(ls "$lock")"
wv_ok "nothing else in the folder was touched"
wv_end
