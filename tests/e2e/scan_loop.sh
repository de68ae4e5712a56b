#!/usr/bin/env bash
# A folder loop in the picture folder (a link in a sub-folder back to the folder itself), scanned
# with the system's search once with folder identities and once with none, as on a network share
# that reports index 0 for every folder: runs that Windows test (tests/win32/scan_loop_test.cpp)
# on a loop made here, and prints the time the scan without identities took.
#
# Environment (set by ctest): WALLVANE_WINE, WINEPREFIX, WALLVANE_BUILD.
set -euo pipefail
: "${WALLVANE_WINE:?}" "${WINEPREFIX:?}" "${WALLVANE_BUILD:?}"

tests=$WALLVANE_BUILD/win32_tests.exe
[[ -f $tests ]] || { echo "scan_loop: $tests is missing" >&2; exit 1; }

folder=$WINEPREFIX/drive_c/e2e/scan_loop/pictures
rm -rf "${folder%/pictures}"
mkdir -p "$folder/Sub"
touch "$folder/a.jpg" "$folder/Sub/s.jpg"
ln -s .. "$folder/Sub/Link back to the pictures"
trap 'rm -rf "${folder%/pictures}"' EXIT

WALLVANE_LOOP_FOLDER='C:\e2e\scan_loop\pictures' "$WALLVANE_WINE" "$tests" --gtest_filter='ScanLoop.*'
