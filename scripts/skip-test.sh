#!/usr/bin/env bash
# Stands in for a test that cannot run on this machine: prints why and ends with 77, which ctest
# takes as skipped (SKIP_RETURN_CODE). The test's own command, given after the reason, is not run.
#
# usage: scripts/skip-test.sh REASON [COMMAND...]
echo "skipped: $1"
exit 77
