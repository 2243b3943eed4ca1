# Shared by the end-to-end tests: start the real program under Wine, look at its
# windows from both sides, send it keys, collect its exit code.
#   usage: source lib.sh PROGRAM_EXE PROBE_EXE WINE_RUN
# A function that may end the test (a failure, a skip) gives its results in
# variables, and is never called in a command substitution: there its exit
# would end only the subshell, and the test would go on. Only ProbeValue and
# FittedWithin, which cannot fail, answer otherwise.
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

# OnExit COMMAND: runs COMMAND when this shell exits, after the commands added
# before it; EXIT_STATUS then holds the shell's exit status. A subshell keeps
# a list of its own, so that its exit runs only what it added.
EXIT_ACTIONS=()
EXIT_ACTIONS_SHELL=""
OnExit()
{
    if [[ "$EXIT_ACTIONS_SHELL" != "$BASH_SUBSHELL" ]]; then
        EXIT_ACTIONS=()
        EXIT_ACTIONS_SHELL="$BASH_SUBSHELL"
        trap RunExitActions EXIT
    fi
    EXIT_ACTIONS+=("$1")
}
RunExitActions()
{
    EXIT_STATUS=$?
    local action
    for action in "${EXIT_ACTIONS[@]}"; do
        eval "$action" || true
    done
}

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

# A failure names the exceptions that Wine swallowed on the program's thread,
# if any: they lose key presses (DXVK raises one a frame where the display
# reports no refresh rate), but a run spoilt by them is the program's failure,
# never a skip.
SKIP_CODE=77
Fail()
{
    echo "FAIL: $*" >&2
    SwallowedExceptions "${PROGRAM_LOG:-}"
    if [[ $SWALLOWED_COUNT -gt 0 ]]; then
        echo "FAIL: and Wine swallowed $SWALLOWED_COUNT exceptions on the program's thread ($SWALLOWED_SAMPLE)" >&2
    fi
    exit 1
}

# Wine 10's Vulkan back end ends the program by its own abort after some
# hundreds of frames (WineAbortLine). A verdict whose evidence (a picture, a
# count, an answer, the exit) was taken before the abort is judged in full;
# one that needs evidence from after it cannot be, and is a skip that names
# the abort and the frames counted until it. So each piece of evidence is
# recorded as it is taken (RecordEvidence), and each verdict on it fails
# through FailOn.

# SkipForAbort WHY: the skip, once WINE_ABORT holds the abort's line; but a
# failure where Wine swallowed an exception on the program's thread before the
# abort, which is the program's, whatever came after.
SkipForAbort()
{
    SwallowedBeforeAbort
    [[ $SWALLOWED_COUNT -eq 0 ]] || Fail "Wine swallowed $SWALLOWED_COUNT exceptions on the program's thread" \
        "($SWALLOWED_SAMPLE) before its own abort ($WINE_ABORT)"
    CountFrames "$PROGRAM_LOG"
    echo "SKIP: Wine ended the program by its own abort after about $FRAMES_COUNTED frames ($WINE_ABORT); $*"
    exit $SKIP_CODE
}

# RecordEvidence NAME: the evidence NAME (a picture's file, "exit") has just
# been taken: notes how many frames Wine had counted (EVIDENCE_FRAMES[NAME])
# and Wine's abort line if the abort had already happened
# (EVIDENCE_ABORT[NAME], else empty). The abort is looked for after the
# evidence was taken, so evidence marked as before it was.
declare -A EVIDENCE_FRAMES=() EVIDENCE_ABORT=()
RecordEvidence()
{
    CountFrames "$PROGRAM_LOG"
    WineAbortLine "$PROGRAM_LOG"
    EVIDENCE_FRAMES[$1]="$FRAMES_COUNTED"
    EVIDENCE_ABORT[$1]="$WINE_ABORT"
}

# FailOn NAME MESSAGE: a verdict on the evidence NAME failed: a failure, or a
# skip where that evidence was taken after Wine's abort.
FailOn()
{
    local name="$1"
    shift
    if [[ -n "$name" && -n "${EVIDENCE_ABORT[$name]:-}" ]]; then
        WINE_ABORT="${EVIDENCE_ABORT[$name]}"
        SkipForAbort "what this judges (${name##*/}) came after it, at about ${EVIDENCE_FRAMES[$name]} frames" \
            "counted, and is left unjudged: $*"
    fi
    Fail "$@"
}

# ProgramGone MESSAGE: evidence was wanted from the program (an answer, its
# window, its frames, a picture of it) and the program gave none, or has
# ended: a skip where Wine's abort ended it, else a failure.
ProgramGone()
{
    WineAbortLine "${PROGRAM_LOG:-}"
    [[ -z "$WINE_ABORT" ]] || SkipForAbort "what needed the program after it is left unjudged: $*"
    Fail "$@"
}

# Check WHAT EXPECTED ACTUAL [EVIDENCE]: ACTUAL is EXPECTED; a verdict on the
# evidence EVIDENCE (see FailOn) where it is given.
Check()
{
    if [[ "$3" != "$2" ]]; then
        FailOn "${4:-}" "$1: expected '$2', got '$3'"
    fi
    echo "ok: $1 = $3"
}

# ProgramRuns: succeeds while the last program started still runs.
ProgramRuns()
{
    [[ -n "$PROGRAM_PID" ]] && kill -0 "$PROGRAM_PID" 2>/dev/null
}

