#!/usr/bin/env bash
# Pictures and folders named in any language. The picture folder "Fotos – Łódź" holds
# "東京 ß ✓.jpg", "🌅.bmp", a folder "Łąka.jpg" (found by "*.jp*g", it cannot be opened) and
# nine bitmaps with long names, whose tips are cut before and inside a two-, three- and
# four-byte character at each of its bytes. Change Now walks the whole catalogue in cycled
# order. Every pick shows in the tip by its own name, with no character broken by the cut; the
# JPEG's temporary bitmap is libjpeg's decoding byte for byte; a bitmap becomes the wallpaper by
# its own name; the folder's failure names it in full; and the picks follow CompareString's
# order.
# Wine reads the Unix names of the files as UTF-8 only in a UTF-8 locale.
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

probe() { wv_wine 30 "$WALLVANE_BUILD/e2e/text_probe.exe" "$@" | tr -d '\r'; }
# The Windows path of a Unix file, through drive Z:.
z_path() { printf 'Z:%s' "${1//\//\\}"; }
# Byte counts, whatever the locale.
bytes() { LC_ALL=C && printf '%s' "${#1}"; }

folder_name='Fotos – Łódź'
folder=$WV_DIR/$folder_name
folder_win="$WV_DIR_WIN\\$folder_name"
jpeg='東京 ß ✓.jpg'
bitmap='🌅.bmp'
unopenable='Łąka.jpg'
mkdir -p "$folder/$unopenable"
wv_pictures sample-2-plasma.jpg sample-5-checks.bmp
cp "$WV_PICTURES/sample-2-plasma.jpg" "$folder/$jpeg"
cp "$WV_PICTURES/sample-5-checks.bmp" "$folder/$bitmap"
rm -f "$WV_PICTURES"/*

# The tip of a name, without its " - m:ss" end: the counting tip "<name> - 59:ss" keeps its last
# 60 bytes, that is the name's last 52, behind "..."; a character the cut falls into is dropped.
declare -A tip_of=(["$jpeg"]=$jpeg ["$bitmap"]=$bitmap ["$unopenable"]=$unopenable)
sequences=('ß' '✓' '🌅')
for sequence in "${sequences[@]}"; do
    length=$(bytes "$sequence")
    for ((cut = 0; cut < length; cut++)); do
        # The cut lands "cut" bytes into the sequence.
        rest="-L${length}c${cut}-"
        rest+=$(printf 'x%.0s' $(seq $((52 - (length - cut) - $(bytes "$rest") - 4))))
        rest+='.bmp'
        name="Tip $sequence$rest"
        cp "$folder/$bitmap" "$folder/$name"
        if ((cut == 0)); then tip_of[$name]="...$sequence$rest"; else tip_of[$name]="...$rest"; fi
    done
done
printf '%s\n' "${!tip_of[@]}" >"$WV_TMP/names.txt"
mapfile -t order < <(probe sort "$(z_path "$WV_TMP/names.txt")")
((${#order[@]} == ${#tip_of[@]})) || wv_fail "CompareString's order of the names could not be had"
wv_log "CompareString's order: ${order[*]}"

wv_settings TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 OrderRandom=0 RecurseDirs=0
printf '%s\n' "$folder_win" >"$WV_TMP/folder.txt"
probe set 'Software\Kestrow\Wallvane' BackgroundPath REG_SZ "$(z_path "$WV_TMP/folder.txt")" ||
    wv_fail "could not store the picture folder"
[[ $(probe get 'Software\Kestrow\Wallvane' BackgroundPath) == "$folder_win" ]] ||
    wv_fail "the picture folder was not stored as \"$folder_win\""
djpeg -bmp -outfile "$WV_TMP/reference.bmp" "$folder/$jpeg" || wv_fail "djpeg could not decode the JPEG"

# The picture the tip names, once it names another than PREVIOUS: prints the catalogue name
# whose tip it is.
picked_by_tip() {
    local previous=$1 tip shown name
    tip=$(wv_driver 20 wait-tip ' - 59:[0-9]{2}$' 10) || return 1
    shown=${tip% - 59:*}
    [[ -z $previous || $shown != "${tip_of[$previous]}" ]] || return 1
    if [[ $tip == *$'\xEF\xBF\xBD'* ]] || ! iconv -f UTF-8 -t UTF-8 <<<"$tip" >/dev/null 2>&1; then
        wv_fail "the tip \"$tip\" holds a broken character"
    fi
    (($(bytes "$tip") <= 63)) || wv_fail "the tip \"$tip\" is longer than 63 bytes"
    for name in "${!tip_of[@]}"; do
        if [[ ${tip_of[$name]} == "$shown" ]]; then
            echo "$name"
            return 0
        fi
    done
    wv_fail "the tip \"$tip\" names none of the pictures"
}

# Checks what the pick of NAME did, OUTCOME being what change-now-wait said (empty for the
# first change, made by the program's first tick).
check_pick() {
    local name=$1 outcome=$2 wallpaper
    wallpaper=$(probe get 'Control Panel\Desktop' Wallpaper)
    case $name in
        "$unopenable")
            local message="Cannot open file $folder_win\\$unopenable."
            if [[ -n $outcome ]]; then
                [[ $outcome == "error "*" $message" ]] ||
                    wv_fail "the folder's pick says \"$outcome\", not \"$message\""
            else
                text=$(wv_driver 40 msgbox 20 dismiss) && [[ $text == "$message" ]] ||
                    wv_fail "the folder's pick says \"$text\", not \"$message\""
            fi
            wv_ok "the folder's failure names it: \"$message\""
            ;;
        "$jpeg")
            [[ $wallpaper == "$WV_TEMP_BITMAP_WIN" ]] ||
                wv_fail "the JPEG's pick left the wallpaper at \"$wallpaper\""
            # djpeg leaves biSizeImage (bytes 35 to 38) at 0.
            cmp -s -n 34 "$WV_TEMP_BITMAP" "$WV_TMP/reference.bmp" &&
                cmp -s -i 38 "$WV_TEMP_BITMAP" "$WV_TMP/reference.bmp" ||
                wv_fail "the temporary bitmap of \"$jpeg\" differs from libjpeg's decoding"
            wv_ok "\"$jpeg\" is decoded as libjpeg decodes it"
            ;;
        *)
            [[ $wallpaper == "$folder_win\\$name" ]] ||
                wv_fail "the pick of \"$name\" set the wallpaper \"$wallpaper\""
            wv_ok "the wallpaper is \"$wallpaper\""
            ;;
    esac
}

wv_start
picks=()
name=$(wv_poll 30 picked_by_tip '') || wv_fail "the first change shows no picture in the tip"
wv_driver 10 no-msgbox 1 >/dev/null || [[ $name == "$unopenable" ]] ||
    wv_fail "a message box came with the first pick, \"$name\""
check_pick "$name" ""
picks+=("$name")
[[ $name == "$bitmap" ]] && wv_screenshot sunrise-bitmap >/dev/null
for ((i = 0; i < ${#order[@]}; i++)); do
    outcome=$(wv_driver 60 change-now-wait 30) || wv_fail "Change Now did not end"
    name=$(wv_poll 15 picked_by_tip "$name") || wv_fail "the tip does not name the pick after Change Now"
    check_pick "$name" "$outcome"
    picks+=("$name")
    [[ $name == "$bitmap" ]] && wv_screenshot sunrise-bitmap >/dev/null
done

# Cycled picks go through the catalogue in its order, from wherever the first one landed.
for ((start = 0; start < ${#order[@]}; start++)); do
    [[ ${order[start]} == "${picks[0]}" ]] && break
done
for ((i = 0; i < ${#picks[@]}; i++)); do
    expected=${order[(start + i) % ${#order[@]}]}
    [[ ${picks[i]} == "$expected" ]] ||
        wv_fail "pick $i is \"${picks[i]}\", CompareString's order has \"$expected\" there"
done
wv_ok "the picks follow CompareString's order: ${picks[*]}"
wv_end
