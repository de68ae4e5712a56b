#!/usr/bin/env bash
# The cost of staying resident: what Wallvane holds and spends while it only waits for its next
# change. Starts a Windows build's Wallvane.exe (by default win64's) under its Wine loader in the
# end-to-end tests' Wine desktop with one picture and an interval of 60 minutes, lets the first
# change pass and the program settle, then leaves it alone for a quiet window and reads, at its
# start and end:
#
#   CPU time   the kernel + user time of the program's host process, from the kernel's per-thread
#              accounting (/proc/PID/task/*/schedstat, nanoseconds), extrapolated to one hour;
#              driver.exe sample's figure (the Windows threads' times) beside it
#   memory     the committed private memory of the program's address space (driver.exe sample
#              "commit": what Windows counts as a process's private bytes); PrivateUsage as
#              Wine reports it; the host process's anonymous resident memory (RssAnon)
#
# and the same, for comparison, for three stand-ins that hold from Wine what a resident program
# holds and do nothing else, their message loops waiting: driver.exe hold-tray (a hidden window
# with a tray icon: what Wallvane holds between its changes), driver.exe hold-ticking (the same
# with DirectDraw made and released once before and a one-second timer whose ticks do nothing:
# what a program that counts down each second and asks DirectDraw cannot do without under Wine) and
# driver.exe hold-ddraw (a hidden window and DirectDraw at the normal cooperative level), and for
# the Wine desktop's
# explorer.exe, which draws the tray icon whose tip the program updates. The committed private memory of a bare Wine
# process (the tests' desktop keeper, driver.exe hold) is shown too, and the wineserver's CPU
# time over the window: each Windows call that crosses processes (a timer message, a tip change)
# is work of the server as well.
#
# usage: scripts/measure-idle.sh [BUILD [SECONDS [day-night|online]]]
#   BUILD     a Windows build folder holding Wallvane.exe and e2e/driver.exe (default build/win64)
#   SECONDS   the quiet window (default 300; 120 gives a rougher figure)
#   day-night the picture folder marked for the day and a second folder for the night, day
#             from sunrise to sunset at Oslo: the day and night rule at work at every wake-up
#   online    the online pictures on, at rest: their sources fetched just now, the next fetch
#             hours away
#
# It uses the build folder's test prefix (BUILD/wineprefix) and ends every Wine process in it,
# like the end-to-end tests: do not run it while tests run in that folder. Without DISPLAY it
# starts an Xvfb of its own. The figures go to stdout and to BUILD/artefacts/measure-idle.txt.
# Exit status: 0 both goals met (committed private memory within 2 MB of hold-tray's, under 0.5 s
# CPU per hour),
# 3 a goal missed, 1 no measurement.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build/win64}" 2>/dev/null && pwd) || {
    echo "measure-idle: no build folder ${1:-$root/build/win64} (build the win64 preset)" >&2
    exit 1
}
window=${2:-300}
mode=${3:-}
if [[ ! $window =~ ^[0-9]+$ ]] || ((window < 10)) ||
    [[ -n $mode && $mode != day-night && $mode != online ]]; then
    echo "usage: $0 [BUILD [SECONDS [day-night|online]]]   (SECONDS at least 10)" >&2
    exit 1
fi
export WALLVANE_SOURCE=$root WALLVANE_BUILD=$build WALLVANE_EXE=$build/Wallvane.exe
export WALLVANE_ARTEFACTS=$build/artefacts WINEPREFIX=$build/wineprefix
source "$root/tests/e2e/lib.sh"
# shellcheck disable=SC2034 # read by lib.sh
WV_LIFETIME=$((window + 300))
report=$WALLVANE_ARTEFACTS/measure-idle.txt
goal_private_beyond_tray=$((2 * 1024 * 1024))
goal_cpu_per_hour=0.5

wv_begin
wv_pictures sample-2-plasma.jpg
extra=()
if [[ $mode == day-night ]]; then
    mkdir -p "$WV_DIR/night"
    cp "$WV_PICTURES/sample-2-plasma.jpg" "$WV_DIR/night/"
    extra=(MoreFolders="$WV_DIR_WIN\\night" BackgroundPathTime=1 MoreFoldersTimes=Night
        DayNightRule=1 Latitude=59913900 Longitude=10752200)