# EndProgram: ends the last program started, where it still runs: PROGRAM_PID
# and the processes whose command line names the program among those below it
# and those that own the program's windows on this display (Wine names each
# window's process; one started through Wine's start runs apart from it).
# The prefix's Wine server and its other processes (the desktop, the
# services) are shared with every program of the build tree, and are left
# alone.
EndProgram()
{
    ProgramRuns || { PROGRAM_PID=""; return 0; }
    local name queue=("$PROGRAM_PID") ours=("$PROGRAM_PID") candidates=() parent child window candidate commandLine
    name="$(basename "$PROGRAM")"
    while [[ ${#queue[@]} -gt 0 ]]; do
        parent="${queue[0]}"
        queue=("${queue[@]:1}")
        for child in $(ps -o pid= --ppid "$parent" || true); do
            queue+=("$child")
            candidates+=("$child")
        done
    done
    for window in $(xdotool search --name "$PROGRAM_TITLE_PATTERN" 2>/dev/null || true); do
        candidates+=("$(xdotool getwindowpid "$window" 2>/dev/null || true)")
    done
    for candidate in "${candidates[@]}"; do
        [[ -n "$candidate" ]] || continue
        commandLine="$(tr '\0' ' ' <"/proc/$candidate/cmdline" 2>/dev/null || true)"
        [[ "${commandLine,,}" != *"${name,,}"* ]] || ours+=("$candidate")
    done
    kill -TERM "${ours[@]}" 2>/dev/null || true
    for _ in $(seq 50); do
        kill -0 "${ours[@]}" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "${ours[@]}" 2>/dev/null || true
    wait "$PROGRAM_PID" 2>/dev/null || true
    PROGRAM_PID=""
}

# Cleanup: ends what this shell started. A test's own log of the program is
# kept where the test failed or was skipped, and it says where.
Cleanup()
{
    EndProgram
    if [[ -n "${OWN_PROGRAM_LOG:-}" ]]; then
        if [[ ${EXIT_STATUS:-0} -ne 0 ]]; then
            echo "the program's log is kept in $OWN_PROGRAM_LOG" >&2
        else
            rm -f "$OWN_PROGRAM_LOG"
        fi
    fi
    if [[ -n "$OWN_DISPLAY_PID" ]]; then
        StopVirtualDisplay
    fi
    rm -rf "$DXVK_LOGS"
}
OnExit Cleanup
UseWineRun "$3"

source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/x11.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/dxvk.sh"
if [[ -z "${DISPLAY:-}" ]]; then
    StartVirtualDisplay 1280x720
    OWN_DISPLAY_PID="$VIRTUAL_DISPLAY_PID"
fi
# The display may have served tests before this one, and it keeps its keys'
# state: a key that a test cut short left held is released first.
xdotool keyup w a s d Alt_L Alt_R 2>/dev/null || true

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

# ScaledInto VARIABLE GEOMETRY: sets VARIABLE to a region WIDTHxHEIGHT+X+Y of a
# 1280x720 picture, scaled to the screen, which must have the same shape
# (16:9): the picture is then the same, only larger or smaller.
ScaledInto()
{
    local scaledRegion
    # The corners are scaled and rounded, so that a region that ends at the
    # edge of the picture still does.
    scaledRegion="$(awk -v region="$2" -v screen="$SCREEN_SIZE" 'BEGIN {
        split(screen, s, "x")
        if (s[1] * 9 != s[2] * 16) { print "regions are scaled to a 16:9 screen, not " screen; exit 1 }
        f = s[1] / 1280
        split(region, r, /[x+]/)
        x = int(r[3] * f + 0.5); y = int(r[4] * f + 0.5)
        printf "%dx%d+%d+%d\n", int((r[3] + r[1]) * f + 0.5) - x, int((r[4] + r[2]) * f + 0.5) - y, x, y
    }')" || Fail "$scaledRegion"
    printf -v "$1" '%s' "$scaledRegion"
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

# Sets FRAME_MS to the longest mean frame time, in whole ms, of the spans that
# Wine has measured so far in PROGRAM_LOG (it is empty while Wine has measured
# none), and FRAME_RATES to the slowest and fastest rates, for the record.
MeasureFrames()
{
    ReadFrameRates "$PROGRAM_LOG"
    SlowestFrame "$FRAME_RATE_LIST"
    FRAME_MS="$SLOWEST_FRAME_MS" FRAME_RATES="$RATE_RANGE"
}

# The platform's floor: FLOOR_PROGRAM (tools/ClearPresentFloor: the program's
# kind of window, swap chain and message loop, with a frame that only clears
# and presents, and none of the program's code in its frames), run on the same
# display, under the same WINE_RUN and Direct3D configuration as the program.
# The program's frame times set every wait and tolerance of a held key's
# verdict, so a program that is slow on its own would widen them, or end as a
# skip for frames too slow to tell: its median frame time may be at most
# FLOOR_FACTOR times the floor's (FrameTimeAgainstFloor). FLOOR_SPANS of
# Wine's spans of frames (about 1.5 s each) are measured of each.
FLOOR_PROGRAM=""
FLOOR_SPANS=3
FLOOR_RATES=""
FLOOR_MEDIAN_MS=""
FLOOR_SLOWEST_MS=""

# MeasureFloor LOG: runs the floor in the environment that the program gets,
# with Wine's counts of its frames in LOG, until Wine has measured FLOOR_SPANS
# spans of them, then ends it with Escape. Sets FLOOR_RATES to the rates of
# its spans, FLOOR_MEDIAN_MS to its median frame time and FLOOR_SLOWEST_MS to
# that of its slowest span, in whole ms, from its first FLOOR_SPANS spans.
# Measured before each program starts, and again beside a program whose
# frames came over (CheckFrameTimeAgainstFloor). Where Wine's own abort ends
# the floor first, that is a skip.
MeasureFloor()
{
    local log="$1" pid window rates deadline=$((SECONDS + START_MS / 1000 + SETTLE_SECONDS))
    [[ -n "$FLOOR_PROGRAM" ]] || Fail "MeasureFloor: no floor program given"
    env WINEDEBUG=fps "$WINE_RUN" "$FLOOR_PROGRAM" </dev/null >/dev/null 2>"$log" &
    pid=$!
    ReadFrameRates "$log"
    while ((FRAME_SPANS < FLOOR_SPANS)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            WineAbortLine "$log"
            if [[ -n "$WINE_ABORT" ]]; then
                CountFrames "$log"
                echo "SKIP: Wine ended the floor by its own abort after about $FRAMES_COUNTED frames ($WINE_ABORT)," \
                    "before it had measured them; what needed them is left unjudged"
                exit $SKIP_CODE
            fi
            Fail "the floor ($FLOOR_PROGRAM) ended before Wine measured its frames (its log: $log)"
        fi
        ((SECONDS < deadline)) || EndFloor "$pid" "Wine measured no $FLOOR_SPANS spans of the floor's frames in time"
        sleep 0.2
        ReadFrameRates "$log"
    done
    # Its first spans, not those of its ending.
    rates="$(head -n "$FLOOR_SPANS" <<<"$FRAME_RATE_LIST")"
    window="$(xdotool search --onlyvisible --name '^Clear and present floor$' 2>/dev/null | head -n1 || true)"
    [[ -n "$window" ]] || EndFloor "$pid" "the floor's window is not to be seen"
    FocusWindow "$window" || EndFloor "$pid" "the floor's window did not take the focus"
    xdotool key Escape || EndFloor "$pid" "xdotool could not send Escape to the floor"
    for _ in $(seq $((EXIT_SECONDS * 10))); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && EndFloor "$pid" "the floor did not end within $EXIT_SECONDS s of Escape"
    # Its frames are measured by now; how it ended is noted, not judged (on a
    # busy machine Wine was once seen to kill one that was ending).
    local floorStatus=0
    wait "$pid" || floorStatus=$?
    [[ $floorStatus -eq 0 ]] || echo "note: the floor ended with exit code $floorStatus (its log: $log)"
    FLOOR_RATES="$(paste -sd ' ' <<<"$rates")"
    FrameTimeAgainstFloor "$FLOOR_RATES" "$FLOOR_RATES" 1 || Fail "no frame times of the floor: '$FLOOR_RATES'"
    SlowestFrame "$rates"
    FLOOR_SLOWEST_MS="$SLOWEST_FRAME_MS"
    echo "ok: the floor presented at $FLOOR_RATES frames a second here: a median frame of $FLOOR_MEDIAN_MS ms," \
        "$FLOOR_SLOWEST_MS ms in its slowest span"
}

# EndFloor PID MESSAGE: the floor started as PID failed: ends it (as EndProgram
# ends a program) and fails with MESSAGE.
EndFloor()
{
    PROGRAM="$FLOOR_PROGRAM" PROGRAM_PID="$1" EndProgram
    Fail "$2"
}

# CheckFrameTimeAgainstFloor [HELD_MS]: the program's median frame time over
# Wine's spans so far (FLOOR_SPANS of them at the least, which it waits for) is
# at most FLOOR_FACTOR times the floor's (MeasureFloor); and HELD_MS, the
# slowest span across a hold, where given, at most FLOOR_ALLOWED_MS, which it
# sets to as many times the floor's slowest span, in whole ms: the slowest
# frames of a span that the floor allows the program (so a program slow only
# while a key is down cannot widen the band of its count either). Called
# before every hold and every verdict on a held key (HoldFor, HeldBounds), so
# that the frame times that set them are ones that passed; judged again only
# where Wine has measured more spans since. Where the program's are more, the
# floor is measured once more, there and then, beside the program (a machine
# may grow busier in the seconds since the floor was measured: other work on
# it slows the program unevenly), and the program fails only where its frames
# take more than FLOOR_FACTOR times that floor's as well. The floor beside it
# shares the processor with the program's own drawing, not with the sleep of
# a program that idles in its frames: a frame loop that sleeps still fails. (A
# program that is slow by burning the processor would slow that floor too:
# nothing here tells that from a busy machine.)
CHECKED_SPANS=""
FLOOR_MEASUREMENTS=1
CheckFrameTimeAgainstFloor()
{
    [[ -n "$FLOOR_MEDIAN_MS" ]] || Fail "the program's frame times were wanted, but no floor was measured to hold them to"
    local deadline=$((SECONDS + SETTLE_SECONDS))
    ReadFrameRates "$PROGRAM_LOG"
    while ((FRAME_SPANS < FLOOR_SPANS)); do
        ((SECONDS < deadline)) || ProgramGone "Wine measured no $FLOOR_SPANS spans of the program's frames within" \
            "$SETTLE_SECONDS s"
        ProgramRuns || ProgramGone "the program ended before Wine measured $FLOOR_SPANS spans of its frames"
        sleep 0.2
        ReadFrameRates "$PROGRAM_LOG"
    done
    local held="${1:-}"
    [[ "$CHECKED_SPANS" != "$PROGRAM_LOG $FRAME_SPANS $held" ]] || return 0
    CHECKED_SPANS="$PROGRAM_LOG $FRAME_SPANS $held"
    local programRates floorMedian status earlier=""
    programRates="$(paste -sd ' ' <<<"$FRAME_RATE_LIST")"
    FloorFactor "$D3D_IMPLEMENTATION" "${WINE_D3D_CONFIG:-}"
    while :; do
        status=0 floorMedian="$FLOOR_MEDIAN_MS"
        FrameTimeAgainstFloor "$programRates" "$FLOOR_RATES" "$FLOOR_FACTOR" "$held" "$FLOOR_SLOWEST_MS" || status=$?
        FLOOR_MEDIAN_MS="$floorMedian"
        [[ ($status -eq 1 || $status -eq 3) && -z "$earlier" ]] || break
        earlier="$FLOOR_MEDIAN_MS ms, $FLOOR_SLOWEST_MS ms in its slowest span"
        echo "note: the program's frames (a median of $PROGRAM_MEDIAN_MS ms${held:+, $held ms across the hold})" \
            "came over $FLOOR_FACTOR times the floor's ($FLOOR_MEDIAN_MS ms, $FLOOR_SLOWEST_MS ms in its slowest" \
            "span): the floor is measured again, now"
        FLOOR_MEASUREMENTS=$((FLOOR_MEASUREMENTS + 1))
        MeasureFloor "${PROGRAM_LOG%.log}-floor-$FLOOR_MEASUREMENTS.log"
    done
    local beside="on this machine, display and configuration${earlier:+, measured beside it (before it started: $earlier)}"
    case $status in
    0)
        echo "ok: a median frame of $PROGRAM_MEDIAN_MS ms, $FLOOR_RATIO times the floor's $FLOOR_MEDIAN_MS ms," \
            "within $FLOOR_FACTOR times${held:+; $held ms across the hold, within $FLOOR_ALLOWED_MS ms}"
        ;;
    1)
        Fail "the program's median frame took $PROGRAM_MEDIAN_MS ms (spans at $programRates frames a second)," \
            "$FLOOR_RATIO times the $FLOOR_MEDIAN_MS ms of the floor that only clears and presents, $beside:" \
            "more than $FLOOR_FACTOR times is the program's own slowness, not the machine's"
        ;;
    3)
        Fail "the program's frames took up to $held ms across the hold ($HELD_FRAME_RATES), more than" \
            "$FLOOR_FACTOR times the $FLOOR_SLOWEST_MS ms of the slowest span of the floor that only clears and" \
            "presents, $beside: the program's own slowness, not the machine's"
        ;;
    *)
        Fail "no frame times to hold against the floor: the program's spans '$programRates', the floor's" \
            "'$FLOOR_RATES'"
        ;;
    esac
}

