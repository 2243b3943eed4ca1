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
source "$(dirname "${BASH_SOURCE[0]}")/verdicts.sh"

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

# A failure, or a skip where Wine itself ended the program: Wine 10's Vulkan
# back end aborts the program after some hundreds of frames (WineAbortLine,
# in PROGRAM_LOG). What came before was judged; what was left cannot be, and
# is not the program's fault.
SKIP_CODE=77
Fail()
{
    WineAbortLine "${PROGRAM_LOG:-}"
    if [[ -n "$WINE_ABORT" ]]; then
        CountFrames "$PROGRAM_LOG"
        echo "SKIP: Wine ended the program by its own abort after about $FRAMES_COUNTED frames" \
            "($WINE_ABORT), so this was left unjudged: $*"
        exit $SKIP_CODE
    fi
    echo "FAIL: $*" >&2
    exit 1
}

# FailHeldKey MESSAGE: a held key's verdict failed. Under DXVK on Wine 8 the
# program's thread runs into an exception that Wine swallows in a callback
# about once a frame (DXVK's display queries; "ignoring exception" in
# PROGRAM_LOG), and key presses that Wine had delivered are lost with some of
# them. Where that happened a held key's count cannot judge the program: a
# skip, which names the cause. Elsewhere a failure.
FailHeldKey()
{
    local swallowed=0
    [[ -n "${PROGRAM_LOG:-}" && -f "$PROGRAM_LOG" ]] &&
        swallowed="$(grep -a -c 'KiUserCallbackDispatcher ignoring exception' "$PROGRAM_LOG" || true)"
    if [[ $swallowed -gt 0 ]]; then
        echo "SKIP: Wine swallowed $swallowed exceptions in callbacks on the program's thread, which loses key" \
            "presses, so a held key's count cannot be judged here: $*"
        exit $SKIP_CODE
    fi
    Fail "$@"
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
    [[ -z "${OWN_PROGRAM_LOG:-}" ]] || rm -f "$OWN_PROGRAM_LOG"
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

# The longest waits, in seconds, at the least: for Wine to count the first
# frames and for a picture to settle (each also at least 40 of the frame times
# measured), and for the program to end once told to. They bound failures
# only: every verdict waits for what it judges, not for a time.
SETTLE_SECONDS="${E2E_SETTLE_SECONDS:-30}"
EXIT_SECONDS="${E2E_EXIT_SECONDS:-60}"
# The longest wait for the program's window, or its message box, to appear and
# answer, in milliseconds as the probe takes it: Wine's start-up is slow on a
# busy machine (over 30 s was seen), and a program that works never comes near.
START_MS=$((${E2E_START_SECONDS:-120} * 1000))
# Bounds on a probe (whose own waits are up to START_MS) and a screenshot,
# which would otherwise leave a hang to ctest's time-out, unexplained.
PROBE_SECONDS=$((START_MS / 1000 + 60))
SCREENSHOT_SECONDS="$SETTLE_SECONDS"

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
    # The corners are scaled and rounded, so that a region that ends at the
    # edge of the picture still does.
    awk -v region="$1" -v screen="$SCREEN_SIZE" 'BEGIN {
        split(screen, s, "x")
        if (s[1] * 9 != s[2] * 16) { print "a 16:9 screen, not " screen > "/dev/stderr"; exit 1 }
        f = s[1] / 1280
        split(region, r, /[x+]/)
        x = int(r[3] * f + 0.5); y = int(r[4] * f + 0.5)
        printf "%dx%d+%d+%d\n", int((r[3] + r[1]) * f + 0.5) - x, int((r[4] + r[2]) * f + 0.5) - y, x, y
    }'
}

