# Shared by the scripts: the build tree, Wine's environment and a virtual display.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
BUILD="$ROOT/build"

export WINEPREFIX="$BUILD/wineprefix"
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEARCH=win32

# Configures and builds the tree (installing what is missing first).
InstallAndBuild()
{
    "$ROOT/scripts/install-deps"
    cmake --preset mingw-i686 -S "$ROOT" >/dev/null
    cmake --build "$BUILD"
}

# Starts Xvfb on a free display of the given size and exports DISPLAY.
# The server stops when the calling script exits.
StartVirtualDisplay()
{
    local size="${1:-1280x720}"
    local numberFile
    numberFile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
    VIRTUAL_DISPLAY_PID=$!
    for _ in $(seq 100); do
        [[ -s "$numberFile" ]] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$numberFile")"
    rm -f "$numberFile"
    trap StopVirtualDisplay EXIT
}

StopVirtualDisplay()
{
    # Wine's processes hold on to the display: stop them with it.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [[ -n "${VIRTUAL_DISPLAY_PID:-}" ]]; then
        kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
        wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
    fi
}

# Wine's services, started detached from the caller's pipes.
StartWineServices()
{
    wineserver -k </dev/null >/dev/null 2>&1 || true
    if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
        wineboot -i </dev/null >/dev/null 2>&1
    fi
    wineserver -p </dev/null >/dev/null 2>&1
    wine cmd /c exit </dev/null >/dev/null 2>&1
}
