# Source this file (`source scripts/wine-env.sh`) to get the variables every Wine-based script and
# test uses:
#   WINEPREFIX   the project's prefix, <repo>/build/win64/wineprefix, unless already set (ctest sets
#                it to <build>/wineprefix for the tests of that build)
#   WINEDEBUG    -all unless already set: Wine's own diagnostics would drown the tests' output
#   WINE64       the 64-bit loader; Debian puts no wine64 on PATH
#   WINE32       the 32-bit loader (package wine32:i386), for the i686 product; it may be missing
#   WINESERVER   the matching wine server (`"$WINESERVER" -k` stops everything in the prefix)
_wallvane_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$_wallvane_root/build/win64/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINE64=/usr/lib/wine/wine64
export WINE32=/usr/lib/wine/wine
export WINESERVER=/usr/lib/wine/wineserver64
unset _wallvane_root