# WaitForFrames: waits until Wine has measured the program's frame rate (it
# is then presenting frames), and sets FRAME_MS; fails after SETTLE_SECONDS.
WaitForFrames()
{
    local deadline=$((SECONDS + SETTLE_SECONDS))
    MeasureFrames
    while [[ -z "$FRAME_MS" ]]; do
        ((SECONDS < deadline)) || ProgramGone "Wine counted no frames of the program within $SETTLE_SECONDS s"
        ProgramRuns || ProgramGone "the program ended before it presented frames"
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

# Waits for the program to end and sets EXIT_CODE, evidence named "exit" (a
# program that Wine's abort ended has the abort's exit code); fails after
# EXIT_SECONDS. (Not in a subshell: only this shell can collect its child's
# status.)
WaitForExit()
{
    local seconds="$EXIT_SECONDS"
    for _ in $(seq $((seconds * 10))); do
        if ! ProgramRuns; then
            EXIT_CODE=0
            wait "$PROGRAM_PID" || EXIT_CODE=$?
            PROGRAM_PID=""
            RecordEvidence exit
            CheckNoneSwallowed
            return 0
        fi
        sleep 0.1
    done
    # Wine's abort may hold the program in its own box: then a skip.
    ProgramGone "the program did not end within $seconds s"
}

# SwallowedBeforeAbort: SwallowedExceptions for PROGRAM_LOG up to Wine's abort
# line, if any (what the abort itself sets off is not the program's).
SwallowedBeforeAbort()
{
    local before
    WineAbortLine "$PROGRAM_LOG"
    before="$(mktemp)"
    if [[ -n "$WINE_ABORT" ]]; then
        # (The line through the environment: awk's -v would read its backslashes.)
        ABORT_LINE="$WINE_ABORT" awk '{ sub(/\r$/, "") } $0 == ENVIRON["ABORT_LINE"] { exit } { print }' \
            "$PROGRAM_LOG" >"$before"
    else
        cp "$PROGRAM_LOG" "$before"
    fi
    SwallowedExceptions "$before"
    rm -f "$before"
}

# CheckNoneSwallowed: Wine swallowed no exception on the program's thread in
# its run (up to Wine's abort, if any). Where the display reports a refresh
# rate (the prefixes' 60 Hz) no configuration raises one, so one that did is
# the program's failure, never excused by an abort that came after it.
CheckNoneSwallowed()
{
    SwallowedBeforeAbort
    [[ $SWALLOWED_COUNT -eq 0 ]] ||
        Fail "Wine swallowed $SWALLOWED_COUNT exceptions on the program's thread ($SWALLOWED_SAMPLE)"
    echo "ok: Wine swallowed no exception on the program's thread"
}

# ProbeInto VARIABLE ARGUMENTS...: runs the Windows-side probe and sets
# VARIABLE to its answer, KEY=VALUE lines; returns the probe's status. Where
# the program ends while the probe waits for it, or the probe gives no answer
# within PROBE_SECONDS, that is judged here (ProgramGone).
ProbeInto()
{
    local probeOutput probePid probeStatus=0
    probeOutput="$(mktemp)"
    timeout "$PROBE_SECONDS" "$WINE_RUN" "$PROBE" "${@:2}" >"$probeOutput" 2>/dev/null &
    probePid=$!
    while kill -0 "$probePid" 2>/dev/null; do
        if ! ProgramRuns; then
            # timeout passes the signal on to the probe.
            kill -TERM "$probePid" 2>/dev/null || true
            wait "$probePid" 2>/dev/null || true
            rm -f "$probeOutput"
            ProgramGone "the program ended while WindowProbe.exe ${*:2} waited for an answer"
        fi
        sleep 0.1
    done
    wait "$probePid" || probeStatus=$?
    printf -v "$1" '%s' "$(tr -d '\r' <"$probeOutput")"
    rm -f "$probeOutput"
    [[ $probeStatus -ne 124 ]] || ProgramGone "WindowProbe.exe ${*:2} gave no answer within $PROBE_SECONDS s"
    return $probeStatus
}

# ProbeValue KEY ANSWER
ProbeValue()
{
    sed -n "s/^$1=//p" <<<"$2" | head -n1
}

# ProgramWindowInto VARIABLE: sets VARIABLE to the X window of the program,
# waiting up to WINDOW_SECONDS for it to be visible; where the program has
# ended, or shows no window, says why (ProgramGone).
WINDOW_SECONDS=30
ProgramWindowInto()
{
    local programWindow="" waited=0
    while :; do
        ProgramRuns || ProgramGone "the program's window was wanted, but the program has ended"
        programWindow="$(ProgramXWindow 1 2>/dev/null)" && break
        ((++waited < WINDOW_SECONDS)) || ProgramGone "no visible program window within $WINDOW_SECONDS s"
    done
    printf -v "$1" '%s' "$programWindow"
}

# FocusProgram: gives the focus to the program's window (PROGRAM_WINDOW).
FocusProgram()
{
    ProgramWindowInto PROGRAM_WINDOW
    FocusWindow "$PROGRAM_WINDOW" 2>/dev/null ||
        ProgramGone "the program's window $PROGRAM_WINDOW did not take the focus within 30 s"
}

# SendProgramKeys KEYS...: sends keys (xdotool key syntax) to the program's
# window.
SendProgramKeys()
{
    FocusProgram
    xdotool key --delay 50 "$@" || ProgramGone "xdotool could not send $* to the program's window"
}

# HoldProgramKey KEY SECONDS: holds KEY for about SECONDS in the program's
# window, and sets HELD_MIN_MS and HELD_MAX_MS to the bounds of the hold as it
# really was (HoldKey), and HELD_SPANS to how many of Wine's frame-rate lines
# came before the hold and how many before its end.
HoldProgramKey()
{
    [[ "$2" =~ ^[0-9]*\.?[0-9]+$ ]] || Fail "HoldProgramKey: '$2' is no number of seconds"
    # The spans that MeasureHeldFrames reads begin with the next one Wine
    # writes, so that none holds what came before this hold (FrameCheck's
    # work on the last picture slows the program's frames). A program that
    # has presented no frame (its device refused) has no spans to wait for.
    local why spansBefore deadline=$((SECONDS + SETTLE_SECONDS))
    ReadFrameRates "$PROGRAM_LOG"
    spansBefore="$FRAME_SPANS"
    while [[ $spansBefore -gt 0 && $FRAME_SPANS -le $spansBefore ]]; do
        ((SECONDS < deadline)) || ProgramGone "Wine measured no frames within $SETTLE_SECONDS s before holding $1"
        ProgramRuns || ProgramGone "the program ended before $1 was held"
        sleep 0.1
        ReadFrameRates "$PROGRAM_LOG"
    done
    FocusProgram
    why="$(mktemp)"
    ReadFrameRates "$PROGRAM_LOG"
    spansBefore="$FRAME_SPANS"
    HoldKey "$1" "$2" 2>"$why" || { local said; said="$(cat "$why")"; rm -f "$why"; ProgramGone "holding $1: $said"; }
    rm -f "$why"
    ReadFrameRates "$PROGRAM_LOG"
    HELD_SPANS="$spansBefore $FRAME_SPANS"
    HELD_FRAME_MS=""
}

# MeasureHeldFrames: sets HELD_FRAME_MS and HELD_FRAME_RATES as MeasureFrames
# does, from the spans that Wine measured across the last hold alone: from the
# first written after the press to the first written after the release, which
# it waits for. A count depends on the frames of its hold; those that came
# after it (FrameCheck's own work slows them) do not count.
MeasureHeldFrames()
{
    [[ -z "$HELD_FRAME_MS" ]] || return 0
    local before after deadline=$((SECONDS + SETTLE_SECONDS))
    read -r before after <<<"$HELD_SPANS"
    ReadFrameRates "$PROGRAM_LOG"
    while [[ $FRAME_SPANS -le $after ]]; do
        ((SECONDS < deadline)) || ProgramGone "Wine measured no frames after the hold within $SETTLE_SECONDS s"
        ProgramRuns || ProgramGone "the program ended before Wine measured the frames of the hold"
        sleep 0.2
        ReadFrameRates "$PROGRAM_LOG"
    done
    SlowestFrame "$(sed -n "$((before + 1)),$((after + 1))p" <<<"$FRAME_RATE_LIST")"
    HELD_FRAME_MS="$SLOWEST_FRAME_MS" HELD_FRAME_RATES="$RATE_RANGE"
}

# Sets pictures to FOLDER when one is given (the pictures are kept for a look),
# or to a temporary folder that goes when the test ends: where it failed or
# was skipped, the folder is kept for a look at what it judged, and the test
# says where.
UsePictures()
{
    if [[ -n "${1:-}" ]]; then
        pictures="$1"
        mkdir -p "$pictures"
    else
        pictures="$(mktemp -d)"
        OnExit 'if [[ $EXIT_STATUS -ne 0 ]]; then
                    echo "the pictures are kept in $pictures" >&2
                else
                    rm -rf "$pictures"
                fi'
    fi
}

# SettleSeconds: sets SETTLE_ALLOWED to how long, in seconds, a picture may
# take to settle, or to change: 40 of the longest frame times measured, and
# SETTLE_SECONDS at the least.
SettleSeconds()
{
    SETTLE_ALLOWED=$((SETTLE_SECONDS > 40 * FRAME_MS / 1000 ? SETTLE_SECONDS : 40 * FRAME_MS / 1000))
}

# TakeScreenshot FILE: a screenshot of the whole screen, as 16-bit PPM.
TakeScreenshot()
{
    timeout "$SCREENSHOT_SECONDS" import -window root "ppm:$1" ||
        Fail "import could not take a screenshot within $SCREENSHOT_SECONDS s"
}

# SettledScreenshot FILE: a screenshot of a picture that has stopped changing:
# taken again, two frame times and more apart, until two in a row are the same
# pixel for pixel, with frames presented between them, so that no frame still
# to come after a key was let go (or after the start) can change it; recorded
# as evidence named FILE. Waits SETTLE_SECONDS, or 40 of the longest frame
# times if that is longer; each look's decision is SettleStep's.
SettledScreenshot()
{
    local file="$1" before="$1.before.ppm" after="$1.after.ppm" pause
    WaitForFrames
    SettleSeconds
    local allowed="$SETTLE_ALLOWED"
    local start=$SECONDS deadline=$((SECONDS + allowed)) changing=0 changes=0 spansAtBefore
    local same newFrames aborted past
    TakeScreenshot "$before"
    ReadFrameRates "$PROGRAM_LOG"
    spansAtBefore="$FRAME_SPANS"
    while :; do
        MeasureFrames
        pause="$(awk -v ms="$FRAME_MS" 'BEGIN { printf "%.3f\n", 2 * ms / 1000 + 0.05 }')"
        sleep "$pause"
        TakeScreenshot "$after"
        same=0 newFrames=0 aborted=0 past=0
        cmp -s "$before" "$after" && same=1
        ReadFrameRates "$PROGRAM_LOG"
        [[ $FRAME_SPANS -le $spansAtBefore ]] || newFrames=1
        WineAbortLine "$PROGRAM_LOG"
        [[ -z "$WINE_ABORT" ]] || aborted=1
        if [[ $same -eq 0 && $aborted -eq 0 ]]; then
            changes=$((changes + 1)) changing=$((SECONDS - start))
        fi
        ((SECONDS < deadline)) || past=1
        SettleStep "$same" "$newFrames" "$aborted" "$changes" "$changing" "$past" "$allowed"
        case $SETTLE_STEP in
        settled) break ;;
        changing)
            Fail "the picture did not settle: it changed in $changes looks in a row, each two frame times and" \
                "more apart (frames of up to $FRAME_MS ms), before any abort"
            ;;
        late) Fail "the picture did not settle within $allowed s: it still changed $changing s on, before any abort" ;;
        no-frames) ProgramGone "the program presented no frame within $allowed s" ;;
        unsettled) ProgramGone "the picture did not settle within $allowed s" ;;
        esac
        ProgramRuns || ProgramGone "the program ended before its picture ${file##*/} settled"
        [[ $same -eq 1 ]] || mv "$after" "$before"
        spansAtBefore="$FRAME_SPANS"
    done
    RecordEvidence "$file"
    ProgramRuns || ProgramGone "the program ended before its picture ${file##*/} was taken"
    convert "$after" "$file" || Fail "convert could not write $file"
    rm -f "$before" "$after"
    echo "picture ${file##*/}: settled at about ${EVIDENCE_FRAMES[$file]} frames counted"
}

