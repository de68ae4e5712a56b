# Shared functions of the end-to-end tests. Source it first thing in a test script:
#
#     source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#     wv_begin            # fresh program state, the Wine desktop up, cleanup on every exit
#     wv_settings BackgroundPath="$WV_PICTURES_WIN" Interval=60 ...
#     wv_start
#     ...
#     wv_end              # prints the verdict; the exit trap stops everything started
#
# The tests drive the real Wallvane.exe in the Wine prefix's virtual desktop ("shell",
# 1024x768, made by scripts/wine-prefix.sh) on the X display in DISPLAY, from outside: the
# registry through `wine64 reg`, the windows through driver.exe (tests/e2e/driver.cpp), the
# screen through screenshots of the X display.
#
# Environment (set by ctest for each Windows build; defaults make a script runnable by hand from
# a built tree): WALLVANE_SOURCE, WALLVANE_BUILD, WALLVANE_EXE, WALLVANE_WINE, WALLVANE_ARTEFACTS,
# WINEPREFIX, WINEDEBUG, WINESERVER, DISPLAY (without it an Xvfb of our own is started). A script
# runs the build it is given: the program, driver.exe and every Wine tool go through the loader
# WALLVANE_WINE, which is the build's (cmake/wine-tests.cmake) or, run by hand, the one that the
# program's own header asks for, so that the tools see the registry and the folders as the
# program does (the 32-bit view of a WoW64 prefix for the 32-bit product).
#
# Every wait is a bounded poll; every process started here is stopped on every way out.
# Screenshots are kept as <artefacts>/<test>-<step>.png.

set -uo pipefail

