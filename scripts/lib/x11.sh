# A virtual X display, and the program's window on it.

PROGRAM_TITLE_PATTERN="^Zadanie 13 - Brovanta"

# Starts Xvfb on a free display of the given size (default 1280x720) and
# exports DISPLAY. Stop it with StopVirtualDisplay. The server never resets:
# by default it resets when its last client leaves, and a client that connects
# meanwhile (the next test's first xdotool, as one test's Wine ends) is refused.
StartVirtualDisplay()
{
    local size="${1:-1280x720}"
    local numberFile
    numberFile="$(mktemp)"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$numberFile" >/dev/null 2>&1 &
    VIRTUAL_DISPLAY_PID=$!
    for _ in $(seq 100); do
        [[ -s "$numberFile" ]] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$numberFile")"
    rm -f "$numberFile"
}

StopVirtualDisplay()
{
    # Wine's processes hold on to the display: stop them with it. Only a
    # server of ours, of the tree's prefix that UseBuild chose: a user's own
    # Wine, in the default prefix, is left alone.
    if [[ -n "${WINESERVER:-}" && -n "${WINEPREFIX:-}" ]]; then
        "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    fi
    if [[ -n "${VIRTUAL_DISPLAY_PID:-}" ]]; then
        kill "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
        wait "$VIRTUAL_DISPLAY_PID" 2>/dev/null || true
        VIRTUAL_DISPLAY_PID=""
    fi
}

# Prints the X window id of the program's visible window, waiting up to
# SECONDS (default 30).
ProgramXWindow()
{
    for _ in $(seq $((${1:-30} * 10))); do
        local id
        id="$(xdotool search --onlyvisible --name "$PROGRAM_TITLE_PATTERN" 2>/dev/null | head -n1 || true)"
        if [[ -n "$id" ]]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    echo "no visible program window" >&2
    return 1
}
