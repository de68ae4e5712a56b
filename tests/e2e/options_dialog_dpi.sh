#!/usr/bin/env bash
# The options dialog at 100 %, 125 % and 150 %: runs the dialog's Windows tests with the prefix
# at 96, 120 and 144 dpi in turn, so that its frame, every control's place, its font and that
# every caption fits its control are checked at each, and keeps its picture at each as
# artefacts/options_dialog_<dpi>dpi.bmp. The prefix's previous setting is put back afterwards,
# whatever happens.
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

failed=()
for dpi in 96 120 144; do
    echo "=== options dialog at $dpi dpi"
    "$WALLVANE_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    WALLVANE_EXPECT_DPI=$dpi "$WALLVANE_WINE" "$tests" --gtest_filter='OptionsWnd*' || failed+=("$dpi")
done
if ((${#failed[@]} > 0)); then
    echo "options_dialog_dpi: the dialog's tests failed at ${failed[*]} dpi" >&2
    exit 1
fi
