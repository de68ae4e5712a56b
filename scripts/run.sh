#!/usr/bin/env bash
# Starts Wallvane under Wine: installs the dependencies, builds the Windows configuration PRESET
# (win64, the default, or win32, the product) when it is missing or out of date, prepares its Wine
# prefix and runs build/PRESET/Wallvane.exe in a Wine desktop window "Wallvane" (1024x768, with a
# taskbar holding the program's tray icon) on the current X display. Without an X display it
# starts a virtual one (Xvfb) and says so. Returns when the program has ended, with its exit code.
#
# usage: scripts/run.sh [win64|win32]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$WALLVANE_ROOT"

preset=${1:-win64}
case $preset in
    win64 | win32) ;;
    *)
        echo "usage: scripts/run.sh [win64|win32]" >&2
        exit 2
        ;;
esac
bash scripts/build.sh "$preset"
exe=$WALLVANE_ROOT/build/$preset/Wallvane.exe
if [[ ! -f $exe ]]; then
    echo "run: $exe was not built (src/win32/winmain.cpp missing?)" >&2
    exit 1
fi

export WINEPREFIX=$WALLVANE_ROOT/build/$preset/wineprefix
source scripts/wine-env.sh

cleanup() {
    wallvane_stop_wine "$WINEPREFIX"
    wallvane_stop_xvfb
}
trap cleanup EXIT

if [[ -z ${DISPLAY:-} ]]; then
    wallvane_start_xvfb
    echo "run: no X display; started a virtual one, Xvfb on $DISPLAY"
    echo "run: see it with e.g.: DISPLAY=$DISPLAY import -window root shot.png"
fi
bash scripts/wine-prefix.sh "$WINEPREFIX"

# Sample pictures of our own, in the prefix; they become the picture folder unless one has been
# chosen already, so the first change, about a second after start, shows one of them.
samples="$WINEPREFIX/drive_c/users/Public/Pictures/Wallvane samples"
samples_win='C:\users\Public\Pictures\Wallvane samples'
[[ -f $samples/sample-5-checks.bmp ]] || bash scripts/make-sample-pictures.sh "$samples" >/dev/null
key='HKCU\Software\Kestrow\Wallvane'
if ! "$WINE64" reg query "$key" /v BackgroundPath >/dev/null 2>&1; then
    "$WINE64" reg add "$key" /v BackgroundPath /t REG_SZ /d "$samples_win" /f >/dev/null
    echo "run: picture folder set to $samples_win (that is $samples)"
fi
# Let the short-lived desktop of the registry commands go before the program's desktop starts.
"$WINESERVER" -w

echo "run: starting Wallvane.exe on $DISPLAY (end it with its tray menu's Exit)"
status=0
"$WINE64" explorer /desktop=Wallvane,1024x768 "$exe" &
program=$!
if [[ -n $WALLVANE_XVFB_PID ]]; then
    # Nobody sees the virtual display: keep a screenshot of the Wine desktop once the first
    # change has had time to show.
    shot=$WALLVANE_ROOT/build/run-screenshot.png
    window=
    for _ in $(seq 60); do
        window=$(xdotool search --name '^Wallvane - Wine desktop$' 2>/dev/null | head -n 1) && [[ -n $window ]] && break
        sleep 0.5
    done
    sleep 5
    crop=() X= Y= WIDTH= HEIGHT=
    [[ -n $window ]] && eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null |
        grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$' || true)"
    [[ -n $X && -n $Y && -n $WIDTH && -n $HEIGHT ]] && crop=(-crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage)
    if import -window root "${crop[@]}" "$shot" 2>/dev/null; then
        echo "run: screenshot of the Wine desktop: $shot"
    fi
fi
wait "$program" || status=$?
echo "run: Wallvane ended (exit code $status)"
exit $status
