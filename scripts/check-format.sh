#!/usr/bin/env bash
# Checks that every tracked C++ file follows .clang-format (clang-format 14, Debian's package):
# prints each departure and exits non-zero when there is one. `clang-format -i FILE` mends a file.
set -uo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."
git ls-files -z -- '*.cpp' '*.h' | xargs -0 --no-run-if-empty clang-format --dry-run -Werror
