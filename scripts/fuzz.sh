#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang with ASan and UBSan) and fuzzes each named
# target (default: all) for SECONDS (default 60), one after the other, with one job.
#
# usage: scripts/fuzz.sh [TARGET...] [-t SECONDS] [-- LIBFUZZER-OPTION...]
#   targets: the NAME of every fuzz/NAME_fuzz.cpp (jpeg_decode, bmp_reader, desktop_color,
#   interval_text, registry)
#
# Each target first replays its saved crash inputs (fuzz/regressions/TARGET/), then fuzzes over its
# corpus build/fuzz/corpus/TARGET, which grows from run to run, with the seeds of fuzz/seeds/TARGET.
# An input that crashes, leaks, hangs or runs out of memory is copied to fuzz/regressions/TARGET/,
# to be fixed and kept as a regression. Ends with one line per target; exits non-zero when any
# target failed.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$WALLVANE_ROOT"

seconds=60
targets=()
extra=()
while [[ $# -gt 0 ]]; do
    case $1 in
        -t) seconds=${2:?-t needs a number of seconds}; shift 2 ;;
        -t*) seconds=${1#-t}; shift ;;
        --) shift; extra=("$@"); break ;;
        -h|--help) sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        -*) echo "unknown option $1" >&2; exit 2 ;;
        *) targets+=("$1"); shift ;;
    esac
done
[[ $seconds =~ ^[0-9]+$ ]] || { echo "-t wants whole seconds, not '$seconds'" >&2; exit 2; }
if [[ ${#targets[@]} -eq 0 ]]; then
    for source in fuzz/*_fuzz.cpp; do
        name=${source##*/}
        targets+=("${name%_fuzz.cpp}")
    done
fi
for target in "${targets[@]}"; do
    [[ -f fuzz/${target}_fuzz.cpp ]] || { echo "no fuzz target '$target' (fuzz/${target}_fuzz.cpp)" >&2; exit 2; }
done

bash scripts/install-deps.sh || { echo "installing the dependencies failed" >&2; exit 1; }
CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2} wallvane_build_preset fuzz || exit 1

build=$WALLVANE_ROOT/build/fuzz
results=()
status=0
for target in "${targets[@]}"; do
    artefacts=$build/artefacts/$target
    mkdir -p "$artefacts"
    marker=$(mktemp)
    bash fuzz/run-target.sh "$build/${target}_fuzz" "$target" "$seconds" "$build/corpus/$target" \
        "$artefacts" -- "${extra[@]}"
    code=$?
    if [[ $code -eq 0 ]]; then
        results+=("$target: ok")
    else
        status=1
        kept=()
        mkdir -p "fuzz/regressions/$target"
        while IFS= read -r file; do
            # A saved input that failed again is not saved twice.
            for known in "fuzz/regressions/$target"/*; do
                cmp -s "$file" "$known" && continue 2
            done
            cp "$file" "fuzz/regressions/$target/"
            kept+=("fuzz/regressions/$target/${file##*/}")
        done < <(find "$artefacts" -type f -newer "$marker" \
                     \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \))
        results+=("$target: FAILED (exit $code) ${kept[*]:+- saved ${kept[*]}}")
    fi
    rm -f "$marker"
done

echo
printf '%s\n' "${results[@]}"
exit $status
