#!/usr/bin/env bash
# Day and night folders: the picture folder is marked "Day", a second folder "Night". With
# Windows' app mode as what day is, the light mode shows the day's picture, and the dark mode,
# announced as Windows announces it (WM_SETTINGCHANGE, "ImmersiveColorSet"), changes to the
# night's at once, the count started over. With fixed times whose night starts a minute or so
# after the start, the program's clock reaches the switch and the picture changes from the
# day's to the night's at once, without a timed change (the interval is an hour).
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

mode_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
wv_test_cleanup() {
    wv_wine 30 reg delete "$mode_key" /v AppsUseLightTheme /f >/dev/null 2>&1
}

night=$WV_DIR/night
night_win="$WV_DIR_WIN\\night"
wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg
mkdir -p "$night"
mv "$WV_PICTURES/sample-2-plasma.jpg" "$night/"
day_picture=sample-1-gradient.jpg
night_picture=sample-2-plasma.jpg

tip_picture() { wv_tip | sed -n 's/^\(sample-[0-9]-[a-z]*\.jpg\) - .*/\1/p'; }
tip_is() { [[ $(tip_picture) == "$1" ]]; }
# The tip names the picture with a count that started over within the last minute.
full_count_names() { wv_tip | grep -Eq "^$1 - 59:[0-9]{2}\$"; }
marked=(BackgroundPath="$WV_PICTURES_WIN" MoreFolders="$night_win" BackgroundPathTime=1
    MoreFoldersTimes=Night TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60)

# The app mode.
wv_reg_add "$mode_key" AppsUseLightTheme REG_DWORD 1 || wv_fail "could not choose the light mode"
wv_settings "${marked[@]}" DayNightRule=2
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_poll 30 tip_is "$day_picture" || wv_fail "in light mode the tip names \"$(tip_picture)\""
wv_ok "light mode: the day's folder shows $day_picture"
# Past the first minute, so that a count of 59:xx can only come from a new start.
sleep 62
wv_reg_add "$mode_key" AppsUseLightTheme REG_DWORD 0 || wv_fail "could not choose the dark mode"
wv_driver 30 setting-change ImmersiveColorSet || wv_fail "could not broadcast the setting change"
announced=$SECONDS
wv_poll 20 full_count_names "$night_picture" ||
    wv_fail "dark mode: after 20 s the tip is \"$(wv_tip)\", not the night's picture anew"
wv_ok "dark mode: within $((SECONDS - announced)) s the night's $night_picture shows, the count started over"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"

# Fixed times: day until the first whole minute at least 75 s away (past the first change's
# minute, so that a count of 59:xx at the switch comes from a new start), in the local time Wine
# and the program share with this shell.
measured=$SECONDS
now=$((10#$(date +%H) * 60 + 10#$(date +%M)))
seconds=$((10#$(date +%S)))
switch=$(((now + (seconds > 45 ? 3 : 2)) % 1440))
switch_in=$(((switch - now + 1440) % 1440 * 60 - seconds))
wv_settings "${marked[@]}" DayNightRule=0 DayStarts=$(((switch + 1440 - 120) % 1440)) \
    NightStarts=$switch
wv_start
wv_poll 30 tip_is "$day_picture" || wv_fail "by day the tip names \"$(tip_picture)\""
wv_ok "by day the day's folder shows $day_picture; night starts in $switch_in s"
day_sum=$(wv_checksum "$WV_TEMP_BITMAP")
wv_poll $((switch_in + 30)) tip_is "$night_picture" ||
    wv_fail "$((SECONDS - measured)) s on, past the switch, the tip is \"$(wv_tip)\""
# At once: within seconds of the switch, not at a count's end or a tip's refresh a minute on.
late=$((SECONDS - measured - switch_in))
((late >= -3 && late <= 10)) || wv_fail "the night's picture came $late s after the switch"
full_count_names "$night_picture" || wv_fail "the count did not start over: \"$(wv_tip)\""
[[ $(wv_checksum "$WV_TEMP_BITMAP") != "$day_sum" ]] || wv_fail "the desktop's bitmap is the day's"
wv_ok "at the switch the night's $night_picture shows ($late s after it), the count started over"

wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
wv_end
