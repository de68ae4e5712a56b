#!/usr/bin/env bash
# The options dialog at 100 %, 125 %, 150 % and 200 %: runs the dialog's Windows tests with the
# prefix at 96, 120, 144 and 192 dpi in turn, so that its frame, every control's place, its font
# and that every caption fits its control are checked at each, and keeps its picture at each as
# artefacts/options_dialog_<dpi>dpi.bmp. At 200 % the dialog is larger than the desktop's 1024 x
# 768, so that run has the desktop at 1920 x 1080, the size of a display at that scaling, where
# the tests check that it fits (Wine offers that mode only on an X screen at least as large:
# scripts/common.sh starts one). The prefix's previous setting and the desktop's size are put
# back afterwards, whatever happens.
#
# Environment (set by ctest): WALLVANE_WINE, WINEPREFIX, WALLVANE_BUILD.
set -euo pipefail
: "${WALLVANE_WINE:?}" "${WINEPREFIX:?}" "${WALLVANE_BUILD:?}"

tests=$WALLVANE_BUILD/win32_tests.exe
driver=$WALLVANE_BUILD/e2e/driver.exe
for program in "$tests" "$driver"; do
    [[ -f $program ]] || { echo "options_dialog_dpi: $program is missing" >&2; exit 1; }
done

key='HKCU\Control Panel\Desktop'
previous=$("$WALLVANE_WINE" reg query "$key" /v LogPixels 2>/dev/null | awk '$1 == "LogPixels" {print $3}' | tr -d '\r' || true)
# The desktop's own size, as the prefix sets it (scripts/wine-prefix.sh).
desktop=$("$WALLVANE_WINE" reg query 'HKCU\Software\Wine\Explorer\Desktops' /v shell 2>/dev/null | awk '$1 == "shell" {print $3}' | tr -d '\r' || true)
[[ $desktop =~ ^[0-9]+x[0-9]+$ ]] || desktop=1024x768
resized=0
restore() {
    if [[ -n $previous ]]; then
        "$WALLVANE_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$((previous))" /f
    else
        "$WALLVANE_WINE" reg delete "$key" /v LogPixels /f
    fi >/dev/null 2>&1 || true
    if ((resized)); then
        "$WALLVANE_WINE" "$driver" display-mode "${desktop%x*}" "${desktop#*x}" >/dev/null || true
    fi
}
trap restore EXIT

failed=()
for dpi in 96 120 144 192; do
    echo "=== options dialog at $dpi dpi"
    if ((dpi == 192)); then
        resized=1
        if ! "$WALLVANE_WINE" "$driver" display-mode 1920 1080 >/dev/null; then
            echo "options_dialog_dpi: the desktop cannot be made 1920 x 1080 (is the X screen smaller?)" >&2
            failed+=("$dpi")
            continue
        fi
    fi
    "$WALLVANE_WINE" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    WALLVANE_EXPECT_DPI=$dpi "$WALLVANE_WINE" "$tests" --gtest_filter='OptionsWnd*' || failed+=("$dpi")
done
if ((${#failed[@]} > 0)); then
    echo "options_dialog_dpi: the dialog's tests failed at ${failed[*]} dpi" >&2
    exit 1
fi
