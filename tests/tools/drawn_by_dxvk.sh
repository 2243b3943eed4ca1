#!/usr/bin/env bash
# Runs a GoogleTest program of the real device under DXVK and fails unless
# every test passed and DXVK's Direct3D 11 was the one used: DXVK's log must
# name its version and the Vulkan device. Had Wine's own d3d11.dll been loaded
# instead, DXVK would have written no log.
#
# The program runs on a Wine virtual desktop, whose display mode has a refresh
# rate (60 Hz). Xvfb's has none: Wine reports 0 Hz there, as Windows may for
# "the hardware's default rate", and DXVK 2.6 divides by that rate after every
# successful Present (IDXGISwapChain frame statistics), which raises an integer
# division by zero inside DXVK's dxgi.dll. In the program that exception ends
# at Wine's window-procedure dispatch; a test that presents outside a window
# procedure dies of it. Explorer does not pass on the exit code, so the result
# is read from GoogleTest's report, which a crash never writes.
#   usage: drawn_by_dxvk.sh WINE_RUN_DXVK TEST_EXE [ARGUMENTS...]
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/dxvk.sh"
wineRun="$1"
exe="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/logs"
name="$(basename "$exe" .exe)"

DXVK_LOG_PATH="$work/logs" DXVK_LOG_LEVEL=info "$wineRun" explorer /desktop="$name,1280x720" \
    "$exe" --gtest_output="xml:Z:${work//\//\\}\\report.xml" "$@"

status=0
if [[ ! -s "$work/report.xml" ]]; then
    echo "FAIL: $name wrote no report: it did not run to its end" >&2
    status=1
elif ! grep -qE '<testsuites tests="[1-9][0-9]*" failures="0" disabled="[0-9]+" errors="0"' "$work/report.xml"; then
    echo "FAIL: $(grep -m1 -o '<testsuites tests="[0-9]*" failures="[0-9]*" disabled="[0-9]*" errors="[0-9]*"' "$work/report.xml")" >&2
    status=1
fi

log="$work/logs/${name}_d3d11.log"
if [[ ! -s "$log" ]]; then
    echo "FAIL: DXVK wrote no log: $name's Direct3D 11 was not DXVK's" >&2
    exit 1
fi
ReadDxvkLogs "$work/logs" "$name"
if [[ -z "$DXVK_VERSION" || -z "$DXVK_DEVICE" ]]; then
    echo "FAIL: DXVK's logs name no version or no device" >&2
    exit 1
fi
echo "ok: Direct3D 11 was $DXVK_VERSION on $DXVK_DEVICE"
exit $status