WV_TEST=$(basename "$0" .sh)
WALLVANE_SOURCE=${WALLVANE_SOURCE:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)}
WALLVANE_BUILD=${WALLVANE_BUILD:-$WALLVANE_SOURCE/build/win64}
WALLVANE_EXE=${WALLVANE_EXE:-$WALLVANE_BUILD/Wallvane.exe}
WALLVANE_ARTEFACTS=${WALLVANE_ARTEFACTS:-$WALLVANE_BUILD/artefacts}
WV_DRIVER=${WALLVANE_DRIVER:-$WALLVANE_BUILD/e2e/driver.exe}
export WINEPREFIX=${WINEPREFIX:-$WALLVANE_BUILD/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
WINE64=${WINE64:-/usr/lib/wine/wine64}
WINESERVER=${WINESERVER:-/usr/lib/wine/wineserver64}

# wv_loader_for EXE: the Wine loader for a Windows program, by the machine field of its PE header:
# the 32-bit loader for an i386 program, wine64 otherwise (and when the file cannot be read).
wv_loader_for() {
    local offset machine
    offset=$(od -An -tu4 -j60 -N4 "$1" 2>/dev/null | tr -d ' ')
    [[ -n $offset ]] && machine=$(od -An -tx2 -j$((offset + 4)) -N2 "$1" 2>/dev/null | tr -d ' ')
    if [[ ${machine:-} == 014c ]]; then
        echo /usr/lib/wine/wine
    else
        echo /usr/lib/wine/wine64
    fi
}
export WALLVANE_WINE=${WALLVANE_WINE:-$(wv_loader_for "$WALLVANE_EXE")}

# The desktop every program of the prefix runs in, and the title of its X window.
WV_DESKTOP_TITLE='shell - Wine desktop'
# Upper bound of any one Wine process a test starts (the program, the desktop keeper).
WV_LIFETIME=300

# The test's own folder inside the prefix, as the program sees it and as the scripts see it.
WV_DIR=$WINEPREFIX/drive_c/e2e/$WV_TEST
WV_DIR_WIN="C:\\e2e\\$WV_TEST"
WV_PICTURES=$WV_DIR/pictures
WV_PICTURES_WIN="$WV_DIR_WIN\\pictures"
WV_TEMP_BITMAP=$WV_DIR/wallpaper.bmp
WV_TEMP_BITMAP_WIN="$WV_DIR_WIN\\wallpaper.bmp"

WV_TRUSTED=0
WV_PROGRAM_PID=
WV_KEEPER_PID=
WV_OWN_XVFB=
WV_PIDS=()
WV_TMP=
WV_FAILED=0

# Messages carry the test's name and the seconds since it began.
wv_log() { printf '[%s %3ds] %s\n' "$WV_TEST" "$SECONDS" "$*"; }

# Records a passed check.
wv_ok() { wv_log "ok - $*"; }

# Reports a failed check with what the desktop looked like, and ends the test.
wv_fail() {
    wv_log "FAIL - $*" >&2
    WV_FAILED=1
    wv_screenshot failure >/dev/null 2>&1
    # What the program was doing: the test's output is often all there is to read afterwards.
    if [[ -n ${WV_PROGRAM_PID:-} ]]; then
        if wv_running; then
            wv_log "the program still runs" >&2
        else
            wv_log "the program has ended" >&2
        fi
        if [[ -s ${WV_PROGRAM_LOG:-} ]]; then
            wv_log "the end of its output:" >&2
            tail -n 20 "$WV_PROGRAM_LOG" | tr -d '\r' | sed 's/^/    /' >&2
        fi
    fi
    if [[ -f $WV_DRIVER ]]; then
        local windows=$WALLVANE_ARTEFACTS/$WV_TEST-failure-windows.txt
        wv_driver 20 windows >"$windows" 2>&1
        wv_log "the desktop's windows:" >&2
        head -n 40 "$windows" | sed 's/^/    /' >&2
        wv_driver 20 icons >"$WALLVANE_ARTEFACTS/$WV_TEST-failure-icons.txt" 2>&1
    fi
    exit 1
}

# wv_check DESCRIPTION COMMAND...: runs the command; passes when it succeeds.
wv_check() {
    local description=$1
    shift
    if "$@"; then wv_ok "$description"; else wv_fail "$description"; fi
}

# Runs a command for at most SECONDS (then it is killed and the result is 124).
wv_bounded() {
    local seconds=$1
    shift
    timeout -k 5 "$seconds" "$@"
}

# How long a Wine process may take to start before it does anything: on a loaded machine of two
# cores a new process of a prefix whose server is busy has taken more than 20 s. It is no guess of
# how fast Wine starts but a guard against a hung one, so it is generous; a step's own bound (what
# it waits for) comes on top of it.
WV_WINE_START=${WV_WINE_START:-180}

# wv_wine SECONDS PROGRAM ARGS...: a Wine program of the prefix, bounded by SECONDS for its own
# work after the start allowance WV_WINE_START.
wv_wine() {
    local seconds=$1
    shift
    wv_bounded $((seconds + WV_WINE_START)) "$WALLVANE_WINE" "$@"
}

# wv_driver SECONDS ARGS...: driver.exe with ARGS, bounded by SECONDS; its stdout is the result.
# The driver's own bound is what the step waits for; SECONDS (with the start allowance of wv_wine)
# only guards against a hung Wine.
wv_driver() {
    local seconds=$1
    shift
    wv_wine "$seconds" "$WV_DRIVER" "$@" | tr -d '\r'
}

# Polls COMMAND... every half second for at most SECONDS until it succeeds.
wv_poll() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    while ((SECONDS < deadline)); do
        "$@" && return 0
        sleep 0.5
    done
    "$@"
}

# Ends every Wine process of the prefix and waits until the server and the desktop's X window
# are gone (a dying desktop must not be taken for the next one). The tests of one build hold the
# prefix alone (ctest's "wine" resource lock), so these processes are all our own.
wv_stop_wine() {
    "$WINESERVER" -k >/dev/null 2>&1
    wv_bounded 60 "$WINESERVER" -w >/dev/null 2>&1
    wv_poll 30 wv_desktop_down
    return 0
}

