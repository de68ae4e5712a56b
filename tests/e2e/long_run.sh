#!/usr/bin/env bash
# Five hundred changes in one run of the program, and what it holds afterwards. Change Now
# through the tray menu, over and over, while the picture folder changes between the changes
# (pictures copied in and deleted again, some of them text files named .jpg that fail with
# "JPEG error #<n>."), and the settings switch every few changes, through the options dialog as
# they would be, between cycled and random order and between the single-display change and the
# composition of every display (MultiMon, which runs its own path with the one display of the
# Wine desktop). Each change is waited for: the wallpaper set, or the error's message box shown
# and closed. (A driver that Wine loses without a word, at most three times, is logged and the
# run goes on.)
#
# The program's handles, GDI objects, USER objects (here: its windows, see driver.exe sample)
# and committed private memory are sampled after changes 1, 50, 100, ..., 500 and kept in
# <artefacts>/long_run-samples.txt. From the 50th change to the 500th no count may grow, and
# private memory by no more than 256 KB: the first fifty changes have run every path once (both
# orders, both kinds of change, a failure, the dialog), so what is still growing afterwards grows
# with the number of changes. At the end the program still answers its menu (Pause shows in
# the tip) and Exit ends it with exit code 0. (The samples' "private", PrivateUsage, is 0 under
# Wine, which fills it from the host's swap use; the check is on "commit", the committed private
# memory of the address space.) WALLVANE_LONG_RUN_CHANGES sets another number of changes (at
# least 100), for trying the test out.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The run takes several minutes: the program and the desktop keeper live long enough for it.
# shellcheck disable=SC2034 # read by lib.sh
WV_LIFETIME=1200
wv_begin

CHANGES=${WALLVANE_LONG_RUN_CHANGES:-500}
SAMPLE_EVERY=50
# Allowed growth of committed private memory from the 50th change to the last (heap noise).
PRIVATE_NOISE=$((256 * 1024))
SAMPLES=$WALLVANE_ARTEFACTS/$WV_TEST-samples.txt
samples_dir=$WALLVANE_BUILD/e2e-samples

# --- The picture folder: five pictures and a failing one that stay, plus a rotating set added
# and deleted as the run goes on, every fourth of them a failing picture. The folder stays as it
# is for the first block of cycled changes (2 to 12), which so goes through all of it and meets
# the failing picture: by change 50 every path has run.
wv_pictures sample-1-gradient.jpg sample-2-plasma.jpg sample-3-shapes.jpg sample-4-stripes.jpg \
    sample-5-checks.bmp
echo "This is a text file, not a JPEG picture." >"$WV_PICTURES/sample-6-broken.jpg"
stock=(sample-1-gradient.jpg sample-2-plasma.jpg sample-3-shapes.jpg sample-4-stripes.jpg
    sample-5-checks.bmp)