# RegionMeansInto VARIABLE PICTURE REGION: sets VARIABLE to the mean red, green
# and blue (0..1) of a region WIDTHxHEIGHT+X+Y of a picture; fails unless
# convert measures the whole region without a warning.
RegionMeansInto()
{
    local measured warningFile warnings status=0 width height
    warningFile="$(mktemp)"
    measured="$(convert "$2" -crop "$3" +repage -format "%w %h %[fx:mean.r] %[fx:mean.g] %[fx:mean.b]" info: \
        2>"$warningFile")" || status=$?
    warnings="$(cat "$warningFile")"
    rm -f "$warningFile"
    [[ $status -eq 0 ]] || Fail "convert could not measure the region $3 of $2: $warnings"
    # A region that lies partly or wholly off the picture is cropped short, or
    # to one pixel with a warning, and would measure something else.
    [[ -z "$warnings" ]] || Fail "convert warned on the region $3 of $2: $warnings"
    [[ "$measured" =~ ^([0-9]+)\ ([0-9]+)\ ([0-9.e+-]+\ [0-9.e+-]+\ [0-9.e+-]+)$ ]] ||
        Fail "convert gave no size and three means for the region $3 of $2: '$measured'"
    width="${BASH_REMATCH[1]}" height="${BASH_REMATCH[2]}"
    [[ "$3" == "${width}x${height}+"* ]] ||
        Fail "the region $3 of $2 is not wholly in the picture: convert measured ${width}x${height} of it"
    printf -v "$1" '%s' "${BASH_REMATCH[3]}"
}

