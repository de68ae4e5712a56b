#!/usr/bin/env bash
# Runs one fuzz target: first every saved crash input of fuzz/regressions/NAME once, then fuzzing
# for SECONDS over CORPUS (created when missing; new inputs go there) together with the seeds of
# fuzz/seeds/NAME and the regressions. Inputs that crash are saved in ARTEFACTS (default: the
# folder "artefacts" beside CORPUS). Extra arguments go to libFuzzer.
# Usage: run-target.sh BINARY NAME SECONDS CORPUS [ARTEFACTS] [-- LIBFUZZER-OPTION...]
set -uo pipefail
[[ $# -ge 4 ]] || { echo "usage: $0 BINARY NAME SECONDS CORPUS [ARTEFACTS] [-- OPTION...]" >&2; exit 2; }
binary=$1 name=$2 seconds=$3 corpus=$4
shift 4
artefacts=$(dirname "$corpus")/../artefacts/$name
if [[ $# -gt 0 && $1 != -- ]]; then
    artefacts=$1
    shift
fi
[[ ${1:-} == -- ]] && shift
fuzz_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
regressions=$fuzz_dir/regressions/$name
seeds=$fuzz_dir/seeds/$name
mkdir -p "$corpus" "$artefacts"

# One input that takes over 10 s or 2 GB is a finding too.
options=(-timeout=10 -rss_limit_mb=2048 -artifact_prefix="$artefacts/" "$@")

if [[ -d $regressions ]]; then
    mapfile -t saved < <(find "$regressions" -type f | sort)
    if [[ ${#saved[@]} -gt 0 ]]; then
        echo "== $name: replaying ${#saved[@]} saved crash input(s)"
        "$binary" "${options[@]}" "${saved[@]}" || { echo "== $name: a saved crash input fails again"; exit 1; }
    fi
fi

inputs=("$corpus")
[[ -d $seeds ]] && inputs+=("$seeds")
[[ -d $regressions ]] && inputs+=("$regressions")
echo "== $name: fuzzing for $seconds s over ${inputs[*]}"
"$binary" "${options[@]}" -max_total_time="$seconds" -print_final_stats=1 "${inputs[@]}"
status=$?
[[ $status -eq 0 ]] || echo "== $name: libFuzzer found a fault (exit $status); the input is in $artefacts"
exit $status
