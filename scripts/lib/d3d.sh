# The Direct3D configuration for the program that scripts/run starts: Wine's
# (WINE_D3D_CONFIG, set in that process's environment only, never in a prefix)
# or DXVK's.
#
# The fastest configuration that draws the same pictures as Wine's default and
# holds its memory steady, as scripts/bench and scripts/long-run measure them:
# OpenGL without the command-stream thread, which spares the main thread a
# busy wait in every present; the same on Debian 12 and 13. (Wine 8's Vulkan
# back end is about as fast, but while it draws the maze its memory grows by
# 20 MiB a minute and more; DXVK was the slowest here, measured while Xvfb's
# 0 Hz cost it an exception in every frame, which Wine's prefixes now spare it.)
FASTEST_D3D_CONFIG="renderer=gl,csmt=0x0"

# Said when a user picks Vulkan: it draws the right pictures, but over a minute
# or more it does not hold up (measured; see docs/direct3d.md).
VULKAN_WARNING="warning: Wine's Vulkan back end does not last: under Wine 8 the program's memory grows by megabytes a second, under Wine 10 it aborts within about half a minute (docs/direct3d.md, \"What we found\"); running it anyway"

# A configuration is a value of WINE_D3D_CONFIG for Wine's own Direct3D 11
# (empty: Wine's default), or "dxvk": DXVK's Direct3D 11 in the build tree's
# DXVK prefix (cmake/wine-env-dxvk.in).

# The configuration asked for: MAZEWALKER_D3D_CONFIG when given (empty: Wine's
# default), else the fastest.
RequestedD3DConfig()
{
    echo "${MAZEWALKER_D3D_CONFIG-$FASTEST_D3D_CONFIG}"
}

# D3DConfigNeedsProbe CONFIG: succeeds when CONFIG may give no device where
# Wine's default gives one: Wine's Vulkan back end or another of its
# renderers, or DXVK. A configuration on the default's own back end (OpenGL)
# needs no probe: where it gave no device, the default would give none
# either, so a fallback would not help.
D3DConfigNeedsProbe()
{
    [[ "$1" == dxvk ]] && return 0
    local settings setting
    IFS=, read -ra settings <<<"$1"
    for setting in "${settings[@]}"; do
        [[ "$setting" != renderer=* || "$setting" == renderer=gl ]] || return 0
    done
    return 1
}

# Sets D3D_CONFIG to RequestedD3DConfig and makes it the current one
# (UseD3DConfig). A configuration whose Vulkan driver or DXVK is missing or
# refuses gives way to the default, with one line that says so; DeviceProbe
# asks, where D3DConfigNeedsProbe. Needs UseBuild.
ChooseD3DConfig()
{
    D3D_CONFIG="$(RequestedD3DConfig)"
    if D3DConfigNeedsProbe "$D3D_CONFIG" && ! ProbeD3DConfig "$D3D_CONFIG"; then
        echo "Direct3D configuration '$D3D_CONFIG' gives no device here (is its Vulkan driver or DXVK missing?); using Wine's default instead"
        D3D_CONFIG=""
    fi
    UseD3DConfig "$D3D_CONFIG"
    local shown="${D3D_CONFIG:-the default}"
    echo "Direct3D configuration: $shown"
    if [[ "$D3D_CONFIG" == *renderer=vulkan* ]]; then
        echo "$VULKAN_WARNING"
    fi
}

# ProbeD3DConfig CONFIG: succeeds when DeviceProbe gets a device and a swap
# chain in CONFIG. Changes nothing in the caller's environment.
ProbeD3DConfig()
{
    (
        UseD3DConfig "$1"
        PrepareWinePrefix || exit 1
        WINE_D3D_CONFIG="$D3D_WINE_CONFIG" "$WINELOADER" "$BUILD/tools/DeviceProbe.exe" </dev/null >/dev/null 2>&1
    )
}

# UseD3DConfig CONFIG: sets D3D_WINE_CONFIG, the WINE_D3D_CONFIG to start
# programs with, and for dxvk takes the tree's DXVK prefix and DLLs. Call it
# once per shell, after UseBuild (or in a subshell to try another).
UseD3DConfig()
{
    D3D_WINE_CONFIG="$1"
    if [[ "$1" == dxvk ]]; then
        source "$BUILD/wine-env-dxvk"
        D3D_WINE_CONFIG=""
    fi
}