# ExpectColour DESCRIPTION CONDITION PICTURE REGION: an awk condition over the
# means r, g and b of the region of the picture.
ExpectColour()
{
    local description="$1" condition="$2" means r g b
    RegionMeansInto means "$3" "$4"
    read -r r g b <<<"$means"
    if awk -v r="$r" -v g="$g" -v b="$b" "BEGIN { exit !($condition) }"; then
        echo "ok: $description (r=$r g=$g b=$b)"
    else
        FailOn "$3" "$description: ($condition) does not hold for r=$r g=$g b=$b"
    fi
}

# HeldBounds [HALF_TURN_MS]: HeldKeyBounds for the last hold (HoldProgramKey's
# HELD_MIN_MS and HELD_MAX_MS) at the longest frame time across it
# (MeasureHeldFrames), once the program's frame times, and that one, have
# passed the floor's check.
HeldBounds()
{
    MeasureHeldFrames
    CheckFrameTimeAgainstFloor "$HELD_FRAME_MS"
    HeldKeyBounds "$HELD_MIN_MS" "$HELD_MAX_MS" "$HELD_FRAME_MS" "${1:-}"
}

# FitRange SIGN: sets FIT_FROM and FIT_TO to the times over which a fit
# searches for the last hold's count (HELD_FROM to HELD_TO, negated for SIGN
# -1).
FitRange()
{
    HeldBounds
    if [[ $1 -gt 0 ]]; then
        FIT_FROM="$HELD_FROM" FIT_TO="$HELD_TO"
    else
        FIT_FROM="-$HELD_TO" FIT_TO="-$HELD_FROM"
    fi
}

