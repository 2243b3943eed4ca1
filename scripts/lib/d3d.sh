# Wine's Direct3D configuration for the program that scripts/run starts, set in
# that process's environment only (WINE_D3D_CONFIG), never in a prefix.
#
# The fastest configuration that draws the same pictures as Wine's default, as
# scripts/bench measures them: the Vulkan back end without the command-stream
# thread, which spares the main thread a busy wait in every present.
FASTEST_D3D_CONFIG="renderer=vulkan,csmt=0x0"

# Sets D3D_CONFIG to MAZEWALKER_D3D_CONFIG when given (empty: Wine's default),
# else to the fastest. A configuration whose Vulkan driver is missing or
# refuses gives way to the default, with one line that says so. Needs UseBuild.
ChooseD3DConfig()
{
    D3D_CONFIG="${MAZEWALKER_D3D_CONFIG-$FASTEST_D3D_CONFIG}"
    if [[ -n "$D3D_CONFIG" ]] &&
        ! WINE_D3D_CONFIG="$D3D_CONFIG" "$WINELOADER" "$BUILD/tools/DeviceProbe.exe" </dev/null >/dev/null 2>&1; then
        echo "Direct3D configuration '$D3D_CONFIG' does not work here (no Vulkan driver?); using Wine's default instead"
        D3D_CONFIG=""
    fi
    local shown="${D3D_CONFIG:-the default}"
    echo "Direct3D configuration: $shown"
}
