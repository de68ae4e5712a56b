#!/usr/bin/env bash
# Installs the dependencies and builds the given presets (default: native win64 win32).
#
# usage: scripts/build.sh [PRESET...]     presets: native, native32, win64, win32, native-asan
# Build output goes to build/logs/build-PRESET.log; a failing build shows its end.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

presets=("$@")
[[ ${#presets[@]} -gt 0 ]] || presets=(native win64 win32)

bash "$WALLVANE_ROOT/scripts/install-deps.sh"

status=0
for preset in "${presets[@]}"; do
    case $preset in
        win64) bash "$WALLVANE_ROOT/cmake/build-libjpeg.sh" x86_64 "$WALLVANE_ROOT/build/deps" ;;
        win32) bash "$WALLVANE_ROOT/cmake/build-libjpeg.sh" i686 "$WALLVANE_ROOT/build/deps" ;;
        native32) bash "$WALLVANE_ROOT/cmake/build-libjpeg.sh" i386 "$WALLVANE_ROOT/build/deps" ;;
    esac
    wallvane_build_preset "$preset" || status=1
done
exit $status