# ExpectHeldTime DESCRIPTION PICTURE FITTED_MS SIGN [factor]: the time that a
# fit of PICTURE found the program to have counted a key (SIGN -1 for a key
# that counts backwards: D against A, S against W; FITTED_KIND, turn or walk,
# from the fit) lies within the band of the last hold (HeldKeyBounds). With
# "factor", the verdict is also meant to fail a speed off by a factor of two.
# Where frames were too slow for that, or for a turn's band to end short of
# half a turn (then a count a full turn less, the same heading, passes too),
# what could not be told is noted as the machine's (Untold).
UNJUDGED=""
ExpectHeldTime()
{
    local description="$1" picture="$2" fitted="$3" sign="$4" factor="${5:-}" halfTurn=""
    [[ "$fitted" =~ ^-?[0-9.]+$ ]] || Fail "$description: no fitted time: '$fitted'"
    [[ "$FITTED_KIND" != turn ]] || halfTurn="$HALF_TURN_MS"
    HeldBounds "$halfTurn"
    local allowed="$HELD_LOW to $HELD_HIGH" factorTold="$HELD_FACTOR_TOLD" wayTold="$HELD_WAY_TOLD"
    [[ $sign -gt 0 ]] || allowed="-$HELD_HIGH to $((-HELD_LOW))"
    if CountWithinBand "$fitted" "$sign" "$HELD_LOW" "$HELD_HIGH" "$wayTold"; then
        echo "ok: $description: counted $fitted ms, held $HELD_MIN_MS to $HELD_MAX_MS ms, within $allowed ms" \
            "(frames of up to $HELD_FRAME_MS ms: $HELD_FRAME_RATES)"
    else
        FailOn "$picture" "$description: the program counted $fitted ms; the key was held $HELD_MIN_MS to" \
            "$HELD_MAX_MS ms, which allows $allowed ms at frames of up to $HELD_FRAME_MS ms ($HELD_FRAME_RATES)"
    fi
    if [[ $wayTold -eq 0 ]]; then
        Untold "$description" "its band, $allowed ms, reaches half a turn, $HALF_TURN_MS ms, so a turn the" \
            "wrong way would count as one the right way"
    fi
    if [[ "$factor" == factor && $factorTold -eq 0 ]]; then
        Untold "$description" "half the speed would count up to $HELD_HALF_MOST ms and twice the speed" \
            "from $HELD_TWICE_LEAST ms, not both outside $allowed ms, so a speed off by a factor of two cannot be told"
    fi
}

