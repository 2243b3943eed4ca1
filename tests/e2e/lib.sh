# Shared by the end-to-end tests: start the real program under Wine, look at its
# windows from both sides, send it keys, collect its exit code.
#   usage: source lib.sh PROGRAM_EXE PROBE_EXE WINE_RUN
set -euo pipefail

PROGRAM="$1"
PROBE="$2"
WINE_RUN="$3"
source "$(dirname "$WINE_RUN")/wine-env"
TITLE="Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)"
PROGRAM_PID=""
OWN_DISPLAY_PID=""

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
}
trap Cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x11.sh"
if [[ -z "${DISPLAY:-}" ]]; then
    StartVirtualDisplay 1280x720
    OWN_DISPLAY_PID="$VIRTUAL_DISPLAY_PID"
fi

# Starts the program in the background; extra arguments are environment
# settings. Wine's messages go to PROGRAM_LOG when it is set.
StartProgram()
{
    env "$@" "$WINE_RUN" "$PROGRAM" </dev/null >/dev/null 2>"${PROGRAM_LOG:-/dev/null}" &
    PROGRAM_PID=$!
}

# Checks, from Wine's frame-rate lines in PROGRAM_LOG (a program started with
# WINEDEBUG=fps), that the frames went through the Direct3D back end that
# WINE_D3D_CONFIG asks for (OpenGL unless it names Vulkan), and says which.
CheckBackEnd()
{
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

# Waits for the program to end and sets EXIT_CODE; fails after SECONDS.
# (Not in a subshell: only this shell can collect its child's status.)
WaitForExit()
{
    local seconds="${1:-20}"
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