elif [[ $mode == online ]]; then
    # At rest: the picture of the day and one feed, which the online pictures' state says were
    # fetched just now, so that the next fetch is hours away (the feed's address is never asked).
    extra=(OnlinePictures=1 PictureOfTheDay=1 Feeds="https://127.0.0.1:9/feed.xml")
    now=$(date +%s)
    for local in "$WINEPREFIX"/drive_c/users/*/AppData/Local; do
        mkdir -p "$local/Wallvane"
        printf 'Wallvane online pictures 1\nsource\tpicture of the day\t%s\t%s\t0\t0\t1\t\nsource\t%s\t%s\t%s\t0\t0\t1\t\n' \
            "$now" "$now" "https://127.0.0.1:9/feed.xml" "$now" "$now" >"$local/Wallvane/online.txt"
    done
fi
wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60 \
    OrderRandom=0 MultiMon=0 "${extra[@]}"
wv_start
wv_poll 30 wv_wallpaper_is "$WV_TEMP_BITMAP_WIN" || wv_fail "no first change within 30 s of start"
wv_driver 20 main-window 10 >/dev/null || wv_fail "no main window"
wv_log "first change done; letting the program settle for 15 s"
sleep 15

# host_process PID NAME: the host process of the Windows program NAME that this shell started as
# PID (through a subshell and timeout): the descendant whose command line names it.
host_process() {
    local queue=("$1") pid child
    while ((${#queue[@]})); do
        pid=${queue[0]}
        queue=("${queue[@]:1}")
        if grep -qaF "$2" "/proc/$pid/cmdline" 2>/dev/null && [[ $(cat "/proc/$pid/comm") == "$2" ]]; then
            echo "$pid"
            return 0
        fi
        for child in $(pgrep -P "$pid"); do queue+=("$child"); done
    done
    return 1
}
program_host=$(host_process "$WV_PROGRAM_PID" Wallvane.exe) || wv_fail "no host process of Wallvane.exe"

# The bare Wine process, once; then the stand-in, started beside the program.
keeper_sample=$(wv_driver 60 sample driver.exe) || wv_fail "could not sample the desktop keeper"
# start_standin COMMAND: runs driver.exe COMMAND beside the program until it holds what it
# should; sets standin_pid (the Windows process id) and standin_host (its host process).
start_standin() {
    local out=$WV_TMP/$1.out launcher
    wv_wine "$WV_LIFETIME" "$WV_DRIVER" "$1" "$WV_LIFETIME" >"$out" 2>&1 &
    launcher=$!
    WV_PIDS+=("$launcher")
    standin_ready() { grep -q '^ready [0-9]' "$out"; }
    wv_poll 60 standin_ready || wv_fail "the stand-in $1 did not start: $(cat "$out")"
    standin_pid=$(tr -d '\r' <"$out" | sed -n 's/^ready \([0-9]*\).*/\1/p')
    standin_host=$(host_process "$launcher" driver.exe) || wv_fail "no host process of $1"
}
start_standin hold-ddraw
ddraw_pid=$standin_pid ddraw_host=$standin_host
start_standin hold-tray
tray_pid=$standin_pid tray_host=$standin_host
start_standin hold-ticking
timer_pid=$standin_pid timer_host=$standin_host
wv_log "stand-ins: hidden window and DirectDraw (Windows process $ddraw_pid), hidden window and tray icon ($tray_pid), the same with DirectDraw once and a one-second timer ($timer_pid); settling for 5 s"
sleep 5
# The wineserver of this prefix works in a folder server-DEV-INODE named after the prefix folder.
server_dir=$(printf 'server-%x-%x' "$(stat -c %d "$WINEPREFIX")" "$(stat -c %i "$WINEPREFIX")")
server_host=
for pid in $(pgrep -x wineserver64) $(pgrep -x wineserver); do
    [[ $(readlink "/proc/$pid/cwd" 2>/dev/null) == */"$server_dir" ]] && server_host=$pid
done

# Nanoseconds of CPU time of a host process's threads, and its RssAnon in bytes.
host_cpu_ns() {
    cat "/proc/$1"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d", sum }'
}
host_rss_anon() {
    awk '/^RssAnon:/ { print $2 * 1024 }' "/proc/$1/status"
}
field() { sed -n "s/.*\\b$2=\\([0-9.-]*\\).*/\\1/p" <<<"$1"; }

# The host's figures first: reading another process's address space makes that process work.
sample_all() {
    program_ns=$(host_cpu_ns "$program_host")
    ddraw_ns=$(host_cpu_ns "$ddraw_host")
    tray_ns=$(host_cpu_ns "$tray_host")
    timer_ns=$(host_cpu_ns "$timer_host")
    server_ns=0
    [[ -n $server_host ]] && server_ns=$(host_cpu_ns "$server_host")
    program_rss=$(host_rss_anon "$program_host")
    ddraw_rss=$(host_rss_anon "$ddraw_host")
    tray_rss=$(host_rss_anon "$tray_host")
    timer_rss=$(host_rss_anon "$timer_host")
    program_sample=$(wv_driver 60 sample main) || wv_fail "could not sample the program"
    ddraw_sample=$(wv_driver 60 sample "$ddraw_pid") || wv_fail "could not sample hold-ddraw"
    tray_sample=$(wv_driver 60 sample "$tray_pid") || wv_fail "could not sample hold-tray"
    timer_sample=$(wv_driver 60 sample "$timer_pid") || wv_fail "could not sample hold-ticking"
    explorer_sample=$(wv_driver 60 sample explorer.exe) || wv_fail "could not sample explorer.exe"
}

