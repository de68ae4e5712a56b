#!/usr/bin/env bash
# Installs the dependencies and builds the given presets (default: native win64 win32).
#
# usage: scripts/build.sh [PRESET...]     presets: native, native32, win64, win32, native-asan, fuzz
# Build output goes to build/logs/build-PRESET.log; a failing build shows its end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(native win64 win32)

bash "$WALLVANE_ROOT/scripts/install-deps.sh"

status=0
# Each configure step builds the libraries its preset lacks (cmake/cross-deps.cmake, libspng.cmake).
for preset in "${presets[@]}"; do
    wallvane_build_preset "$preset" || status=1
done
exit $status