wv_cleanup() {
    local status=$?
    local pid
    for pid in "${WV_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    # A test that changes the prefix beyond the program's key puts it back here.
    if declare -F wv_test_cleanup >/dev/null; then
        wv_test_cleanup
    fi
    if ((WV_TRUSTED)); then
        wv_wine 60 "$WV_AUTHORITY_TOOL" --distrust "$WALLVANE_FETCH_FOLDER\\ca.der" ||
            wv_log "could not distrust the test authority again" >&2
    fi
    wv_stop_wine
    for pid in "${WV_PIDS[@]}"; do
        wait "$pid" 2>/dev/null
    done
    [[ -n $WV_TMP ]] && rm -rf "$WV_TMP"
    if [[ -n $WV_OWN_XVFB ]]; then
        kill "$WV_OWN_XVFB" 2>/dev/null
        wait "$WV_OWN_XVFB" 2>/dev/null
    fi
    if ((status != 0 && WV_FAILED == 0)); then
        wv_log "FAIL - ended early (status $status)" >&2
    fi
    exit "$status"
}

# Fresh state for the test: no Wine process of the prefix left, the program's key deleted,
# no wallpaper, an empty test folder, the virtual desktop up (kept up for the whole test by a
# keeper process, so that it is not torn down and rebuilt between the program's runs).
wv_begin() {
    trap wv_cleanup EXIT
    trap 'exit 130' INT TERM
    wv_log "checks the real program: $WALLVANE_EXE, under $WALLVANE_WINE"
    local tool
    for tool in "$WALLVANE_WINE" "$WINESERVER" xdotool import convert compare identify; do
        command -v "$tool" >/dev/null || wv_fail "the tool $tool is missing"
    done
    [[ -f $WALLVANE_EXE ]] || wv_fail "no program at $WALLVANE_EXE (build a Windows preset)"
    [[ -f $WV_DRIVER ]] || wv_fail "no driver at $WV_DRIVER (build a Windows preset)"
    mkdir -p "$WALLVANE_ARTEFACTS"
    WV_TMP=$(mktemp -d)
    rm -f "$WALLVANE_ARTEFACTS/$WV_TEST"-*
    if [[ -z ${DISPLAY:-} ]]; then
        source "$WALLVANE_SOURCE/scripts/common.sh"
        wallvane_start_xvfb || wv_fail "no X display and no Xvfb could be started"
        WV_OWN_XVFB=$WALLVANE_XVFB_PID
    fi
    if [[ ! -f $WINEPREFIX/.wallvane-prefix ]]; then
        wv_bounded 300 bash "$WALLVANE_SOURCE/scripts/wine-prefix.sh" "$WINEPREFIX" ||
            wv_fail "could not create the Wine prefix $WINEPREFIX"
    fi

    wv_stop_wine
    rm -rf "$WV_DIR"
    mkdir -p "$WV_PICTURES"
    # What the program remembers between runs (the pictures shown, the excluded ones, the
    # favourites, the round of no repeats, the lock screen's copies and their order) starts empty
    # for each test.
    rm -f "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/{history,excluded,favourites,round,lockscreen,online}.txt
    rm -rf "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/{"Lock screen","Online pictures"}

    wv_start_desktop
    wv_wine 30 reg delete 'HKCU\Software\Kestrow\Wallvane' /f >/dev/null 2>&1
    wv_driver 30 clear-wallpaper || wv_fail "could not clear the wallpaper"
    [[ -z $(wv_wallpaper) ]] || wv_fail "the wallpaper value was not cleared"
    wv_log "fresh state: desktop up, no settings, no wallpaper, nothing remembered"
}

# Starts the keeper, a program that only waits: the desktop stays up while it lives. The keeper
# is the desktop's first program and says "ready" once the taskbar (where the program's icon
# goes) is there; no other Wine program may start before, as one started while the desktop is
# being set up can stall it. Tries a second time when the first desktop does not come up.
wv_start_desktop() {
    local attempt log=$WV_TMP/keeper.out
    keeper_ready() { grep -q '^ready' "$log" 2>/dev/null; }
    keeper_done() { keeper_ready || ! wv_running "$WV_KEEPER_PID"; }
    for attempt in 1 2; do
        : >"$log"
        wv_wine "$WV_LIFETIME" "$WV_DRIVER" hold "$WV_LIFETIME" >"$log" \
            2>>"$WALLVANE_ARTEFACTS/$WV_TEST-keeper.log" &
        WV_KEEPER_PID=$!
        WV_PIDS+=("$WV_KEEPER_PID")
        wv_poll 150 keeper_done
        if keeper_ready && wv_desktop_up; then
            return 0
        fi
        wv_log "the Wine desktop did not come up (attempt $attempt)"
        wv_screenshot "desktop-attempt-$attempt" >/dev/null 2>&1
        kill "$WV_KEEPER_PID" 2>/dev/null
        wv_stop_wine
    done
    wv_fail "the Wine desktop with its taskbar did not come up"
}

