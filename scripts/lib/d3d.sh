# Wine's Direct3D configuration for the program that scripts/run starts, set in
# that process's environment only (WINE_D3D_CONFIG), never in a prefix.
#
# The fastest configuration that draws the same pictures as Wine's default and
# holds its memory steady, as scripts/bench and scripts/long-run measure them:
# OpenGL without the command-stream thread, which spares the main thread a
# busy wait in every present. (Wine 8's Vulkan back end is about as fast, but
# while it draws the maze its memory grows by 20 MiB a minute and more.)
FASTEST_D3D_CONFIG="renderer=gl,csmt=0x0"

# Said when a user picks Vulkan: it draws the right pictures, but over a minute
# or more it does not hold up (measured; see the README).
VULKAN_WARNING="warning: Wine's Vulkan back end does not last: under Wine 8 the program's memory grows by megabytes a second, under Wine 10 it aborts within about half a minute (README, \"Wine's Direct3D configuration\"); running it anyway"

# Sets D3D_CONFIG to MAZEWALKER_D3D_CONFIG when given (empty: Wine's default),
# else to the fastest. A configuration whose Vulkan driver is missing or
# refuses gives way to the default, with one line that says so. Needs UseBuild.
ChooseD3DConfig()
{
    D3D_CONFIG="${MAZEWALKER_D3D_CONFIG-$FASTEST_D3D_CONFIG}"
    if [[ -n "$D3D_CONFIG" ]] &&
        ! WINE_D3D_CONFIG="$D3D_CONFIG" "$WINELOADER" "$BUILD/tools/DeviceProbe.exe" </dev/null >/dev/null 2>&1; then
        echo "Direct3D configuration '$D3D_CONFIG' gives no device here (is its Vulkan driver missing?); using Wine's default instead"
        D3D_CONFIG=""
    fi
    local shown="${D3D_CONFIG:-the default}"
    echo "Direct3D configuration: $shown"
    if [[ "$D3D_CONFIG" == *renderer=vulkan* ]]; then
        echo "$VULKAN_WARNING"
    fi
}
