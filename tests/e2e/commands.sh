#!/usr/bin/env bash
# The tray menu's commands as a person uses them: a right click on the icon opens the menu;
# Change Now changes the picture (cycled order over two pictures); Pause stops the count-down
# and Reset Timer restarts it, both seen in the icon's tip; Exit removes the icon and ends the
# program with exit code 0.
#
# Pause is judged by the tip, which Wine's taskbar shows when the pointer rests on the icon: it
# counts down once a second while the program runs; while paused it ends in "(paused)" and
# stands still, and on resuming the count goes on from where it stood. Reset Timer while paused
# leaves the paused tip alone, and on resuming the count starts again from the full interval.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

first_picture=sample-1-gradient.jpg
second_picture=sample-4-stripes.jpg
wv_pictures "$first_picture" "$second_picture"
# A long interval: no timed change interferes, and the count is far from its end.
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
first_sum=$(wv_checksum "$WV_TEMP_BITMAP")
tip=$(wv_driver 60 wait-tip "^sample-[14]-[a-z]+\\.jpg - 59:[0-9]{2}\$" 30) ||
    wv_fail "the tip does not name one of the pictures with the time left"
shown=${tip%% - *}
[[ $shown == "$first_picture" ]] && other=$second_picture || other=$first_picture
wv_ok "first change shows $shown (tip \"$tip\")"

# --- Change Now, through a real right click on the icon and the menu's letter C.
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }
checksum_is() { [[ $(wv_checksum "$WV_TEMP_BITMAP") == "$1" ]]; }
wv_click_icon 3
wv_driver 60 wait-window '#32768' 30 >/dev/null || wv_fail "a right click on the icon opens no menu"
wv_ok "a right click on the icon opens the menu"
wv_screenshot menu >/dev/null
wv_driver 20 key c || wv_fail "could not type into the menu"
wv_driver 60 no-window '#32768' 30 || wv_fail "the menu did not close after C"
wv_pointer_away
wv_poll 30 checksum_differs "$first_sum" || wv_fail "Change Now did not change the temporary bitmap"
wv_check "after Change Now the wallpaper is still the temporary bitmap" \
    wv_wallpaper_is "$WV_TEMP_BITMAP_WIN"
second_sum=$(wv_checksum "$WV_TEMP_BITMAP")
shows() {
    shot=$(wv_screenshot "shows-${1%.jpg}")
    wv_similar "$WV_PICTURES/$1" "$shot" >/dev/null
}
wv_poll 30 shows "$other" || wv_fail "after Change Now the desktop does not show $other ($shot)"
wv_ok "Change Now from the menu: the desktop shows $other"
tip=$(wv_driver 60 wait-tip "^${other//./\\.} - 59:[0-9]{2}\$" 30) ||
    wv_fail "the tip does not name $other after Change Now"
wv_ok "the tip names the new picture: \"$tip\""

# --- Change Now again: cycled order over two pictures comes back to the first.
wv_driver 90 command change-now || wv_fail "could not choose Change Now"
wv_poll 30 checksum_is "$first_sum" || wv_fail "the second Change Now did not go back to $shown"
wv_poll 30 shows "$shown" || wv_fail "after the second Change Now the desktop does not show $shown ($shot)"
wv_ok "the second Change Now goes back to $shown (cycled order)"

# --- Pause: the tip ends in "(paused)" and stands still; resuming goes on from there.
wv_driver 90 command pause || wv_fail "could not choose Pause"
paused_tip=$(wv_driver 60 wait-tip ' \(paused\)$' 30) || wv_fail "the tip does not show (paused)"
paused_left=$(wv_tip_seconds "$paused_tip")
wv_ok "Pause: the tip reads \"$paused_tip\""
sleep 5 # the count would move five times in this while
tip=$(wv_tip)
[[ $tip == "$paused_tip" ]] || wv_fail "the paused tip changed: \"$paused_tip\" became \"$tip\""
wv_ok "after 5 s paused the tip is unchanged"
resumed_at=$SECONDS
wv_driver 90 command pause || wv_fail "could not choose Pause again to resume"
tip=$(wv_driver 60 wait-tip ' - [0-9]+:[0-9]{2}$' 30) || wv_fail "the count does not go on after resuming"
left=$(wv_tip_seconds "$tip")
# Since the resume the count may have moved by the seconds the driver took, however slow it was,
# but not by the five seconds of the pause as well.
since=$((SECONDS - resumed_at + 1))
((left < paused_left && left >= paused_left - since - 1)) ||
    wv_fail "after resuming the tip shows \"$tip\" ${since} s later; expected a count just below $paused_left s"
wv_ok "resumed: the count goes on from where it stood (\"$tip\")"

# --- Reset Timer while paused: the paused tip stays; resuming starts from the full interval.
wv_driver 90 command pause || wv_fail "could not choose Pause"
paused_tip=$(wv_driver 60 wait-tip ' \(paused\)$' 30) || wv_fail "the tip does not show (paused)"
paused_left=$(wv_tip_seconds "$paused_tip")
wv_driver 90 command reset-timer || wv_fail "could not choose Reset Timer"
sleep 2 # a tick would have replaced the tip by now
tip=$(wv_tip)
[[ $tip == "$paused_tip" ]] || wv_fail "Reset Timer while paused changed the tip to \"$tip\""
wv_ok "Reset Timer while paused leaves the tip \"$tip\""
resumed_at=$SECONDS
wv_driver 90 command pause || wv_fail "could not choose Pause again to resume"
tip=$(wv_driver 60 wait-tip ' - [0-9]+:[0-9]{2}$' 30) || wv_fail "the count does not go on after resuming"
left=$(wv_tip_seconds "$tip")
since=$((SECONDS - resumed_at + 1))
((left > paused_left && left >= 3600 - since - 1)) ||
    wv_fail "after Reset Timer and resuming the tip shows \"$tip\"; expected the full hour less a few seconds"
wv_ok "after Reset Timer the count starts from the full interval (\"$tip\")"
rect=$(wv_driver 20 icon-rect "$WV_TIP_PATTERN") || wv_fail "the tray icon has no place on the taskbar"
read -r left top right bottom <<<"$rect"
shot=$(wv_screenshot counting)
colours=$(wv_icon_colours "$shot" "$left" "$top" "$right" "$bottom")
((colours > 4)) || wv_fail "no icon is drawn at $left,$top-$right,$bottom ($colours colours; $shot)"

# --- Exit, through a real right click and the menu's letter X.
wv_click_icon 3
wv_driver 60 wait-window '#32768' 30 >/dev/null || wv_fail "a right click on the icon opens no menu"
wv_driver 20 key x || wv_fail "could not type into the menu"
wv_pointer_away
wv_wait_exit 30 || wv_fail "the program still runs 30 s after Exit"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "after Exit the exit code is $WV_EXIT_CODE, not 0"
wv_ok "Exit ends the program with exit code 0"
wv_driver 60 no-tip "$WV_TIP_PATTERN" 30 || wv_fail "the tray icon is still shown after Exit"
wv_driver 30 no-main-window 5 || wv_fail "the main window still exists after Exit"
wv_ok "after Exit there is no tray icon and no main window"
shot=$(wv_screenshot after-exit)
colours=$(wv_icon_colours "$shot" "$left" "$top" "$right" "$bottom")
((colours <= 2)) || wv_fail "the icon's place still shows $colours colours after Exit ($shot)"
wv_ok "the icon's place on the taskbar is empty after Exit"
wv_end