# Succeeds while the virtual desktop's X window exists.
wv_desktop_up() {
    xdotool search --name "^$WV_DESKTOP_TITLE\$" >/dev/null 2>&1
}

wv_desktop_down() { ! wv_desktop_up; }

# wv_reg_add KEY NAME TYPE DATA: stores one registry value with Wine's reg. A failure is logged
# with reg's status and everything it and Wine printed (reg's errors go to its standard output,
# Wine's own error messages are on) and the value is stored once more: the value's writing is not
# under test, only its result.
wv_reg_add() {
    local output status attempt
    for attempt in 1 2; do
        output=$(WINEDEBUG=-all,err+all wv_wine 30 reg add "$1" /v "$2" /t "$3" /d "$4" /f 2>&1)
        status=$?
        ((status == 0)) && return 0
        wv_log "reg add $1 /v $2 (attempt $attempt) ended with $status:" \
            "$(tr -d '\r' <<<"$output")" >&2
    done
    return "$status"
}

# wv_settings NAME=VALUE...: stores the program's settings, replacing the whole key. Numbers and
# booleans (Interval, RecurseDirs, ImageTypeBMP, ImageTypeJPEG, OrderRandom, MultiMon,
# PictureSize, the hot keys HotKeyNext and HotKeyPrevious, NoRepeats, MatchOrientation, ChangeOnReturn, BlurredBars,
# LockScreenCopies, the day and night rule's BackgroundPathTime, DayNightRule, DayStarts,
# NightStarts, Latitude, Longitude) go in as REG_DWORD, the paths (BackgroundPath, TempBitmap,
# LockScreenFolder) as REG_SZ, the further picture folders (MoreFolders, separated by "\0") and
# their marks (MoreFoldersTimes) and the feeds (Feeds) as REG_MULTI_SZ; also OnlinePictures and
# PictureOfTheDay as REG_DWORD, with OnlineQuota and the test-only FetchDeadline; OnlineFolder and
# the test-only PictureOfTheDayFeed as REG_SZ.
wv_settings() {
    local key='HKCU\Software\Kestrow\Wallvane' pair name value type
    wv_wine 30 reg delete "$key" /f >/dev/null 2>&1
    for pair in "$@"; do
        name=${pair%%=*}
        value=${pair#*=}
        case $name in
            BackgroundPath | TempBitmap | LockScreenFolder | OnlineFolder | PictureOfTheDayFeed) type=REG_SZ ;;
            MoreFolders | MoreFoldersTimes | Feeds) type=REG_MULTI_SZ ;;
            Interval | RecurseDirs | ImageTypeBMP | ImageTypeJPEG | OrderRandom | MultiMon | PictureSize | \
                HotKeyNext | HotKeyPrevious | NoRepeats | MatchOrientation | ChangeOnReturn | BlurredBars | \
                LockScreenCopies | BackgroundPathTime | DayNightRule | DayStarts | NightStarts | Latitude | \
                Longitude | OnlinePictures | PictureOfTheDay | OnlineQuota | FetchDeadline)
                type=REG_DWORD ;;
            *) wv_fail "wv_settings: unknown setting $name" ;;
        esac
        wv_reg_add "$key" "$name" "$type" "$value" || wv_fail "could not store the setting $name"
    done
    wv_log "settings: $*"
}

