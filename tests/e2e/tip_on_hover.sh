#!/usr/bin/env bash
# The tray tip as a person reads it. Between changes the program sends its tip to the taskbar
# only when somebody may read it: while the pointer is elsewhere the tip the taskbar holds stands
# still; moving the pointer onto the icon brings the current count-down into the tip within a
# second, and it counts on while the pointer rests there. The screenshot shows the tooltip. The
# program wakes only when something is due, and its count comes from a clock, not from ticks:
# after 65 s of rest, pointing at the icon again shows the count of that moment within a second.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

picture=sample-2-plasma.jpg
wv_pictures "$picture"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_pointer_away
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
name=${picture//./\\.}
# The tick after the change sends the new picture's tip, the full interval less one second.
first_tip=$(wv_driver 60 wait-tip "^$name - 59:59\$" 30) || wv_fail "no tip \"$picture - 59:59\""
seen_at=$(date +%s.%N)
wv_ok "after the first change the tip reads \"$first_tip\""

# The driver watches for any later count from now on, so that it is running (it starts slowly
# under Wine) when the pointer moves: the time to the new tip is then the program's and the
# taskbar's, not the driver's start.
watch=$WV_TMP/hover-tip.out
wv_driver 45 wait-tip "^$name - 59:([0-4][0-9]|5[0-8])\$" 40 >"$watch" 2>&1 &
watcher=$!
WV_PIDS+=("$watcher")
sleep 5
wv_running "$watcher" ||
    wv_fail "the tip changed to \"$(<"$watch")\" while the pointer was elsewhere"
tip=$(wv_tip)
[[ $tip == "$first_tip" ]] ||
    wv_fail "the tip changed from \"$first_tip\" to \"$tip\" while the pointer was elsewhere"
wv_ok "5 s later, with the pointer elsewhere, the taskbar still holds \"$tip\""

wv_point_at_icon
pointed_at=$(date +%s.%N)
wait "$watcher" || wv_fail "the tip stays \"$(wv_tip)\" with the pointer on the icon"
answered_at=$(date +%s.%N)
tip=$(<"$watch")
delay=$(awk -v a="$pointed_at" -v b="$answered_at" 'BEGIN { printf "%.2f", b - a }')
awk -v d="$delay" 'BEGIN { exit !(d <= 1) }' ||
    wv_fail "the tip became \"$tip\" $delay s after the pointer reached the icon, not within a second"
# The count the program holds now is the full interval less one second less the seconds since
# that tip was sent, at most the seconds since it was first seen here.
count=$(wv_tip_seconds "$tip")
expected=$(awk -v a="$seen_at" -v b="$answered_at" 'BEGIN { printf "%d", 3599 - (b - a) }')
((count <= expected + 1 && count >= expected - 2)) ||
    wv_fail "the tip \"$tip\" is not the current count-down (about $expected s left)"
wv_ok "pointing at the icon: the tip shows the current count \"$tip\" after $delay s"

rests() { (($(wv_tip_seconds "$(wv_tip)") <= count - 2)); }
wv_poll 10 rests || wv_fail "the tip does not count on while the pointer rests on the icon"
wv_ok "the tip counts on while the pointer rests on the icon: \"$(wv_tip)\""

rect=$(wv_driver 30 wait-window tooltips_class32 10) || wv_fail "the taskbar shows no tooltip"
read -r _ left top right bottom <<<"$rect"
shot=$(wv_screenshot tooltip)
wv_crop "$shot" "$((right - left + 16))x$((bottom - top + 48))+$((left - 8))+$((top - 8))" \
    tooltip-enlarged >/dev/null
wv_ok "the taskbar shows the tooltip at $left,$top-$right,$bottom ($shot)"

wv_pointer_away
wv_log "resting 65 s with the pointer elsewhere"
sleep 65
wv_point_at_icon
# The tip goes out at the pointer's first move; the taskbar holds it a moment later.
sleep 1
before=$(date +%s.%N)
tip=$(wv_tip) || wv_fail "the taskbar shows no tip"
after=$(date +%s.%N)
count=$(wv_tip_seconds "$tip") || wv_fail "the tip \"$tip\" shows no count"
# 59:59 was seen a moment after it was sent, a second after the change ended: the count while
# the tip was read lies between these bounds, each one second wide of it.
low=$(awk -v a="$seen_at" -v b="$after" 'BEGIN { printf "%d", int(3599 - (b - a)) - 1 }')
high=$(awk -v a="$seen_at" -v b="$before" 'BEGIN { printf "%d", int(3599 - (b - a)) + 2 }')
((count >= low && count <= high)) ||
    wv_fail "after the rest the tip reads \"$tip\": not a count from $low to $high s"
wv_ok "after 65 s of rest the tip reads \"$tip\" ($low to $high s expected)"
wv_pointer_away
wv_end
