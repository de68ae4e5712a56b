#!/usr/bin/env bash
# Wallvane.exe with a switch, as a person types it: with no Wallvane running /next starts
# nothing and ends with exit code 1; "/?" shows the switches in a message box and ends with
# exit code 2 once it is closed; a running Wallvane busy with a long change (a stand-in) is
# waited for, exit code 0; one that does not take the switch gives exit code 3; with Wallvane
# running, /next changes the picture (cycled order over two pictures) and ends at once with exit
# code 0, leaving the one running Wallvane with its one icon; /previous brings the first picture back; a hot key stored in the settings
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
grep -qF "Exit code 3: the running Wallvane did not take the switch." <<<"$usage" ||
    wv_fail "the usage text does not say what exit code 3 means: \"$usage\""
wv_driver 60 msgbox 10 dismiss >/dev/null || wv_fail "could not close the usage message box"
wv_wait_exit 30 "$switch_pid" || wv_fail "Wallvane.exe /? still runs after its box was closed"
[[ $WV_EXIT_CODE == 2 ]] || wv_fail "Wallvane.exe /? ended with $WV_EXIT_CODE, not 2"
wv_ok "/? lists the switches in a message box and ends with exit code 2"

# wv_busy_main BUSY take|refuse: starts driver.exe busy-main, a stand-in for a running Wallvane
# that looks at no message for BUSY seconds (as during a long change) and then takes or refuses
# the command sent to it; waits until it is up. Sets busy_pid and busy_out (its output).
wv_busy_main() {
    busy_out=$WV_TMP/busy-main-$1-$2.out
    wv_wine 120 "$WV_DRIVER" busy-main "$1" "$2" 60 >"$busy_out" 2>&1 &
    busy_pid=$!
    WV_PIDS+=("$busy_pid")
    busy_says() { tr -d '\r' <"$busy_out" | grep -q "^$1"; }
    wv_poll 60 busy_says ready || wv_fail "the stand-in did not start: $(cat "$busy_out")"
}

# --- A running Wallvane busy with a long change is waited for: /next, started once the system
# calls its window hung, ends with exit code 0 when the change is over and it took the switch.
# One that does not take the switch gives exit code 3, never the code for none running.
# Each case: seconds busy, the stand-in's answer, the exit code, what it prints, what it is.
for case in "12 take 0 took busy" "0 refuse 3 refused refusing"; do
    read -r busy answer code says what <<<"$case"
    wv_busy_main "$busy" "$answer"
    if ((busy > 6)); then
        wv_poll 30 busy_says hung || wv_fail "the $what stand-in did not say it is taken for hung"
    fi
    sent_at=$SECONDS
    wv_switch /next
    wv_wait_exit 90 "$switch_pid" || wv_fail "/next to a $what Wallvane still runs after 90 s"
    [[ $WV_EXIT_CODE == "$code" ]] ||
        wv_fail "/next to a $what Wallvane ended with $WV_EXIT_CODE, not $code"
    wv_wait_exit 30 "$busy_pid" || wv_fail "the $what stand-in still runs after /next"
    busy_says "$says" || wv_fail "the $what stand-in was not asked: $(cat "$busy_out")"
    wv_ok "/next to a $what Wallvane ends with exit code $code after $((SECONDS - sent_at)) s"
done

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