sample_all
start_time=$(date +%s.%N)
a_program=$program_sample a_explorer=$explorer_sample
a_program_ns=$program_ns a_ddraw_ns=$ddraw_ns a_tray_ns=$tray_ns a_timer_ns=$timer_ns
a_server_ns=$server_ns
wv_log "quiet for $window s: nothing touches the program"
sleep "$window"
sample_all
elapsed=$(awk -v a="$start_time" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')

per_hour_ns() { awk -v d="$(($2 - $1))" -v t="$elapsed" 'BEGIN { printf "%.2f", d / 1e9 * 3600 / t }'; }
per_hour_s() { awk -v a="$1" -v b="$2" -v t="$elapsed" 'BEGIN { printf "%.2f", (b - a) * 3600 / t }'; }
mb() { awk -v b="$1" 'BEGIN { printf "%.2f MB", b / 1048576 }'; }

program_cpu_hour=$(per_hour_ns "$a_program_ns" "$program_ns")
program_cpu_hour_windows=$(per_hour_s "$(field "$a_program" cpu)" "$(field "$program_sample" cpu)")
ddraw_cpu_hour=$(per_hour_ns "$a_ddraw_ns" "$ddraw_ns")
tray_cpu_hour=$(per_hour_ns "$a_tray_ns" "$tray_ns")
timer_cpu_hour=$(per_hour_ns "$a_timer_ns" "$timer_ns")
explorer_cpu_hour=$(per_hour_s "$(field "$a_explorer" cpu)" "$(field "$explorer_sample" cpu)")
server_cpu_hour=n/a
[[ -n $server_host ]] && server_cpu_hour=$(per_hour_ns "$a_server_ns" "$server_ns")
commit=$(field "$program_sample" commit)
commit_before=$(field "$a_program" commit)
keeper_commit=$(field "$keeper_sample" commit)
ddraw_commit=$(field "$ddraw_sample" commit)
tray_commit=$(field "$tray_sample" commit)
timer_commit=$(field "$timer_sample" commit)
goal_private=$((tray_commit + goal_private_beyond_tray))
explorer_commit=$(field "$explorer_sample" commit)

{
    echo "Wallvane.exe at rest under $("$WALLVANE_WINE" --version 2>/dev/null), quiet window ${elapsed} s${3:+, $3 folders (sunrise to sunset at Oslo)}"
    echo "  CPU time:  $program_cpu_hour s per hour (host threads; Windows threads' times: $program_cpu_hour_windows s per hour)"
    echo "  memory:    $(mb "$commit") committed private ($commit bytes; $(mb "$commit_before") at the window's start)"
    echo "             PrivateUsage as Wine reports it: $(field "$program_sample" private) bytes; host RssAnon $(mb "$program_rss")"
    echo "  handles $(field "$program_sample" handles), GDI objects $(field "$program_sample" gdi), windows $(field "$program_sample" user)"
    echo "For comparison over the same window:"
    echo "  stand-in (hidden window + DirectDraw, driver.exe hold-ddraw): $ddraw_cpu_hour s CPU per hour, $(mb "$ddraw_commit") committed private, host RssAnon $(mb "$ddraw_rss")"
    echo "  stand-in (hidden window + tray icon, driver.exe hold-tray):   $tray_cpu_hour s CPU per hour, $(mb "$tray_commit") committed private, host RssAnon $(mb "$tray_rss")"
    echo "  stand-in (the same + DirectDraw once + 1 s timer, hold-ticking): $timer_cpu_hour s CPU per hour, $(mb "$timer_commit") committed private, host RssAnon $(mb "$timer_rss")"
    echo "  a bare Wine process (driver.exe hold):                       $(mb "$keeper_commit") committed private"
    echo "  explorer.exe (desktop, taskbar, tray):                       $explorer_cpu_hour s CPU per hour, $(mb "$explorer_commit") committed private"
    echo "  wineserver:                                                  $server_cpu_hour s CPU per hour"
    echo "  the program beyond the tray stand-in: $(mb "$((commit - tray_commit))") committed private"
    echo "Samples (driver.exe sample) at the window's start and end:"
    echo "  program  $a_program"
    echo "  program  $program_sample"
    echo "  hold-ddraw $ddraw_sample"
    echo "  hold-tray  $tray_sample"
    echo "  hold-ticking $timer_sample"
    echo "  keeper   $keeper_sample"
    echo "  explorer $explorer_sample"
} | tee "$report"

verdict=0
if ((commit < goal_private)); then
    wv_log "goal met: committed private memory $(mb "$commit") is within 2 MB of hold-tray's"
else
    wv_log "goal missed: committed private memory $(mb "$commit") is not within 2 MB of hold-tray's"
    verdict=3
fi
if awk -v c="$program_cpu_hour" -v g="$goal_cpu_per_hour" 'BEGIN { exit !(c < g) }'; then
    wv_log "goal met: $program_cpu_hour s CPU per hour is under $goal_cpu_per_hour s"
else
    wv_log "goal missed: $program_cpu_hour s CPU per hour is not under $goal_cpu_per_hour s"
    verdict=3
fi
wv_driver 30 command exit >/dev/null || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program still runs 30 s after Exit"
wv_log "figures in $report"
# The verdict is told above: keep the exit trap from calling a missed goal an early end.
((verdict == 0)) || WV_FAILED=1
exit "$verdict"
