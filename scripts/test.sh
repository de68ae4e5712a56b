#!/usr/bin/env bash
# Runs every test suite: installs the dependencies, checks the C++ formatting (one result), builds native, native32, win64, win32 and
# native-asan, starts a private X server, then runs ctest in native (core and contract tests),
# native32 (the same tests built for 32-bit x86, with the table of largest pictures and the fuzz
# targets' saved inputs, run directly where the kernel runs 32-bit programs and under
# qemu-i386-static where it does not), win64 (the Windows tests under wine64), win32 (the product:
# its checks, the Windows tests and the end-to-end tests under the 32-bit Wine) and
# native-asan (the native tests under AddressSanitizer and UndefinedBehaviorSanitizer).
# The end-to-end suite runs once, against the product; where the 32-bit Wine cannot run (the
# win32 suites then report themselves skipped, with the reason), it runs against the win64 build
# instead. WALLVANE_E2E_BOTH=1 runs it against both builds.
# Every stage runs even when an earlier one failed. Ends with the line "N passed, N failed";
# exits non-zero when anything failed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$WALLVANE_ROOT"

bash scripts/install-deps.sh || { echo "installing the dependencies failed"; exit 1; }

WINE_PREFIX_DIR=$WALLVANE_ROOT/build/win64/wineprefix
WINE32_PREFIX_DIR=$WALLVANE_ROOT/build/win32/wineprefix
cleanup() {
    wallvane_stop_wine "$WINE_PREFIX_DIR"
    wallvane_stop_wine "$WINE32_PREFIX_DIR"
    wallvane_stop_xvfb
}
trap cleanup EXIT

passed=0 failed=0 skipped=0
problems=()

# The formatting of the tracked C++ files (.clang-format), counted as one test.
echo "=== format"
if bash scripts/check-format.sh; then
    echo "formatted"
    passed=$((passed + 1))
else
    problems+=("format")
    failed=$((failed + 1))
fi

presets=(native native32 win64 win32 native-asan fuzz)
declare -A built
# Each configure step builds the libraries its preset lacks (cmake/cross-deps.cmake, libspng.cmake).
for preset in "${presets[@]}"; do
    if wallvane_build_preset "$preset"; then
        built[$preset]=1
    else
        problems+=("build $preset")
        failed=$((failed + 1))
    fi
done

# The tests get their own display, also when one exists: they take screenshots of the whole screen
# and must not meet anybody's windows.
if wallvane_start_xvfb; then
    echo "Xvfb on $DISPLAY"
else
    problems+=("Xvfb")
    failed=$((failed + 1))
fi

# Adds the results of the ctest run whose JUnit report is $1 to the totals. A test that ctest
# could not run (missing program, failed fixture) counts as failed; one skipped on purpose
# (SKIP_RETURN_CODE, DISABLED) as skipped.
count_results() {
    local counts
    counts=$(python3 - "$1" <<'PY'
import sys
import xml.etree.ElementTree as ET
ok = bad = skip = 0
try:
    cases = ET.parse(sys.argv[1]).getroot().iter("testcase")
except (OSError, ET.ParseError):
    cases = []
for case in cases:
    status = case.get("status")
    reason = case.find("skipped")
    message = reason.get("message", "") if reason is not None else ""
    if status == "run":
        ok += 1
    elif status in ("notrun", "disabled") and (
            message.startswith("SKIP_") or message == "Disabled" or status == "disabled"):
        skip += 1
        # Why, as the test said it (scripts/skip-test.sh prints "skipped: REASON").
        output = case.findtext("system-out") or ""
        why = next((line for line in output.splitlines() if line.startswith("skipped: ")),
                   "skipped: " + (message or status))
        print(case.get("name") + " " + why, file=sys.stderr)
    else:
        bad += 1
print(ok, bad, skip)
PY
)
    local ok bad skip
    read -r ok bad skip <<<"$counts"
    passed=$((passed + ok)) failed=$((failed + bad)) skipped=$((skipped + skip))
}

# run_ctest PRESET [CTEST ARGS...]
run_ctest() {
    local preset=$1 start=$SECONDS report=$WALLVANE_ROOT/build/logs/ctest-$1.xml
    shift
    echo
    echo "=== tests: $preset $*"
    if [[ -z ${built[$preset]:-} ]]; then
        echo "not run: the $preset build failed"
        return
    fi
    rm -f "$report"
    if ! ctest --preset "$preset" --timeout 900 --output-junit "$report" "$@"; then
        problems+=("tests $preset")
    fi
    [[ -f $report ]] && count_results "$report"
    echo "($preset: $((SECONDS - start)) s)"
}

run_ctest native
run_ctest native32
# The product's build says whether its Wine runs here (cmake/wine-tests.cmake); without that
# build the end-to-end scripts run against win64.
win64_args=()
if [[ -n ${built[win32]:-} && ${WALLVANE_E2E_BOTH:-0} != 1 ]] &&
    grep -qx 'WALLVANE_WINE_RUNS:INTERNAL=1' build/win32/CMakeCache.txt 2>/dev/null; then
    win64_args=(-LE '^e2e$')
fi
bash scripts/wine-prefix.sh "$WINE_PREFIX_DIR" || { problems+=("wine prefix"); failed=$((failed + 1)); }
run_ctest win64 "${win64_args[@]}"
wallvane_stop_wine "$WINE_PREFIX_DIR"
run_ctest win32
wallvane_stop_wine "$WINE32_PREFIX_DIR"
ASAN_OPTIONS=halt_on_error=1:abort_on_error=1 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_ctest native-asan
# The libFuzzer targets (clang, ASan, UBSan), each for a few seconds over its saved crash inputs and
# seeds; scripts/fuzz.sh runs them at length.
run_ctest fuzz

echo
[[ $skipped -gt 0 ]] && echo "$skipped skipped"
if [[ ${#problems[@]} -gt 0 ]]; then
    echo "FAILED: ${problems[*]}"
fi
echo "$passed passed, $failed failed"
[[ ${#problems[@]} -eq 0 && $failed -eq 0 ]] && exit 0
exit 1
