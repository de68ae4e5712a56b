#!/usr/bin/env bash
# Wallvane.exe with a switch, as a person types it: with no Wallvane running /next starts
# nothing and ends with exit code 1; "/?" shows the switches in a message box and ends with
# exit code 2 once it is closed; with Wallvane running, /next changes the picture (cycled order
# over two pictures) and ends at once with exit code 0, leaving the one running Wallvane with
# its one icon; /previous brings the first picture back; a hot key stored in the settings
# (HotKeyNext, Ctrl+Alt+N) typed on the X display goes forward again; /exit ends the running one.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

# wv_switch SWITCH: starts Wallvane.exe SWITCH in the test folder; sets switch_pid.
wv_switch() {
    (cd "$WV_DIR" && exec timeout -k 5 60 "$WALLVANE_WINE" "$WALLVANE_EXE" "$1") \
        >>"$WALLVANE_ARTEFACTS/$WV_TEST-switches.log" 2>&1 &
    switch_pid=$!
    WV_PIDS+=("$switch_pid")
}

# The processes of the desktop that hold a main window of Wallvane (Wine's tasklist lists
# nothing).
wallvane_processes() {
    wv_driver 20 windows | sed -n 's/^ *[0-9a-f]* pid \([0-9]*\) .* class "TMainWnd" .*/\1/p' |
        sort -u | wc -l
}

# --- No Wallvane running: nothing starts, exit code 1.
wv_switch /next
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /next without a running one still runs after 30 s"
[[ $WV_EXIT_CODE == 1 ]] || wv_fail "/next without a running Wallvane ended with $WV_EXIT_CODE, not 1"
wv_driver 20 no-main-window 2 || wv_fail "/next without a running Wallvane left a main window"
wv_ok "/next without a running Wallvane starts nothing and ends with exit code 1"

# --- "/?": the switches in a message box; closing it ends the program with exit code 2.
wv_switch '/?'
usage=$(wv_driver 60 msgbox 30) || wv_fail "Wallvane.exe /? shows no message box"
wv_screenshot usage >/dev/null
for switch in /next /previous /pause /resume /options /exit; do
    grep -qF -- "$switch" <<<"$usage" || wv_fail "the usage text does not name $switch: \"$usage\""
done
wv_driver 60 msgbox 10 dismiss >/dev/null || wv_fail "could not close the usage message box"
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /? still runs after its box was closed"
[[ $WV_EXIT_CODE == 2 ]] || wv_fail "Wallvane.exe /? ended with $WV_EXIT_CODE, not 2"
wv_ok "/? lists the switches in a message box and ends with exit code 2"

# --- /next while Wallvane runs.
wv_pictures sample-1-gradient.jpg sample-4-stripes.jpg
# Ctrl+Alt+N: HOTKEYF_CONTROL | HOTKEYF_ALT (6) over the virtual key N (0x4E).
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 HotKeyNext=$((0x64E))
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s"
wv_driver 60 wait-tip "^sample-[14]-[a-z]+\\.jpg - 59:[0-9]{2}\$" 30 >/dev/null ||
    wv_fail "the tip does not name one of the pictures"
first_sum=$(wv_checksum "$WV_TEMP_BITMAP")
checksum_is() { [[ $(wv_checksum "$WV_TEMP_BITMAP") == "$1" ]]; }
checksum_differs() { [[ $(wv_checksum "$WV_TEMP_BITMAP") != "$1" ]]; }

sent_at=$SECONDS
wv_switch /next
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /next still runs after 30 s"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "/next with Wallvane running ended with $WV_EXIT_CODE, not 0"
wv_ok "/next ends with exit code 0 after $((SECONDS - sent_at)) s"
wv_poll 30 checksum_differs "$first_sum" || wv_fail "/next did not change the picture"
wv_check "the running Wallvane runs on" wv_running
processes=$(wallvane_processes)
[[ $processes == 1 ]] || wv_fail "$processes processes hold a Wallvane main window after /next, not 1"
icons=$(wv_driver 20 icons | grep -cE "$WV_TIP_PATTERN")
[[ $icons == 1 ]] || wv_fail "$icons icons of Wallvane after /next, not 1"
wv_ok "/next changed the picture; one Wallvane.exe and one icon remain"
wv_screenshot after-next >/dev/null
second_sum=$(wv_checksum "$WV_TEMP_BITMAP")

# --- /previous brings the first picture back, decoded afresh.
wv_switch /previous
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /previous still runs after 30 s"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "/previous with Wallvane running ended with $WV_EXIT_CODE, not 0"
wv_poll 30 checksum_is "$first_sum" || wv_fail "/previous did not bring the first picture back"
wv_ok "/previous ends with exit code 0 and brings the first picture back"

# --- The hot key, typed where a person types: Next goes forward through the history again.
desktop=$(xdotool search --name "^$WV_DESKTOP_TITLE\$" | head -n 1)
xdotool windowactivate --sync "$desktop" >/dev/null 2>&1 || xdotool windowfocus "$desktop"
xdotool key ctrl+alt+n || wv_fail "xdotool could not type Ctrl+Alt+N"
wv_poll 30 checksum_is "$second_sum" || wv_fail "the hot key Ctrl+Alt+N did not change the picture"
wv_ok "the hot key Ctrl+Alt+N changes the picture"

# --- /exit ends the running one; it removes its icon and ends with exit code 0.
wv_switch /exit
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /exit still runs after 30 s"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "/exit ended with $WV_EXIT_CODE, not 0"
wv_wait_exit 30 || wv_fail "the running Wallvane did not end after /exit"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "the running Wallvane ended with $WV_EXIT_CODE after /exit"
wv_driver 60 no-tip "$WV_TIP_PATTERN" 30 || wv_fail "the icon is still shown after /exit"
wv_ok "/exit ends the running Wallvane and removes its icon"
wv_end
