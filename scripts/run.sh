#!/usr/bin/env bash
# Starts Wallvane under Wine: installs the dependencies, builds the win64 configuration when it is
# missing or out of date, prepares the Wine prefix and runs build/win64/Wallvane.exe in a Wine
# desktop window "Wallvane" (1024x768, with a taskbar holding the program's tray icon) on the
# current X display. Without an X display it starts a virtual one (Xvfb) and says so.
# Returns when the program has ended, with its exit code.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$WALLVANE_ROOT"

bash scripts/build.sh win64
exe=$WALLVANE_ROOT/build/win64/Wallvane.exe
if [[ ! -f $exe ]]; then
    echo "run: $exe was not built (src/win32/winmain.cpp missing?)" >&2
    exit 1
fi

export WINEPREFIX=$WALLVANE_ROOT/build/win64/wineprefix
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

# Sample picture folder and a first screenshot: prepared here, before the program starts.

echo "run: starting Wallvane.exe on $DISPLAY (end it with its tray menu's Exit)"
status=0
"$WINE64" explorer /desktop=Wallvane,1024x768 "$exe" || status=$?
echo "run: Wallvane ended (exit code $status)"
exit $status
