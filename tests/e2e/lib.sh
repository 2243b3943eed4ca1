# Shared by the end-to-end tests: start the real program under Wine, look at its
# windows from both sides, send it keys, collect its exit code.
#   usage: source lib.sh PROGRAM_EXE PROBE_EXE WINE_RUN
set -euo pipefail

PROGRAM="$1"
PROBE="$2"
TITLE="Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)"
PROGRAM_PID=""
OWN_DISPLAY_PID=""
# DXVK's logs, which show that DXVK drew.
DXVK_LOGS="$(mktemp -d)"
CALLERS_DLL_OVERRIDES="${WINEDLLOVERRIDES:-}"

# UseWineRun WINE_RUN: the program and the probe run through WINE_RUN: wine-run
# (Wine's own Direct3D 11) or wine-run-dxvk (DXVK's), each in its own prefix
# and with its environment.
UseWineRun()
{
    WINE_RUN="$1"
    local name
    name="$(basename "$WINE_RUN")"
    export WINEDLLOVERRIDES="$CALLERS_DLL_OVERRIDES"
    source "$(dirname "$WINE_RUN")/${name/wine-run/wine-env}"
    if [[ "$D3D_IMPLEMENTATION" == dxvk ]]; then
        [[ -n "$DXVK_DLLS" ]] || Fail "$(FurnishWinePrefix 2>&1)"
        export DXVK_LOG_PATH="$DXVK_LOGS" DXVK_LOG_LEVEL=info
    else
        unset DXVK_LOG_PATH DXVK_LOG_LEVEL
    fi
}

Fail()
{
    echo "FAIL: $*" >&2
    exit 1
}

# Check WHAT EXPECTED ACTUAL
Check()
{
    if [[ "$3" != "$2" ]]; then
        Fail "$1: expected '$2', got '$3'"
    fi
    echo "ok: $1 = $3"
}

Cleanup()
{
    if [[ -n "$PROGRAM_PID" ]] && kill -0 "$PROGRAM_PID" 2>/dev/null; then
        "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    fi
    if [[ -n "$OWN_DISPLAY_PID" ]]; then
        StopVirtualDisplay
    fi
    rm -rf "$DXVK_LOGS"
}
trap Cleanup EXIT
UseWineRun "$3"

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x11.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/dxvk.sh"
if [[ -z "${DISPLAY:-}" ]]; then
    StartVirtualDisplay 1280x720
    OWN_DISPLAY_PID="$VIRTUAL_DISPLAY_PID"
fi

# Waits, in seconds: for the first frames once the window is there, and for
# the last frame once a held key is let go; the shortest hold of a key that
# must move the view (it must span a frame); and the longest a program may
# take to end once told to. Where every frame is slow (the 32-bit program
# under qemu-user draws a few a second), the caller sets longer ones; what the
# pictures must show stays the same.
SETTLE_SECONDS="${E2E_SETTLE_SECONDS:-2}"
KEY_SETTLE_SECONDS="${E2E_KEY_SETTLE_SECONDS:-0.5}"
SHORT_HOLD_SECONDS="${E2E_SHORT_HOLD_SECONDS:-0.15}"
EXIT_SECONDS="${E2E_EXIT_SECONDS:-20}"

# The screen, WIDTHxHEIGHT, which the program's client area fills.
SCREEN_SIZE="$(xdotool getdisplaygeometry | tr ' ' x)"

# CheckClientFillsScreen ANSWER: the probe's window ANSWER has a client area
# of the screen's size.
CheckClientFillsScreen()
{
    local client
    client="$(ProbeValue client "$1")"
    [[ "${client/,/x}" == "$SCREEN_SIZE" ]] || Fail "the client area is ${client:-unknown} on a $SCREEN_SIZE screen"
}

# Scaled GEOMETRY: a region WIDTHxHEIGHT+X+Y of a 1280x720 picture, scaled to
# the screen, which must have the same shape (16:9): the picture is then the
# same, only larger or smaller.
Scaled()
{
    awk -v region="$1" -v screen="$SCREEN_SIZE" 'BEGIN {
        split(screen, s, "x")
        if (s[1] * 9 != s[2] * 16) { print "a 16:9 screen, not " screen > "/dev/stderr"; exit 1 }
        f = s[1] / 1280
        split(region, r, /[x+]/)
        printf "%dx%d+%d+%d\n", r[1] * f + 0.5, r[2] * f + 0.5, r[3] * f + 0.5, r[4] * f + 0.5
    }'
}