# Untold DESCRIPTION WHY...: a held key's count could not tell something (a
# speed off by a factor of two, a turn's way) at the frame times of the last
# hold, noted in UNJUDGED for EndJudged's skip. Those frame times passed the
# floor's check (HeldBounds), and what cannot be told at them cannot be told
# at the slower frames that the floor allows either (FLOOR_ALLOWED_MS): so it
# is the machine's, and the skip names the floor's frames.
Untold()
{
    UNJUDGED+="${UNJUDGED:+; }$1: held $HELD_MIN_MS to $HELD_MAX_MS ms against frames of up to $HELD_FRAME_MS ms"
    UNJUDGED+=" ($HELD_FRAME_RATES): ${*:2}; the floor allows frames of up to $FLOOR_ALLOWED_MS ms, $FLOOR_FACTOR"
    UNJUDGED+=" times its slowest span of $FLOOR_SLOWEST_MS ms (a median of $FLOOR_MEDIAN_MS ms): the machine is"
    UNJUDGED+=" too slow to tell"
}

# EndJudged: a skip naming what was left unjudged (UNJUDGED) and the parts of
# the test that ended as a skip (SKIPPED_PARTS), once everything else has
# been judged.
SKIPPED_PARTS=""
EndJudged()
{
    if [[ -n "$UNJUDGED$SKIPPED_PARTS" ]]; then
        echo "SKIP: everything else was judged, but not this: ${UNJUDGED}${UNJUDGED:+${SKIPPED_PARTS:+; }}$SKIPPED_PARTS"
        exit $SKIP_CODE
    fi
}

