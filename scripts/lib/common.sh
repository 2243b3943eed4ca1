# Shared by the scripts: the build tree, Wine's environment, the build itself.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"
PROGRAM="$BUILD/app/MazeWalker.exe"

export WINEPREFIX="$BUILD/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win32

source "$ROOT/scripts/lib/x11.sh"

# Installs what is missing, then configures and builds the tree.
InstallAndBuild()
{
    "$ROOT/scripts/install-deps"
    cmake --preset mingw-i686 -S "$ROOT" >/dev/null
    cmake --build "$BUILD"
}

# Starts Wine's services for the current display, detached from the caller's
# pipes (a reader of the pipe would otherwise wait for them to end).
StartWineServices()
{
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        wineboot -i </dev/null >/dev/null 2>&1
    fi
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
}
