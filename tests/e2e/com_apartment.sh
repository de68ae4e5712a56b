#!/usr/bin/env bash
# COM on the program's thread, as the web link's ShellExecute needs it: Wine's trace of the run
# shows CoInitializeEx with apartment threading and OLE1's DDE disabled (0x6) before the first
# window is created, and CoUninitialize after Exit.
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wv_begin

wv_settings BackgroundPath="$WV_PICTURES_WIN" TempBitmap="$WV_TEMP_BITMAP_WIN" Interval=60
# The log wv_start is about to write.
log=$WALLVANE_ARTEFACTS/$WV_TEST-program-${#WV_PIDS[@]}.log
wv_start WINEDEBUG=trace+ole,trace+win
wv_driver 30 wait-tip "$WV_TIP_PATTERN" 20 >/dev/null || wv_fail "no tray icon within 20 s"
wv_driver 30 command exit || wv_fail "could not choose Exit"
wv_wait_exit 30 || wv_fail "the program did not end after Exit"
[[ $WV_EXIT_CODE == 0 ]] || wv_fail "the program ended with exit code $WV_EXIT_CODE, not 0"

# Line numbers in the trace: the first apartment-threaded initialisation without OLE1's DDE, the
# first window created, the last uninitialisation.
init=$(grep -n -m1 -E 'trace:ole:CoInitializeEx .*, 0x6$' "$log" | cut -d: -f1)
window=$(grep -n -m1 -E 'trace:win:.*CreateWindowEx' "$log" | cut -d: -f1)
uninit=$(grep -n -E 'trace:ole:CoUninitialize' "$log" | tail -n 1 | cut -d: -f1)
[[ -n $init ]] || wv_fail "no CoInitializeEx with COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE in $log"
[[ -n $window ]] || wv_fail "no window creation in $log"
((init < window)) || wv_fail "COM was initialised (line $init) after the first window (line $window) in $log"
wv_ok "COM initialised apartment-threaded without OLE1's DDE before the first window"
[[ -n $uninit ]] && ((uninit > window)) || wv_fail "no CoUninitialize after the windows in $log"
wv_ok "COM uninitialised at exit"
wv_end