# Starts the program in the background; extra arguments are environment
# settings. Wine's messages, with its counts of the frames presented
# (WINEDEBUG=fps), go to PROGRAM_LOG, a file of the test's own when unset.
StartProgram()
{
    rm -f "$DXVK_LOGS"/*
    if [[ -z "${PROGRAM_LOG:-}" ]]; then
        OWN_PROGRAM_LOG="$(mktemp)"
        PROGRAM_LOG="$OWN_PROGRAM_LOG"
    fi
    env WINEDEBUG=fps "$@" "$WINE_RUN" "$PROGRAM" </dev/null >/dev/null 2>"$PROGRAM_LOG" &
    PROGRAM_PID=$!
}

# Wine's frame rates of the program so far, one a line: every 1.5 s or so
# Wine's X11 driver (and wined3d) writes the rate of the frames presented
# since its last line ("@ approx N fps"); the first line of each counts none.
FrameRates()
{
    [[ -f "$PROGRAM_LOG" ]] || return 0
    { grep -a 'trace:fps:' "$PROGRAM_LOG" || true; } | sed -n 's/.*@ approx \([0-9.]*\)fps.*/\1/p' | awk '$1 > 0'
}

# Sets FRAME_MS to the longest mean frame time, in whole ms, of the spans that
# Wine has measured so far (it is empty while Wine has measured none), and
# FRAME_RATES to the slowest and fastest rates, for the record.
MeasureFrames()
{
    local rates
    rates="$(FrameRates)"
    FRAME_MS="$(awk 'NF { if (!n++ || $1 < min) min = $1 } END { if (n) printf "%d\n", 1000 / min + 0.999 }' <<<"$rates")"
    FRAME_RATES="$(awk 'NF { if (!n++ || $1 < min) min = $1; if ($1 > max) max = $1 }
        END { if (n) printf "%.1f to %.1f frames a second\n", min, max }' <<<"$rates")"
}

# WaitForFrames: waits until Wine has measured the program's frame rate (it
# is then presenting frames), and sets FRAME_MS; fails after SETTLE_SECONDS.
WaitForFrames()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    MeasureFrames
    while [[ -z "$FRAME_MS" ]]; do
        ((SECONDS < deadline)) || Fail "Wine counted no frames of the program within $SETTLE_SECONDS s"
        kill -0 "$PROGRAM_PID" 2>/dev/null || Fail "the program ended before it presented frames"
        sleep 0.2
        MeasureFrames
    done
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
    local answer status=0
    answer="$(timeout "$PROBE_SECONDS" "$WINE_RUN" "$PROBE" "$@" 2>/dev/null)" || status=$?
    [[ $status -ne 124 ]] || Fail "WindowProbe.exe $* gave no answer within $PROBE_SECONDS s"
    tr -d '\r' <<<"$answer"
    return $status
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
        # Kept where the test failed, for a look at what it judged.
        pictures="$(mktemp -d)"
        trap 'status=$?; Cleanup
            if [[ $status -eq 1 ]]; then echo "the pictures are kept in $pictures" >&2; else rm -rf "$pictures"; fi' EXIT
    fi
}

# Saves a screenshot of the whole screen into FILE.
Screenshot()
{
    timeout "$SCREENSHOT_SECONDS" import -window root "$1" || Fail "import could not take a screenshot into $1"
    [[ -s "$1" ]] || Fail "import wrote no screenshot into $1"
}

# SettleSeconds: how long a picture may take to settle, or to change: 40 of
# the longest frame times measured, and SETTLE_SECONDS at the least.
SettleSeconds()
{
    echo $((SETTLE_SECONDS > 40 * FRAME_MS / 1000 ? SETTLE_SECONDS : 40 * FRAME_MS / 1000))
}

