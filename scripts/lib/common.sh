# Shared by the scripts: the two build trees, Wine's environment, the build itself.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD32="$ROOT/build"
BUILD64="$ROOT/build-x64"

source "$ROOT/scripts/lib/host.sh"
source "$ROOT/scripts/lib/x11.sh"
source "$ROOT/scripts/lib/dxvk.sh"

# Configures one tree; the 32-bit one knows the 64-bit one as its peer, and
# where the host runs no 32-bit code it runs the 64-bit tree's build-time tools.
Configure64()
{
    cmake --preset mingw-x86_64 -S "$ROOT" >/dev/null
}
Configure32()
{
    local peerTools=ON
    [[ $RUNS_32BIT -eq 1 ]] && peerTools=OFF
    cmake --preset mingw-i686 -S "$ROOT" -DPEER_BUILD_DIR="$BUILD64" -DRUN_TOOLS_FROM_PEER=$peerTools >/dev/null
}

# Installs what is missing, then configures and builds both trees, everything
# in them: the 64-bit one first, whose tools the 32-bit one may need.
InstallAndBuild()
{
    "$ROOT/scripts/install-deps"
    ChooseConfigurations
    Configure64
    ProvideDxvk "$BUILD64" wine64 || true
    cmake --build "$BUILD64"
    Configure32
    if [[ $RUNS_32BIT -eq 1 ]]; then
        ProvideDxvk "$BUILD32" wine32 || true
    fi
    cmake --build "$BUILD32"
}

# Installs what is missing, then builds only the given targets (the program
# and the tools that its start needs) in the tree whose program this host runs.
InstallAndBuildTargets()
{
    "$ROOT/scripts/install-deps"
    ChooseConfigurations
    Configure64
    if [[ $RUNS_32BIT -eq 1 ]]; then
        Configure32
        cmake --build "$BUILD32" --target "$@"
    else
        cmake --build "$BUILD64" --target "$@"
    fi
}

# Selects a build tree: BUILD, PROGRAM and Wine's environment for it.
UseBuild()
{
    BUILD="$1"
    PROGRAM="$BUILD/app/MazeWalker.exe"
    source "$BUILD/wine-env"
}

# DXVK's DLLs for the tree whose program this host runs (the scripts that may
# start the program under DXVK ask for them).
ProvideDxvkForRunnableBuild()
{
    ChooseConfigurations
    if [[ $RUNS_32BIT -eq 1 ]]; then
        ProvideDxvk "$BUILD32" wine32
    else
        ProvideDxvk "$BUILD64" wine64
    fi
}

# Selects the tree whose program this host runs (the 32-bit one where it can)
# and says which.
UseRunnableBuild()
{
    ChooseConfigurations
    if [[ $RUNS_32BIT -eq 1 ]]; then
        UseBuild "$BUILD32"
        echo "running the 32-bit program: $PROGRAM"
    else
        UseBuild "$BUILD64"
        echo "running the 64-bit build ($WHY_NOT_32BIT): $PROGRAM"
    fi
}

# Prints the process ids of the running programs named NAME (such as
# MazeWalker.exe) in the current tree's Wine prefix; those of other prefixes,
# or of another checkout, are not ours.
OurProcesses()
{
    local pid
    for pid in $(pgrep -f "$1" || true); do
        if tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
        fi
    done
}

# Starts Wine's services for the current display and build tree, detached from
# the caller's pipes (a reader of the pipe would otherwise wait for them to end).
# The server, and the services with it, end WINE_SERVER_LINGER seconds after
# the last program of the prefix.
StartWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    PrepareWinePrefix
    "$WINESERVER" -p"$WINE_SERVER_LINGER" </dev/null >/dev/null 2>&1
    "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
}

StopWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}
