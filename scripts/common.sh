# Helpers shared by build.sh, test.sh and run.sh; source it, do not run it.

WALLVANE_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WALLVANE_LOGS=$WALLVANE_ROOT/build/logs

# Configures and builds one preset, its output going to build/logs/build-PRESET.log. Prints one
# line; on failure also the end of the log. Returns the build's status.
wallvane_build_preset() {
    local preset=$1 log=$WALLVANE_LOGS/build-$1.log start=$SECONDS
    mkdir -p "$WALLVANE_LOGS"
    printf 'build %-12s ' "$preset"
    if (cd "$WALLVANE_ROOT" && cmake --preset "$preset" && cmake --build --preset "$preset") \
        >"$log" 2>&1; then
        echo "ok ($((SECONDS - start)) s)"
        return 0
    fi
    # Show the log from its first error on, rather than the configure chatter before it.
    local first
    first=$(grep -n -m1 -E 'CMake Error|FAILED:|error:|Error ' "$log" | cut -d: -f1)
    echo "FAILED ($((SECONDS - start)) s), from $log:"
    if [[ -n $first ]]; then
        tail -n +"$first" "$log" | head -n 40
    else
        tail -n 40 "$log"
    fi | sed 's/^/    /'
    return 1
}

WALLVANE_XVFB_PID=

# Starts Xvfb on the first free display from :93 on and exports DISPLAY. Returns non-zero when no
# server could be started.
wallvane_start_xvfb() {
    local n
    for n in $(seq 93 140); do
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        # Room for a Wine desktop of 1920 x 1080 (Wine offers no mode larger than the screen).
        Xvfb ":$n" -screen 0 1920x1200x24 -nolisten tcp >/dev/null 2>&1 &
        WALLVANE_XVFB_PID=$!
        local tries
        for tries in $(seq 50); do
            if xdpyinfo -display ":$n" >/dev/null 2>&1; then
                export DISPLAY=:$n
                return 0
            fi
            kill -0 "$WALLVANE_XVFB_PID" 2>/dev/null || break
            sleep 0.2
        done
        # Lost a race for this number, or the server did not come up: try the next one.
        kill "$WALLVANE_XVFB_PID" 2>/dev/null
        wait "$WALLVANE_XVFB_PID" 2>/dev/null
        WALLVANE_XVFB_PID=
    done
    echo "could not start Xvfb" >&2
    return 1
}

# Stops the Xvfb that wallvane_start_xvfb started, if any.
wallvane_stop_xvfb() {
    local pid=$WALLVANE_XVFB_PID tries
    [[ -n $pid ]] || return 0
    WALLVANE_XVFB_PID=
    kill "$pid" 2>/dev/null
    for tries in $(seq 25); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# Ends every Wine process of the prefix PREFIX, when that prefix exists.
wallvane_stop_wine() {
    local prefix=$1
    [[ -d $prefix ]] && WINEPREFIX=$prefix /usr/lib/wine/wineserver64 -k 2>/dev/null
    return 0
}