# SettledScreenshot FILE: a screenshot of a picture that has stopped changing:
# taken again, two frame times and more apart, until two in a row are the same
# pixel for pixel, so that no frame still to come after a key was let go (or
# after the start) can change it. Fails when the picture has not settled
# within SETTLE_SECONDS, or 40 of the longest frame times if that is longer.
SettledScreenshot()
{
    local file="$1" before="$1.before.ppm" after="$1.after.ppm"
    WaitForFrames
    local allowed
    allowed="$(SettleSeconds)"
    local deadline=$((SECONDS + allowed))
    timeout "$SCREENSHOT_SECONDS" import -window root "ppm:$before" || Fail "import could not take a screenshot"
    while :; do
        MeasureFrames
        sleep "$(awk -v ms="$FRAME_MS" 'BEGIN { printf "%.3f\n", 2 * ms / 1000 + 0.05 }')"
        timeout "$SCREENSHOT_SECONDS" import -window root "ppm:$after" || Fail "import could not take a screenshot"
        cmp -s "$before" "$after" && break
        ((SECONDS < deadline)) || Fail "the picture did not settle within $allowed s"
        mv "$after" "$before"
    done
    convert "$after" "$file" || Fail "convert could not write $file"
    rm -f "$before" "$after"
}

# Prints the mean red, green and blue (0..1) of a region WIDTHxHEIGHT+X+Y of a
# picture; fails unless convert measures the whole region without a warning.
RegionMeans()
{
    local measured warningFile warnings status=0 width height
    warningFile="$(mktemp)"
    measured="$(convert "$1" -crop "$2" +repage -format "%w %h %[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info: \
        2>"$warningFile")" || status=$?
    warnings="$(cat "$warningFile")"
    rm -f "$warningFile"
    [[ $status -eq 0 ]] || Fail "convert could not measure the region $2 of $1: $warnings"
    # A region that lies partly or wholly off the picture is cropped short, or
    # to one pixel with a warning, and would measure something else.
    [[ -z "$warnings" ]] || Fail "convert warned on the region $2 of $1: $warnings"
    [[ "$measured" =~ ^([0-9]+)\ ([0-9]+)\ ([0-9.e+-]+\ [0-9.e+-]+\ [0-9.e+-]+)$ ]] ||
        Fail "convert gave no size and three means for the region $2 of $1: '$measured'"
    width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}"
    [[ "$2" == "${width}x${height}+"* ]] ||
        Fail "the region $2 of $1 is not wholly in the picture: convert measured ${width}x${height} of it"
    echo "${BASH_REMATCH[3]}"
}

# ExpectColour DESCRIPTION CONDITION PICTURE REGION: an awk condition over the
# means r, g and b of the region of the picture.
ExpectColour()
{
    local description="$1" condition="$2" means r g b
    # A failed measurement has printed why; a skip's reason is in the output.
    means="$(RegionMeans "$3" "$4")" || { local status=$?; [[ -z "$means" ]] || echo "$means"; exit $status; }
    read -r r g b <<<"$means"
    if awk -v r="$r" -v g="$g" -v b="$b" "BEGIN { exit !($condition) }"; then
        echo "ok: $description (r=$r g=$g b=$b)"
    else
        Fail "$description: ($condition) does not hold for r=$r g=$g b=$b"
    fi
}

# ExpectHeldTime DESCRIPTION FITTED_MS SIGN [factor]: the time that a fit found
# the program to have counted a key (SIGN -1 for a key that counts backwards: D
# against A, S against W) lies within the band of the last hold
# (HeldKeyBounds). With "factor", the verdict is also meant to fail a speed
# off by a factor of two; where frames were too slow for that within the
# hold, the cause is noted in UNJUDGED, which EndJudged reports as a skip.
UNJUDGED=""
ExpectHeldTime()
{
    local description="$1" fitted="$2" sign="$3" factor="${4:-}"
    MeasureFrames
    [[ -n "$FRAME_MS" ]] || Fail "$description: Wine measured no frame time"
    [[ "$fitted" =~ ^-?[0-9.]+$ ]] || Fail "$description: no fitted time: '$fitted'"
    HeldKeyBounds "$HELD_MIN_MS" "$HELD_MAX_MS" "$FRAME_MS"
    local allowed="$HELD_LOW to $HELD_HIGH"
    [[ $sign -gt 0 ]] || allowed="-$HELD_HIGH to $((-HELD_LOW))"
    if awk -v t="$fitted" -v s="$sign" -v low="$HELD_LOW" -v high="$HELD_HIGH" \
        'BEGIN { exit !(t * s >= low && t * s <= high) }'; then
        echo "ok: $description: counted $fitted ms, held $HELD_MIN_MS to $HELD_MAX_MS ms, within $allowed ms" \
            "($FRAME_RATES)"
    else
        FailHeldKey "$description: the program counted $fitted ms; the key was held $HELD_MIN_MS to" \
            "$HELD_MAX_MS ms, which allows $allowed ms at frames of up to $FRAME_MS ms ($FRAME_RATES)"
    fi
    if [[ "$factor" == factor && $HELD_FACTOR_TOLD -eq 0 ]]; then
        UNJUDGED+="${UNJUDGED:+; }$description: held $HELD_MIN_MS to $HELD_MAX_MS ms against frames of up to"
        UNJUDGED+=" $FRAME_MS ms ($FRAME_RATES), half the speed would count up to $HELD_HALF_MOST ms and twice"
        UNJUDGED+=" the speed from $HELD_TWICE_LEAST ms, not both outside $HELD_LOW to $HELD_HIGH ms,"
        UNJUDGED+=" so a speed off by a factor of two cannot be told"
    fi
}