# RunPart DESCRIPTION COMMAND...: runs COMMAND, a part of the test with a
# program of its own, in a subshell that ends that program as it exits. A
# part that ended as a skip (Wine's abort cut it short, or it left something
# unjudged) is noted in SKIPPED_PARTS, and the test goes on to the next; one
# that failed ends the test. Call it as a command of its own, never in a
# condition (if, ||, &&): there bash ignores set -e in the whole part.
RunPart()
{
    local description="$1" status=0
    shift
    set +e
    (
        set -e
        UNJUDGED="" SKIPPED_PARTS=""
        OnExit EndProgram
        "$@"
        EndJudged
    )
    status=$?
    set -e
    case $status in
    0) ;;
    "$SKIP_CODE") SKIPPED_PARTS+="${SKIPPED_PARTS:+; }$description (its skip said above)" ;;
    *) exit "$status" ;;
    esac
}

# HoldFor NOMINAL_SECONDS LONGEST_SECONDS [SPARED_FRAMES]: sets HOLD_SECONDS
# by HoldSeconds at the longest frame time measured so far, once the
# program's frame times have passed the floor's check.
HoldFor()
{
    CheckFrameTimeAgainstFloor
    MeasureFrames
    HoldSeconds "$1" "$2" "$FRAME_MS" "${3:-0}"
}

# The camera as the program starts: in the cell of row 5, column 1, looking
# along +X, its yaw -pi/2 rounded to a float.
START_STATE=(-1.5707963705062866 2 -10)

# JudgeFrame NAME COMMAND ARGUMENTS...: a settled screenshot, NAME.png in the
# pictures, judged whole by FRAME_CHECK (compare, turn or walk, with BITMAPS)
# against the reference frame; sets STATE to the camera state it compared
# with and FITTED_MS to the time of a fitted turn or walk.
JudgeFrame()
{
    local name="$1" command="$2" picture="$pictures/$1.png" output status=0
    shift 2
    SettledScreenshot "$picture"
    convert "$picture" -depth 8 "$pictures/$name.ppm" || Fail "$name: convert could not make a PPM"
    output="$(REFERENCE_PICTURE="$pictures/$name-reference.ppm" \
        "$WINE_RUN" "$FRAME_CHECK" "$command" "$pictures/$name.ppm" "$BITMAPS" "$@" | tr -d '\r')" || status=$?
    [[ $status -eq 0 ]] || FailOn "$picture" "$name: the picture is not the reference frame: $(tr '\n' ' ' <<<"$output")"
    echo "ok: $name: $(tr '\n' ' ' <<<"$output")"
    read -r -a STATE <<<"$(sed -n 's/^state=//p' <<<"$output")"
    [[ ${#STATE[@]} -eq 3 ]] || Fail "$name: FrameCheck named no state: $(tr '\n' ' ' <<<"$output")"
    FITTED_MS="$(sed -n 's/^fitted=[a-z]* for \(-\?[0-9.]*\) ms$/\1/p' <<<"$output")"
    FITTED_KIND="$(sed -n 's/^fitted=\([a-z]*\) for .*/\1/p' <<<"$output")"
}

# FittedWithin MS FROM TO: succeeds when a fitted time lies from FROM to TO.
FittedWithin()
{
    awk -v t="$1" -v low="$2" -v high="$3" 'BEGIN { exit !(t >= low && t <= high) }'
}
