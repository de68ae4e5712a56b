#!/usr/bin/env bash
# Checks that a built program can be handed to a Windows user as it is: a GUI-subsystem PE
# executable for the expected machine that imports nothing but Windows system DLLs (no mingw
# runtime such as libstdc++, libgcc or libwinpthread, which -static must have linked in).
#
# usage: scripts/check-pe.sh EXE [i386|x86-64]      default machine: i386 (the product build)
set -euo pipefail

exe=${1:?usage: check-pe.sh EXE [i386|x86-64]}
machine=${2:-i386}
case $machine in
    i386) format=pei-i386 magic='PE32' ;;
    x86-64) format=pei-x86-64 magic='PE32\+' ;;
    *) echo "check-pe: unknown machine '$machine'" >&2; exit 2 ;;
esac

# DLLs every supported Windows has; api-ms-win-* are the API sets of newer systems.
allowed='^(kernel32|user32|gdi32|advapi32|shell32|comctl32|comdlg32|ole32|oleaut32|msvcrt|shlwapi|uxtheme|wtsapi32|winhttp|api-ms-win-.*)\.dll$'

if [[ ! -f $exe ]]; then
    echo "check-pe: $exe does not exist" >&2
    exit 1
fi
dump=$(x86_64-w64-mingw32-objdump -p "$exe")

failed=0
fail() { echo "check-pe: $exe: $*" >&2; failed=1; }

grep -q "file format $format\$" <<<"$dump" ||
    fail "not a $format image ($(grep -o 'file format .*' <<<"$dump" | head -1))"
grep -Eq "^Magic[[:space:]]+[0-9a-f]+[[:space:]]+\($magic\)\$" <<<"$dump" ||
    fail "optional header is not ${magic/\\/}"
grep -Eq '^Subsystem[[:space:]]+[0-9a-f]+[[:space:]]+\(Windows GUI\)$' <<<"$dump" ||
    fail "subsystem is not Windows GUI ($(grep -E '^Subsystem' <<<"$dump" || echo none))"

mapfile -t dlls < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$dump" | tr 'A-Z' 'a-z' | sort -u)
[[ ${#dlls[@]} -gt 0 ]] || fail "imports no DLL at all, which no Windows program does"
for dll in "${dlls[@]}"; do
    [[ $dll =~ $allowed ]] || fail "imports $dll, which is not a Windows system DLL"
done

if [[ $failed -eq 0 ]]; then
    echo "check-pe: $exe: $format, Windows GUI, imports ${dlls[*]}"
fi
exit $failed
