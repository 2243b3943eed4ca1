#!/usr/bin/env bash
# scripts/run's choice of Direct3D configuration: the fastest one by default,
# the user's when MAZEWALKER_D3D_CONFIG is set (empty for Wine's default, dxvk
# for DXVK), and Wine's default with one line of explanation when the Vulkan
# driver is missing (no driver file: VK_ICD_FILENAMES names none), for Wine's
# Vulkan back end and for DXVK alike; a warning with Wine's Vulkan back end.
#   usage: d3d_config_test.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib/common.sh"
source "$ROOT/scripts/lib/d3d.sh"
UseBuild "$1"
if [[ -z "${DISPLAY:-}" ]]; then
    StartVirtualDisplay 640x480
    trap StopVirtualDisplay EXIT
fi

# Expect DESCRIPTION EXPECTED_CONFIG EXPECTED_OUTPUT [ENVIRONMENT...]
Expect()
{
    local description="$1" expectedConfig="$2" expectedOutput="$3"
    shift 3
    local output
    output="$(env "$@" bash -c 'source "$0"; source "$1"; UseBuild "$2"; ChooseD3DConfig; echo "chosen=$D3D_CONFIG"' \
        "$ROOT/scripts/lib/common.sh" "$ROOT/scripts/lib/d3d.sh" "$BUILD")"
    local chosen="${output##*chosen=}"
    output="${output%chosen=*}"
    if [[ "$chosen" != "$expectedConfig" || "$output" != "$expectedOutput"$'\n' ]]; then
        echo "FAIL: $description: chose '$chosen' and said:" >&2
        echo "$output" >&2
        exit 1
    fi
    echo "ok: $description: ${output%$'\n'}"
}

Expect "the fastest by default" "$FASTEST_D3D_CONFIG" "Direct3D configuration: $FASTEST_D3D_CONFIG"
Expect "the user's choice" "renderer=gl,csmt=0x0" "Direct3D configuration: renderer=gl,csmt=0x0" \
    MAZEWALKER_D3D_CONFIG=renderer=gl,csmt=0x0
Expect "Wine's default when asked" "" "Direct3D configuration: the default" MAZEWALKER_D3D_CONFIG=
Expect "Wine's default when no Vulkan driver is found" "" \
    "Direct3D configuration 'renderer=vulkan,csmt=0x0' gives no device here (is its Vulkan driver or DXVK missing?); using Wine's default instead
Direct3D configuration: the default" MAZEWALKER_D3D_CONFIG=renderer=vulkan,csmt=0x0 VK_ICD_FILENAMES=/nonexistent/icd.json
Expect "Vulkan where its driver is found, with a warning" "renderer=vulkan,csmt=0x0" \
    "Direct3D configuration: renderer=vulkan,csmt=0x0
$VULKAN_WARNING" MAZEWALKER_D3D_CONFIG=renderer=vulkan,csmt=0x0
Expect "DXVK when asked" dxvk "Direct3D configuration: dxvk" MAZEWALKER_D3D_CONFIG=dxvk
Expect "Wine's default when DXVK finds no Vulkan driver" "" \
    "Direct3D configuration 'dxvk' gives no device here (is its Vulkan driver or DXVK missing?); using Wine's default instead
Direct3D configuration: the default" MAZEWALKER_D3D_CONFIG=dxvk VK_ICD_FILENAMES=/nonexistent/icd.json