# wv_desktop_values BACKGROUND TILE: sets the desktop colour (HKCU\Control Panel\Colors, value
# Background, as "R G B") and the desktop's TileWallpaper value.
wv_desktop_values() {
    wv_reg_add 'HKCU\Control Panel\Colors' Background REG_SZ "$1" ||
        wv_fail "could not set the desktop colour"
    wv_reg_add 'HKCU\Control Panel\Desktop' TileWallpaper REG_SZ "$2" ||
        wv_fail "could not set TileWallpaper"
}

# wv_start_multi_display: with the desktop colour 58 110 165 and tiling off, starts Wallvane
# with one picture per display over the pictures folder (interval 60) and waits for its first
# composite to become the wallpaper.
wv_start_multi_display() {
    wv_desktop_values '58 110 165' 0
    wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
        MultiMon=1
    wv_start
    wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" ||
        wv_fail "no multi-display change within 30 s (the wallpaper is \"$(wv_wallpaper)\")"
    wv_ok "multi-display change $(wv_elapsed) s after start"
}

# The desktop's wallpaper as the registry holds it (HKCU\Control Panel\Desktop\Wallpaper).
wv_wallpaper() {
    wv_wine 30 reg query 'HKCU\Control Panel\Desktop' /v Wallpaper 2>/dev/null | tr -d '\r' |
        sed -n 's/^ *Wallpaper *REG_SZ *//p'
}

# Succeeds when the wallpaper value is exactly PATH.
wv_wallpaper_is() {
    [[ $(wv_wallpaper) == "$1" ]]
}

# wv_start [VAR=VALUE...]: starts Wallvane.exe in the desktop, in the test folder, with the
# environment additions given; sets WV_PROGRAM_PID (the program's exit code comes from
# wv_wait_exit). Its output goes to <artefacts>/<test>-program-N.log (WV_PROGRAM_LOG).
wv_start() {
    WV_PROGRAM_LOG=$WALLVANE_ARTEFACTS/$WV_TEST-program-${#WV_PIDS[@]}.log
    (cd "$WV_DIR" && exec env "$@" timeout -k 5 "$WV_LIFETIME" "$WALLVANE_WINE" "$WALLVANE_EXE") \
        >"$WV_PROGRAM_LOG" 2>&1 &
    WV_PROGRAM_PID=$!
    WV_PIDS+=("$WV_PROGRAM_PID")
    WV_START_TIME=$(date +%s.%N)
    wv_log "started Wallvane.exe${*:+ with $*}"
}

# Seconds since the last wv_start, with one decimal.
wv_elapsed() {
    awk -v a="$WV_START_TIME" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }'
}

# wv_process_bits PATH: 32 or 64, the width of the Wine process of this prefix whose command
# line holds the end PATH of its program's path (\ or / between the names: Wine shows a program
# started by its Windows path with that, one started by its Linux path with that), from the ELF
# header of the Wine loader it runs; fails when no such process runs.
wv_process_bits() {
    local proc exe class want=${1//\\//}
    for proc in /proc/[0-9]*; do
        exe=$(readlink "$proc/exe" 2>/dev/null) || continue
        # Only Wine's own loaders: not the timeout or shell that started one with the same path.
        [[ $exe == */wine/* || $exe == */wine*-preloader ]] || continue
        { tr '\0\\' ' /' <"$proc/cmdline"; } 2>/dev/null | grep -qiF "/$want" || continue
        { tr '\0' '\n' <"$proc/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" ||
            continue
        class=$(od -An -tu1 -j4 -N1 "$exe" 2>/dev/null | tr -d ' ')
        case $class in
            1) echo 32; return 0 ;;
            2) echo 64; return 0 ;;
        esac
    done
    return 1
}

# Succeeds while the process PID (default: the program) runs.
wv_running() {
    kill -0 "${1:-$WV_PROGRAM_PID}" 2>/dev/null
}

# wv_wait_exit SECONDS [PID]: waits for the program (or PID, a process this shell started) to
# end and sets WV_EXIT_CODE to its exit code. Fails when it still runs after SECONDS. Call it
# directly, not in $(...): only this shell can collect the exit code.
wv_wait_exit() {
    local seconds=$1 pid=${2:-$WV_PROGRAM_PID}
    local deadline=$((SECONDS + seconds))
    WV_EXIT_CODE=
    while wv_running "$pid" && ((SECONDS < deadline)); do
        sleep 0.2
    done
    wv_running "$pid" && return 1
    WV_EXIT_CODE=0
    wait "$pid" || WV_EXIT_CODE=$?
    return 0
}