added=()
added_count=0
bad_added=0
# Adds one picture (every fourth a failing one) and, with more than four added, deletes the
# oldest added one.
rotate_pictures() {
    local name
    added_count=$((added_count + 1))
    if ((added_count % 4 == 0)); then
        name=$(printf 'added-%03d.jpg' "$added_count")
        echo "This is a text file, not a JPEG picture." >"$WV_PICTURES/$name"
        bad_added=$((bad_added + 1))
    else
        local source=${stock[added_count % ${#stock[@]}]}
        name=$(printf 'added-%03d.%s' "$added_count" "${source##*.}")
        cp "$samples_dir/$source" "$WV_PICTURES/$name" || wv_fail "could not copy $source"
    fi
    added+=("$name")
    if ((${#added[@]} > 4)); then
        rm -f "$WV_PICTURES/${added[0]}" || wv_fail "could not delete ${added[0]}"
        added=("${added[@]:1}")
    fi
}

# --- The settings of change I: four blocks in every fifty changes, so that each sample is taken
# at the same point of the rotation.
mode_of() {
    local place=$((($1 - 1) % 50))
    if ((place < 12)); then
        echo "0 0"
    elif ((place < 25)); then
        echo "1 0"
    elif ((place < 37)); then
        echo "0 1"
    else
        echo "1 1"
    fi
}
# Stores OrderRandom and MultiMon and has the program take them: the options dialog loads the
# settings when it opens and saves them on OK, and the changes read them from there.
switch_mode() {
    local random=$1 multi=$2 key='HKCU\Software\Kestrow\Wallvane'
    if ! wv_reg_add "$key" OrderRandom REG_DWORD "$random" ||
        ! wv_reg_add "$key" MultiMon REG_DWORD "$multi"; then
        wv_fail "could not store OrderRandom=$random MultiMon=$multi"
    fi
    wv_driver 90 command options || wv_fail "could not open the options dialog"
    wv_driver 60 wait-window '#32770' 30 >/dev/null || wv_fail "the options dialog did not open"
    wv_driver 20 key return || wv_fail "could not press OK in the options dialog"
    wv_driver 60 no-window '#32770' 30 || wv_fail "the options dialog did not close on OK"
}

tile_wallpaper() {
    wv_wine 30 reg query 'HKCU\Control Panel\Desktop' /v TileWallpaper 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *TileWallpaper *REG_SZ *//p'
}

# --- Samples: "change name=value ..." lines, as driver.exe sample prints them.
declare -A sample_at
take_sample() {
    local line
    line=$(wv_driver 60 sample main) || wv_fail "could not sample the program after change $1"
    sample_at[$1]=$line
    echo "change=$1 $line" >>"$SAMPLES"
    wv_log "sample after change $1: $line"
}
# sample_value CHANGE NAME
sample_value() {
    sed -n "s/.*\\b$2=\\([0-9-]*\\).*/\\1/p" <<<"${sample_at[$1]}"
}

: >"$SAMPLES"
# A single-display change after a composition switches tiling off again only when the
# composition switched it on: start from "no tiling", so that every switch shows.
wv_reg_add 'HKCU\Control Panel\Desktop' TileWallpaper REG_SZ 0 ||
    wv_fail "could not switch tiling off"
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 MultiMon=0
wv_start
# The first change, a second after the start, picks at random: the wallpaper, or the failing
# picture's message box (closed here).
changed=0
failed=0
first_change() {
    if [[ -n $(wv_wallpaper) ]]; then
        first="the wallpaper is $(wv_wallpaper)"
        changed=1
    elif first=$(wv_driver 60 msgbox 0 dismiss 2>/dev/null); then
        first="it reports \"$first\""
        failed=1
    else
        return 1
    fi
}
wv_poll 30 first_change || wv_fail "no first change within 30 s of start"
wv_driver 20 main-window 10 >/dev/null || wv_fail "no main window after the first change"
wv_ok "first change: $first"
take_sample 1

driver_errors=$WALLVANE_ARTEFACTS/$WV_TEST-driver-errors.txt
lost_drivers=0
switches=0
mode=$(mode_of 1)
slowest=0
for ((change = 2; change <= CHANGES; change++)); do
    next_mode=$(mode_of "$change")
    if [[ $next_mode != "$mode" ]]; then
        read -r random multi <<<"$next_mode"
        switch_mode "$random" "$multi"
        mode=$next_mode
        switches=$((switches + 1))
        check_tile=1
    fi
    ((change > 12 && change % 3 == 0)) && rotate_pictures
    # Wine's own error messages are on for the driver: they are read only when it fails.
    outcome=$(WINEDEBUG=-all,err+all wv_driver 120 change-now-wait 30 2>"$driver_errors")
    status=$?
    if ((status != 0)); then
        errors=$(tr -d '\r' <"$driver_errors" | head -c 2000)
        where="change $change (OrderRandom/MultiMon $mode; pictures: $(cd "$WV_PICTURES" && echo *))"
        # Every failure the driver sees, it reports in a line "driver: ...". One that ended
        # without such a line was lost by Wine, at its start or its end, and saw nothing: the
        # run goes on once the program answers, but a few such losses fail it.
        if ! grep -q '^driver:' <<<"$errors" && wv_running && ((lost_drivers < 3)); then
            lost_drivers=$((lost_drivers + 1))
            wv_log "$where: the driver ended with $status without a word of its own;" \
                "Wine said \"$errors\"; going on once the program answers" >&2
            # The change's message box, if it shows one.
            wv_driver 20 msgbox 5 dismiss >/dev/null 2>&1
            wv_driver 60 main-window 10 >/dev/null ||
                wv_fail "$where: no main window after the driver was lost"
            outcome="lost 0"
        else
            wv_fail "$where did not end; the driver ended with $status:" \
                "\"$errors\"${outcome:+, printing \"$outcome\"}"
        fi
    fi
    case $outcome in
        lost\ *) ;;
        changed\ *) changed=$((changed + 1)) ;;
        error\ *)
            failed=$((failed + 1))
            text=${outcome#error * }
            [[ $text =~ ^JPEG\ error\ \#[0-9]+\.$ ]] ||
                wv_fail "change $change reported \"$text\", not \"JPEG error #<n>.\""
            ;;
        *) wv_fail "change $change: unexpected outcome \"$outcome\"" ;;
    esac
    seconds=${outcome#* }
    seconds=${seconds%% *}
    slowest=$(awk -v a="$slowest" -v b="$seconds" 'BEGIN { print (b > a) ? b : a }')
    # The first successful change after a switch shows the kind of change in the tiling:
    # a composition tiles, the single-display change after it does not.
    if ((${check_tile:-0})) && [[ $outcome == changed* ]]; then
        expected=0
        [[ ${mode#* } == 1 ]] && expected=1
        [[ $(tile_wallpaper) == "$expected" ]] ||
            wv_fail "after change $change (MultiMon ${mode#* }) TileWallpaper is \"$(tile_wallpaper)\", not $expected"
        check_tile=0
    fi
    if ((change == SAMPLE_EVERY && failed == 0)); then
        wv_fail "no change failed before change $change: the samples would not start from a program that has shown an error"
    fi
    ((change % SAMPLE_EVERY == 0)) && take_sample "$change"
    ((change % 100 == 0)) && wv_log "$change changes: $changed set the wallpaper, $failed failed"
done
wv_ok "$CHANGES changes: $changed set the wallpaper, $failed reported a JPEG error; $switches switches of the settings; slowest Change Now $slowest s; drivers lost by Wine: $lost_drivers"
((failed > 0)) || wv_fail "no change failed although $bad_added failing pictures came and went"
((changed > failed)) || wv_fail "more changes failed ($failed) than succeeded ($changed)"
wv_screenshot after-changes >/dev/null

# --- Growth from the 50th change to the last.
{
    printf '%-8s %8s %6s %6s %12s %12s %8s\n' change handles gdi user commit private cpu
    for ((c = 1; c <= CHANGES; c++)); do
        [[ -n ${sample_at[$c]:-} ]] || continue
        printf '%-8s %8s %6s %6s %12s %12s %8s\n' "$c" "$(sample_value "$c" handles)" \
            "$(sample_value "$c" gdi)" "$(sample_value "$c" user)" "$(sample_value "$c" commit)" \
            "$(sample_value "$c" private)" "$(sed -n 's/.*\bcpu=\([0-9.]*\).*/\1/p' <<<"${sample_at[$c]}")"
    done
} | tee -a "$SAMPLES"
from=$SAMPLE_EVERY
to=$((CHANGES / SAMPLE_EVERY * SAMPLE_EVERY))
((to > from)) || wv_fail "too few changes ($CHANGES) to compare the samples"
for name in handles gdi user; do
    a=$(sample_value "$from" "$name")
    b=$(sample_value "$to" "$name")
    [[ -n $a && -n $b && $a != -1 && $b != -1 ]] || wv_fail "no $name count in the samples"
    ((b <= a)) || wv_fail "$name grew from $a after change $from to $b after change $to"
    wv_ok "$name: $a after change $from, $b after change $to"
done
a=$(sample_value "$from" commit)
b=$(sample_value "$to" commit)
((b - a <= PRIVATE_NOISE)) ||
    wv_fail "committed private memory grew by $((b - a)) bytes from change $from ($a) to change $to ($b)"
wv_ok "committed private memory: $a bytes after change $from, $b after change $to ($((b - a)) bytes)"

# --- Still answering: Pause shows in the tip, and again resumes; Exit ends with 0.
wv_driver 90 command pause || wv_fail "the menu does not answer after $CHANGES changes"
tip=$(wv_driver 60 wait-tip ' \(paused\)$' 30) || wv_fail "the tip does not show (paused)"
wv_ok "after $CHANGES changes the menu answers: Pause shows \"$tip\""
wv_driver 90 command pause || wv_fail "could not choose Pause again to resume"
wv_driver 60 wait-tip ' - [0-9]+:[0-9]{2}$' 30 >/dev/null || wv_fail "the count does not go on after resuming"
wv_driver 90 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program still runs 30 s after Exit"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "after Exit the exit code is $WV_EXIT_CODE, not 0"
wv_ok "Exit ends the program with exit code 0"
wv_end
