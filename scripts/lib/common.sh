# Shared by the scripts: the two build trees, Wine's environment, the build itself.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD32="$ROOT/build"
BUILD64="$ROOT/build-x64"

source "$ROOT/scripts/lib/host.sh"
source "$ROOT/scripts/lib/x11.sh"

# Installs what is missing, then configures and builds both trees: the 64-bit
# one first, for where the host runs no 32-bit code the 32-bit tree runs the
# 64-bit tree's build-time tools.
InstallAndBuild()
{
    "$ROOT/scripts/install-deps"
    ChooseConfigurations
    local peerTools=ON
    [[ $RUNS_32BIT -eq 1 ]] && peerTools=OFF
    cmake --preset mingw-x86_64 -S "$ROOT" >/dev/null
    cmake --build "$BUILD64"
    cmake --preset mingw-i686 -S "$ROOT" -DPEER_BUILD_DIR="$BUILD64" -DRUN_TOOLS_FROM_PEER=$peerTools >/dev/null
    cmake --build "$BUILD32"
}

# Selects a build tree: BUILD, PROGRAM and Wine's environment for it.
UseBuild()
{
    BUILD="$1"
    PROGRAM="$BUILD/app/MazeWalker.exe"
    source "$BUILD/wine-env"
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

# Starts Wine's services for the current display and build tree, detached from
# the caller's pipes (a reader of the pipe would otherwise wait for them to end).
StartWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        "$WINELOADER" wineboot -i </dev/null >/dev/null 2>&1
    fi
    "$WINESERVER" -p </dev/null >/dev/null 2>&1
    "$WINELOADER" cmd /c exit </dev/null >/dev/null 2>&1
}

StopWineServices()
{
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
}