# Prints the artefact file name for the next numbered STEP of the test, with extension EXT.
wv_artefact() {
    local count
    count=$(find "$WALLVANE_ARTEFACTS" -maxdepth 1 -name "$WV_TEST-[0-9][0-9]-*" | wc -l)
    printf '%s/%s-%02d-%s.%s' "$WALLVANE_ARTEFACTS" "$WV_TEST" "$((count + 1))" "$1" "$2"
}

# wv_screenshot STEP: the virtual desktop as a person sees it, kept as
# <artefacts>/<test>-<NN>-<step>.png; prints the file's path.
wv_screenshot() {
    local file window geometry
    file=$(wv_artefact "$1" png)
    window=$(xdotool search --name "^$WV_DESKTOP_TITLE\$" 2>/dev/null | head -n 1)
    if [[ -n $window ]] && geometry=$(wv_window_geometry "$window"); then
        wv_bounded 30 import -window root -crop "$geometry" +repage "$file"
    else
        wv_bounded 30 import -window root "$file"
    fi
    echo "$file"
}

# The X geometry of a window as WxH+X+Y.
wv_window_geometry() {
    local X= Y= WIDTH= HEIGHT=
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=[0-9]+$')"
    [[ -n $X && -n $Y && -n $WIDTH && -n $HEIGHT ]] || return 1
    echo "${WIDTH}x${HEIGHT}+${X}+${Y}"
}

# wv_crop SOURCE GEOMETRY STEP: keeps a part of a screenshot (GEOMETRY as WxH+X+Y), enlarged
# four times, as an artefact of its own; prints its path.
wv_crop() {
    local file
    file=$(wv_artefact "$3" png)
    convert "$1" -crop "$2" +repage -scale 400% "$file" && echo "$file"
}

# wv_similar PICTURE SCREENSHOT: succeeds when the top 1024x720 pixels of the screenshot show
# the picture (a 1024x768 picture centred on the 1024x768 desktop): the root mean square
# difference of the colours is below 4 % (JPEG decoders and colour depths may differ a little;
# an unrelated picture or a blank desktop differs by far more). Prints the difference.
wv_similar() {
    local picture=$1 screenshot=$2 difference
    convert "$picture" -crop 1024x720+0+0 +repage "$WV_TMP/similar-picture.png" &&
        convert "$screenshot" -crop 1024x720+0+0 +repage "$WV_TMP/similar-screen.png" || return 1
    difference=$(compare -metric RMSE "$WV_TMP/similar-picture.png" "$WV_TMP/similar-screen.png" \
        null: 2>&1 | sed -n 's/.*(\([0-9.e+-]*\)).*/\1/p')
    echo "difference ${difference:-unknown}"
    [[ -n $difference ]] && awk -v d="$difference" 'BEGIN { exit !(d < 0.04) }'
}

# wv_pixel FILE X Y: the colour of one pixel as "r,g,b" (0 to 255).
wv_pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" \
        info: 2>/dev/null
}

