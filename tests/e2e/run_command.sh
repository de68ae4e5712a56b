#!/usr/bin/env bash
# The start command of the README as a person uses it: scripts/run.sh makes its sample pictures,
# points a Wallvane without settings at them and starts it in a Wine desktop window of its own,
# "Wallvane"; about a second later the wallpaper is one of the samples (a JPEG through the
# default temporary bitmap, the bitmap sample as it is). Ending the program ends run.sh. It runs
# the build under test: the preset whose folder (build/PRESET) that build is.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin
preset=$(basename "$WALLVANE_BUILD")
[[ $WALLVANE_BUILD -ef $WALLVANE_SOURCE/build/$preset && $preset == win* ]] ||
    wv_fail "$WALLVANE_BUILD is not the folder of a Windows preset, which run.sh builds and runs"
# run.sh waits for the prefix's Wine processes to end before it starts its desktop: nothing of
# this test may hold the prefix meanwhile.
wv_stop_wine

samples="$WINEPREFIX/drive_c/users/Public/Pictures/Wallvane samples"
samples_win='C:\users\Public\Pictures\Wallvane samples'
rm -rf "$samples"
log=$WALLVANE_ARTEFACTS/$WV_TEST-run.log
(cd "$WALLVANE_SOURCE" && exec timeout -k 5 "$WV_LIFETIME" bash scripts/run.sh "$preset") >"$log" 2>&1 &
run=$!
WV_PIDS+=("$run")

started() { grep -q '^run: starting Wallvane.exe' "$log"; }
started_or_ended() { started || ! wv_running "$run"; }
wv_poll 180 started_or_ended
started || wv_fail "run.sh did not start the program (see $log)"
wv_ok "run.sh starts the program: $(grep -m1 '^run: starting' "$log")"
grep -qF "run: picture folder set to $samples_win" "$log" ||
    wv_fail "run.sh did not point the program at its samples (see $log)"
count=$(find "$samples" -maxdepth 1 -type f \( -name '*.jpg' -o -name '*.bmp' \) | wc -l)
((count == 5)) || wv_fail "run.sh made $count sample pictures in $samples, not 5"
wv_ok "run.sh made 5 sample pictures and set them as the picture folder"

shows_a_sample() {
    wallpaper=$(wv_wallpaper)
    [[ $wallpaper == *'\Wallvane\wallpaper.bmp' || $wallpaper == "$samples_win\\"*.bmp ]]
}
wv_poll 60 shows_a_sample ||
    wv_fail "the wallpaper did not become a sample within 60 s (it is \"$(wv_wallpaper)\")"
if [[ $wallpaper == *'\Wallvane\wallpaper.bmp' ]]; then
    # C:\users\NAME\AppData\Local\Wallvane\wallpaper.bmp, as the scripts see it.
    bitmap=$WINEPREFIX/drive_c/$(printf '%s' "${wallpaper#?:\\}" | tr '\\' '/')
    wv_check "the temporary bitmap is a Windows bitmap" wv_is_bmp "$bitmap"
fi
wv_ok "the wallpaper is $wallpaper"
xdotool search --name '^Wallvane - Wine desktop$' >/dev/null 2>&1 ||
    wv_fail "there is no Wine desktop window \"Wallvane\""
wv_screenshot desktop >/dev/null

"$WINESERVER" -k >/dev/null 2>&1
wv_wait_exit 60 "$run" || wv_fail "run.sh still runs 60 s after the program ended"
grep -q '^run: Wallvane ended' "$log" || wv_fail "run.sh did not report the program's end (see $log)"
wv_ok "run.sh ends with the program: $(grep -m1 '^run: Wallvane ended' "$log")"
wv_end
