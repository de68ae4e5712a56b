#!/usr/bin/env bash
# The options dialog on a scaled display: runs the dialog's Windows tests again with the prefix
# at 144 dpi (150 %), so that its frame, every control's place and its font are checked scaled,
# and keeps its picture as artefacts/options_dialog_144dpi.bmp. The prefix's previous setting
# is put back afterwards, whatever happens.
#
# Environment (set by ctest): WALLVANE_WINE, WINEPREFIX, WALLVANE_BUILD.
set -euo pipefail
: "${WALLVANE_WINE:?}" "${WINEPREFIX:?}" "${WALLVANE_BUILD:?}"

tests=$WALLVANE_BUILD/win32_tests.exe
[[ -f $tests ]] || { echo "options_dialog_dpi: $tests is missing" >&2; exit 1; }

key='HKCU\Control Panel\Desktop'
previous=$("$WALLVANE_WINE" reg query "$key" /v LogPixels 2>/dev/null | awk '$1 == "LogPixels" {print $3}' | tr -d '\r' || true)
restore() {
    if [[ -n $previous ]]; then
        "$WALLVANE_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$((previous))" /f
    else
        "$WALLVANE_WINE" reg delete "$key" /v LogPixels /f
    fi >/dev/null 2>&1 || true
}
trap restore EXIT

"$WALLVANE_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d 144 /f >/dev/null
WALLVANE_EXPECT_DPI=144 "$WALLVANE_WINE" "$tests" --gtest_filter='OptionsWnd*'