# wv_is_bmp FILE [WIDTH HEIGHT]: the file is a Windows bitmap ("BM", a 40-byte information
# header, the size field equal to the file's size), of WIDTH x HEIGHT when given.
wv_is_bmp() {
    local file=$1
    [[ -f $file ]] || return 1
    local magic size header actual
    magic=$(head -c 2 "$file")
    size=$(od -An -tu4 -j2 -N4 "$file" | tr -d ' ')
    header=$(od -An -tu4 -j14 -N4 "$file" | tr -d ' ')
    actual=$(stat -c %s "$file")
    [[ $magic == BM && $header == 40 && $size == "$actual" ]] || return 1
    if (($# == 3)); then
        [[ $(identify -format '%wx%h' "$file" 2>/dev/null) == "$2x$3" ]] || return 1
    fi
}

# Prints the checksum of a file (empty when it cannot be read).
wv_checksum() {
    md5sum "$1" 2>/dev/null | cut -d ' ' -f 1
}

# The tip of the program's tray icon as the taskbar shows it: "Wallvane - ..." or
# "<picture> - m:ss", possibly followed by " (paused)".
WV_TIP_PATTERN='^(Wallvane - .*|.* - [0-9]+:[0-9]{2}( \(paused\))?)$'

# Prints the program's current tip; fails when it shows no icon.
wv_tip() {
    wv_driver 20 wait-tip "$WV_TIP_PATTERN" 0
}

# wv_tip_seconds TIP: the seconds left that a counting or paused tip shows.
wv_tip_seconds() {
    local time
    time=$(sed -n 's/.* - \([0-9]*\):\([0-9][0-9]\)\( (paused)\)\{0,1\}$/\1 \2/p' <<<"$1")
    [[ -n $time ]] || return 1
    set -- $time
    echo $((10#$1 * 60 + 10#$2))
}

# wv_pictures FILE...: copies sample pictures (names as scripts/make-sample-pictures.sh makes
# them) into the test's picture folder. The samples are made once per build folder.
wv_pictures() {
    local samples=$WALLVANE_BUILD/e2e-samples name
    if [[ ! -f $samples/.made ]]; then
        wv_bounded 120 bash "$WALLVANE_SOURCE/scripts/make-sample-pictures.sh" "$samples" >/dev/null ||
            wv_fail "could not make the sample pictures"
        touch "$samples/.made"
    fi
    for name in "$@"; do
        cp "$samples/$name" "$WV_PICTURES/" || wv_fail "no sample picture $name"
    done
}

# Moves the X pointer onto the middle of the program's tray icon, as a person does who rests it
# there to read the tip.
wv_point_at_icon() {
    local rect left top right bottom window offset_x=0 offset_y=0 geometry
    rect=$(wv_driver 20 icon-rect "$WV_TIP_PATTERN") || wv_fail "no tray icon to point at"
    read -r left top right bottom <<<"$rect"
    window=$(xdotool search --name "^$WV_DESKTOP_TITLE\$" 2>/dev/null | head -n 1)
    if [[ -n $window ]] && geometry=$(wv_window_geometry "$window"); then
        offset_x=${geometry#*+}
        offset_y=${offset_x#*+}
        offset_x=${offset_x%+*}
    fi
    xdotool mousemove $((offset_x + (left + right) / 2)) $((offset_y + (top + bottom) / 2)) ||
        wv_fail "xdotool could not move the pointer onto the tray icon"
}

# wv_click_icon BUTTON: moves the X pointer onto the program's tray icon and clicks BUTTON
# (1 left, 3 right) there.
wv_click_icon() {
    wv_point_at_icon
    xdotool click "$1" || wv_fail "xdotool could not click the tray icon"
}

# Moves the X pointer to the middle of the desktop, away from icons and their tips.
wv_pointer_away() {
    xdotool mousemove 512 300 >/dev/null 2>&1
    return 0
}

# wv_icon_colours SCREENSHOT LEFT TOP RIGHT BOTTOM: the number of distinct colours in that
# rectangle of the screenshot. A drawn icon has many; an empty place on the taskbar one or two.
wv_icon_colours() {
    convert "$1" -crop "$(($4 - $2))x$(($5 - $3))+$2+$3" +repage -format %k info: 2>/dev/null
}

# --- The online pictures, against the local https server of the fetcher's tests.

# The program that trusts and distrusts the server's test authority in the prefix.
WV_AUTHORITY_TOOL=$WALLVANE_BUILD/fetcher_tests.exe

# wv_serve: runs the script again inside tests/win32/net/run_with_server.sh, which makes the
# server's certificates and bodies in <build>/fetch-server-<test>, listens, and ends the server
# after the script. Sets WV_SERVER (that folder; its files/ are served under /files/), WV_PORT
# and WV_SERVED (https://127.0.0.1:PORT).
wv_serve() {
    local script
    if [[ -z ${WALLVANE_FETCH_FOLDER:-} ]]; then
        script=$(cd "$(dirname "$0")" && pwd)/$(basename "$0")
        exec bash "$WALLVANE_SOURCE/tests/win32/net/run_with_server.sh" \
            "$WALLVANE_BUILD/fetch-server-$WV_TEST" bash "$script"
    fi
    WV_SERVER=$WALLVANE_BUILD/fetch-server-$WV_TEST
    read -r WV_PORT _ <"$WV_SERVER/ports" || { echo "no server ports in $WV_SERVER" >&2; exit 1; }
    WV_SERVED=https://127.0.0.1:$WV_PORT
}

# wv_begin_online: the test's fresh state (wv_begin) with the server listening (wv_serve: call it
# first thing) and its test authority trusted in the prefix until the test ends. The online
# pictures' folder of the test: WV_ONLINE, as the program sees it WV_ONLINE_WIN.
wv_begin_online() {
    wv_serve
    wv_begin
    command -v curl >/dev/null || wv_fail "the tool curl is missing"
    [[ -f $WV_AUTHORITY_TOOL ]] || wv_fail "no $WV_AUTHORITY_TOOL to trust the test authority with"
    wv_wine 60 "$WV_AUTHORITY_TOOL" --trust "$WALLVANE_FETCH_FOLDER\\ca.der" ||
        wv_fail "could not trust the test authority in the prefix"
    WV_TRUSTED=1
    WV_ONLINE=$WV_DIR/online
    WV_ONLINE_WIN="$WV_DIR_WIN\\online"
}

# How many connections the server's trusted port has accepted, this question's own not counted.
wv_server_connections() {
    local count
    count=$(curl -sS --max-time 20 --cacert "$WV_SERVER/trusted-ca.pem" "$WV_SERVED/connections") ||
        return 1
    echo $((count - 1))
}

# wv_feed FILE TITLE ADDRESS...: writes an RSS 2.0 feed of pictures at the addresses, each an
# item titled TITLE and its number, into the server's files as FILE.
wv_feed() {
    local file=$1 title=$2 count=0 address
    shift 2
    {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<rss version="2.0"><channel><title>Test pictures</title>'
        for address in "$@"; do
            count=$((count + 1))
            echo "<item><title>$title $count</title><enclosure url=\"$address\" type=\"image/jpeg\"/></item>"
        done
        echo '</channel></rss>'
    } >"$WV_SERVER/files/$file"
}

# wv_fetched_name ADDRESS EXTENSION: the name the program gives the picture fetched from
# ADDRESS: the 64-bit FNV-1a hash of the address in 16 hex digits, and the extension.
wv_fetched_name() {
    python3 -c '
import sys
h = 14695981039346656037
for b in sys.argv[1].encode():
    h = ((h ^ b) * 1099511628211) % (1 << 64)
print("%016x.%s" % (h, sys.argv[2]))' "$1" "$2"
}

# wv_folder_files FOLDER: the names of every file in FOLDER (hidden ones too), sorted.
wv_folder_files() {
    find "$1" -mindepth 1 -printf '%f\n' 2>/dev/null | sort
}

# The program's memory of the online sources (online.txt).
wv_online_state() {
    cat "$WINEPREFIX"/drive_c/users/*/AppData/Local/Wallvane/online.txt 2>/dev/null
}

# The caption of the options dialog and of its Advanced options.
WV_OPTIONS_CAPTION='^Wallvane v[0-9]'
WV_ADVANCED_CAPTION='^Advanced options$'

# Opens the options dialog, then its Advanced options, and waits for them.
wv_open_advanced() {
    wv_driver 90 command options || wv_fail "could not open the options dialog"
    wv_driver 60 dialog-press "$WV_OPTIONS_CAPTION" 'Ad&vanced...' 30 ||
        wv_fail "could not press Advanced... in the options dialog"
    wv_driver 60 dialog-texts "$WV_ADVANCED_CAPTION" 30 >/dev/null ||
        wv_fail "the Advanced options did not open"
}

# Ends the test with its verdict.
wv_end() {
    wv_log "passed"
    exit 0
}
