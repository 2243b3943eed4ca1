#!/usr/bin/env bash
# A test program that crashes under Wine ends at once with a non-zero status
# and Wine's one-line reason, instead of waiting in a debugger.
#   usage: crash_test.sh CRASH_EXE WINE_RUN
set -uo pipefail
output="$(timeout 120 "$2" "$1" 2>&1 </dev/null)"
status=$?
echo "$output"
if [[ $status -eq 124 ]]; then
    echo "FAIL: the crashed program was still waiting after 120 s" >&2
    exit 1
fi
if [[ $status -eq 0 ]]; then
    echo "FAIL: the crash ended with status 0" >&2
    exit 1
fi
if ! grep -q "^wine: Unhandled" <<<"$output"; then
    echo "FAIL: no reason given for the crash" >&2
    exit 1
fi
echo "ok: the crash ended the program with status $status"