# Starts the program in the background; extra arguments are environment
# settings. Wine's messages go to PROGRAM_LOG when it is set.
StartProgram()
{
    rm -f "$DXVK_LOGS"/*
    env "$@" "$WINE_RUN" "$PROGRAM" </dev/null >/dev/null 2>"${PROGRAM_LOG:-/dev/null}" &
    PROGRAM_PID=$!
}

# Checks, from Wine's frame-rate lines in PROGRAM_LOG (a program started with
# WINEDEBUG=fps), that the frames went through the Direct3D back end that
# WINE_D3D_CONFIG asks for (OpenGL unless it names Vulkan), and says which.
# Under DXVK, checks that DXVK drew instead.
CheckBackEnd()
{
    if [[ "$D3D_IMPLEMENTATION" == dxvk ]]; then
        CheckDrawnByDxvk
        return
    fi
    local expected=OpenGL present=wglSwapBuffers line
    if [[ "${WINE_D3D_CONFIG:-}" == *renderer=vulkan* ]]; then
        expected=Vulkan
        present=vkQueuePresentKHR
    fi
    line="$(grep -E 'trace:fps:.*(wglSwapBuffers|vkQueuePresentKHR)' "$PROGRAM_LOG" | tail -n1 || true)"
    [[ -n "$line" ]] || Fail "Wine reported no frames"
    [[ "$line" == *"$present"* ]] || Fail "frames were not drawn through $expected: $line"
    echo "ok: drawn through $expected (${line#*trace:fps:})"
}

# Checks that the last program's Direct3D 11 was DXVK's, once it has ended
# (DXVK writes its logs through buffers, flushed at the latest at the end):
# DXVK's log names its version and the swap chain it presented through, and Wine's
# own Direct3D presented nothing (no wined3d frame-rate lines in PROGRAM_LOG,
# when the program was started with WINEDEBUG=fps; the Vulkan presents that
# Wine's X11 driver counts there are DXVK's). Had Wine's d3d11.dll been
# loaded, there would be no DXVK log at all.
CheckDrawnByDxvk()
{
    local name log
    name="$(basename "$PROGRAM" .exe)"
    log="$DXVK_LOGS/${name}_d3d11.log"
    [[ -s "$log" ]] || Fail "DXVK wrote no log: the program's Direct3D 11 was not DXVK's"
    ReadDxvkLogs "$DXVK_LOGS" "$name"
    [[ -n "$DXVK_VERSION" ]] || Fail "DXVK's logs name no version"
    grep -q 'Presenter: Actual swapchain properties' "$log" || Fail "DXVK made no swap chain to present through"
    if [[ -n "${PROGRAM_LOG:-}" ]] && grep -q 'trace:fps:wined3d' "$PROGRAM_LOG"; then
        Fail "Wine's own Direct3D (wined3d) presented frames"
    fi
    echo "ok: drawn through $DXVK_VERSION on ${DXVK_DEVICE:-an unnamed device}"
}

# Waits for the program to end and sets EXIT_CODE; fails after EXIT_SECONDS.
# (Not in a subshell: only this shell can collect its child's status.)
WaitForExit()
{
    local seconds="$EXIT_SECONDS"
    for _ in $(seq $((seconds * 10))); do
        if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
            EXIT_CODE=0
            wait "$PROGRAM_PID" || EXIT_CODE=$?
            PROGRAM_PID=""
            return 0
        fi
        sleep 0.1
    done
    Fail "the program did not end within $seconds s"
}

# Runs the Windows-side probe and prints its answer as KEY=VALUE lines.
Probe()
{
    "$WINE_RUN" "$PROBE" "$@" 2>/dev/null | tr -d '\r'
}

# ProbeValue KEY ANSWER
ProbeValue()
{
    sed -n "s/^$1=//p" <<<"$2" | head -n1
}

# Sets pictures to FOLDER when one is given (the pictures are kept for a look),
# or to a temporary folder that goes when the test ends.
UsePictures()
{
    if [[ -n "${1:-}" ]]; then
        pictures="$1"
        mkdir -p "$pictures"
    else
        pictures="$(mktemp -d)"
        trap 'Cleanup; rm -rf "$pictures"' EXIT
    fi
}

# Saves a screenshot of the whole screen into FILE.
Screenshot()
{
    import -window root "$1"
}

# Prints the mean red, green and blue (0..1) of a region WIDTHxHEIGHT+X+Y.
RegionMeans()
{
    convert "$1" -crop "$2" +repage -format "%[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info:
}

# Expect DESCRIPTION CONDITION R G B: an awk condition over r, g, b.
ExpectColour()
{
    local description="$1" condition="$2"
    shift 2
    if awk -v r="$1" -v g="$2" -v b="$3" "BEGIN { exit !($condition) }"; then
        echo "ok: $description (r=$1 g=$2 b=$3)"
    else
        Fail "$description: ($condition) does not hold for r=$1 g=$2 b=$3"
    fi
}
