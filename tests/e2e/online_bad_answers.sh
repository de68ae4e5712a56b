#!/usr/bin/env bash
# Bad answers of the local https server, one feed each: a redirect to http, a picture and a feed
# larger than their caps, a picture that trickles in for longer than a fetch may take (the
# test-only FetchDeadline of 10 s), a cut connection, a feed with an entity bomb, a "picture"
# that is an HTML page, a 404 and a 500. After the first fetch the online folder holds nothing (no
# picture, no temporary file), no message box came, the program runs on, and the Advanced options
# show each feed's reason.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin_online

# Each case: its name, what the server answers (a feed's address, or "picture ADDRESS" for a
# feed of one picture there) and the reason the options show.
cases=(
    "redirect to http|picture $WV_SERVED/redirect/http|redirected to an address that is not https"
    "oversized picture|picture $WV_SERVED/big/length?bytes=$((64 * 1024 * 1024 + 1))|the answer is too large"
    "oversized feed|$WV_SERVED/big/chunked?bytes=$((2 * 1024 * 1024 + 8192))|the answer is too large"
    "slow trickle|picture $WV_SERVED/slow|the server took too long"
    "cut connection|picture $WV_SERVED/cut|the connection was cut"
    "entity bomb|$WV_SERVED/files/bomb.xml|the feed declares entities"
    "HTML page as a picture|picture $WV_SERVED/files/page.jpg|not a JPEG or PNG picture"
    "404|picture $WV_SERVED/status/404|HTTP 404"
    "500|$WV_SERVED/status/500|HTTP 500"
)
feeds=()
for i in "${!cases[@]}"; do
    IFS='|' read -r _ answer _ <<<"${cases[$i]}"
    if [[ $answer == picture\ * ]]; then
        wv_feed "bad-$i.xml" "Bad $i" "${answer#picture }"
        feeds+=("$WV_SERVED/files/bad-$i.xml")
    else
        feeds+=("$answer")
    fi
done

wv_pictures sample-2-plasma.jpg
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OnlinePictures=1 PictureOfTheDay=0 OnlineFolder="$WV_ONLINE_WIN" FetchDeadline=10 \
    Feeds="$(printf '%s\\0' "${feeds[@]}" | sed 's/\\0$//')"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"

# The first fetch is due 30 s after start; the program remembers every source once it ended.
all_tried() {
    local state feed
    state=$(wv_online_state) || return 1
    for feed in "${feeds[@]}"; do
        grep -qF "$feed" <<<"$state" || return 1
    done
}
wv_poll 120 all_tried || wv_fail "the program did not try every feed within 120 s"
wv_ok "every feed was tried, $(wv_elapsed) s after start"

[[ -d $WV_ONLINE ]] || wv_fail "the online folder was not made"
[[ -z $(wv_folder_files "$WV_ONLINE") ]] ||
    wv_fail "the online folder holds \"$(wv_folder_files "$WV_ONLINE" | tr '\n' ' ')\""
wv_ok "the online folder holds nothing"
wv_check "no message box came" wv_driver 20 no-msgbox 1
wv_check "the program runs on" wv_running

wv_open_advanced
for i in "${!cases[@]}"; do
    IFS='|' read -r name _ reason <<<"${cases[$i]}"
    # The feeds' list, below its Remove button, holds them in the order of the setting.
    wv_driver 60 dialog-select "$WV_ADVANCED_CAPTION" 'Rem&ove' "$i" 30 ||
        wv_fail "could not choose the feed of the $name in the Advanced options"
    expected="could not reach the feed: $reason, "
    shows_reason() {
        wv_driver 60 dialog-texts "$WV_ADVANCED_CAPTION" 10 >"$WV_TMP/texts" &&
            grep -qF "$(printf 'Edit\t%s' "$expected")" "$WV_TMP/texts"
    }
    wv_poll 10 shows_reason ||
        wv_fail "for the $name the Advanced options show \"$(grep -F 'could not' "$WV_TMP/texts" | cut -f 2)\", not \"$expected...\""
    wv_ok "$name: \"$(grep -F "$expected" "$WV_TMP/texts" | cut -f 2)\""
done
wv_screenshot advanced-options >/dev/null
wv_driver 60 dialog-press "$WV_ADVANCED_CAPTION" Cancel 30 || wv_fail "could not cancel the Advanced options"
wv_driver 60 dialog-press "$WV_OPTIONS_CAPTION" Cancel 30 || wv_fail "could not cancel the options"
wv_driver 60 no-window '#32770' 30 || wv_fail "the options did not close"
wv_check "the program still runs" wv_running
wv_end