# EndJudged: a skip naming what was left unjudged (UNJUDGED), once everything
# else has been judged.
EndJudged()
{
    if [[ -n "$UNJUDGED" ]]; then
        echo "SKIP: everything else was judged, but not this: $UNJUDGED"
        exit $SKIP_CODE
    fi
}

# HoldFor NOMINAL_SECONDS LONGEST_SECONDS: HoldSeconds at the longest frame
# time measured so far.
HoldFor()
{
    MeasureFrames
    HoldSeconds "$1" "$2" "$FRAME_MS"
    echo "$HOLD_SECONDS"
}

# The camera as the program starts: in the cell of row 5, column 1, looking
# along +X, its yaw -pi/2 rounded to a float.
START_STATE=(-1.5707963705062866 2 -10)

# JudgeFrame NAME COMMAND ARGUMENTS...: a settled screenshot, judged whole by
# FRAME_CHECK (compare, turn or walk, with BITMAPS) against the reference
# frame; sets STATE to the camera state it compared with and FITTED_MS to the
# time of a fitted turn or walk.
JudgeFrame()
{
    local name="$1" command="$2" output
    shift 2
    SettledScreenshot "$pictures/$name.png"
    convert "$pictures/$name.png" -depth 8 "$pictures/$name.ppm" || Fail "$name: convert could not make a PPM"
    local judged=Fail
    [[ "$command" == compare ]] || judged=FailHeldKey
    output="$(REFERENCE_PICTURE="$pictures/$name-reference.ppm" \
        "$WINE_RUN" "$FRAME_CHECK" "$command" "$pictures/$name.ppm" "$BITMAPS" "$@" | tr -d '\r')" ||
        $judged "$name: the picture is not the reference frame: $(tr '\n' ' ' <<<"$output")"
    echo "ok: $name: $(tr '\n' ' ' <<<"$output")"
    read -r -a STATE <<<"$(sed -n 's/^state=//p' <<<"$output")"
    [[ ${#STATE[@]} -eq 3 ]] || Fail "$name: FrameCheck named no state: $(tr '\n' ' ' <<<"$output")"
    FITTED_MS="$(sed -n 's/^fitted=[a-z]* for \(-\?[0-9.]*\) ms$/\1/p' <<<"$output")"
}

# FitRange SIGN: the times, FROM TO, over which a fit searches for the last
# hold (HeldKeyBounds), negated for SIGN -1.
FitRange()
{
    MeasureFrames
    HeldKeyBounds "$HELD_MIN_MS" "$HELD_MAX_MS" "${FRAME_MS:-0}"
    if [[ $1 -gt 0 ]]; then echo "$HELD_FROM $HELD_TO"; else echo "-$HELD_TO -$HELD_FROM"; fi
}

# FittedWithin MS FROM TO: succeeds when a fitted time lies from FROM to TO.
FittedWithin()
{
    awk -v t="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(t >= low && t <= high) }'
}
