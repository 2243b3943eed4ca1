#!/usr/bin/env bash
# Whole screenshots of the real program against the reference frame, which
# FrameCheck computes from the grid, the mesh, the camera, the light and the
# bitmaps alone:
#   - started minimised, the window is minimised; restored, it draws the start view;
#   - after A, the view of the turn that fits best, and after W the view of the
#     walk along that heading that fits best (a held key counts in whole
#     frames, so the exact state is searched for, over a range far wider than
#     a slow machine's frames can stray);
#   - the start view at a screen of another shape, 1024x768.
#   usage: whole_frame_test.sh PROGRAM PROBE WINE_RUN FRAME_CHECK BITMAPS
source "$(dirname "$0")/lib.sh"
FRAME_CHECK="$4"
BITMAPS="$5"

# WHOLE_FRAME_PICTURES names a folder that keeps the pictures for a look.
UsePictures "${WHOLE_FRAME_PICTURES:-}"
PROGRAM_LOG="$pictures/program.log"
# The camera as the program starts: in the cell of row 5, column 1, looking
# along +X, its yaw -pi/2 rounded to a float.
START_STATE=(-1.5707963705062866 2 -10)

# CheckFrame NAME COMMAND ARGUMENTS...: screenshots the screen and has
# FrameCheck judge it; sets STATE to the camera state it compared with.
CheckFrame()
{
    CheckFrameWithin 0 "$@"
}

# CheckFrameWithin SECONDS NAME COMMAND ARGUMENTS...: CheckFrame for a view
# that stands still, taken again until it is the reference frame or SECONDS
# have passed: where the program is emulated, a frame of a large screen can
# take seconds to come.
CheckFrameWithin()
{
    local deadline=$((SECONDS + $1)) name="$2" command="$3" output
    shift 3
    until output="$(Screenshot "$pictures/$name.png" &&
        convert "$pictures/$name.png" -depth 8 "$pictures/$name.ppm" &&
        REFERENCE_PICTURE="$pictures/$name-reference.ppm" \
            "$WINE_RUN" "$FRAME_CHECK" "$command" "$pictures/$name.ppm" "$BITMAPS" "$@" | tr -d '\r')"; do
        ((SECONDS < deadline)) || Fail "$name: the picture is not the reference frame: $(tr '\n' ' ' <<<"$output")"
        sleep 1
    done
    echo "ok: $name: $(tr '\n' ' ' <<<"$output")"
    read -r -a STATE <<<"$(sed -n 's/^state=//p' <<<"$output")"
}

# Started minimised, as by a shortcut set to "Minimised": WinMain passes on
# the show command, so the window opens minimised.
# (Wine's start takes the program's Windows path: the Unix root is drive Z.)
env WINEDEBUG=fps "$WINE_RUN" start /min /wait "Z:${PROGRAM//\//\\}" </dev/null >/dev/null 2>"$PROGRAM_LOG" &
PROGRAM_PID=$!
answer="$(Probe window 30000)" || Fail "the window did not appear"
Check "minimised at the start" 1 "$(ProbeValue iconic "$answer")"
Check "restored" 0 "$(ProbeValue iconic "$(Probe restore)")"
answer="$(Probe window 10000)"
CheckClientFillsScreen "$answer"
sleep "$SETTLE_SECONDS"

CheckFrame start compare "${START_STATE[@]}"

# About 40 degrees to the left, looking past the wall of row 4, column 1.
HoldKey a 0.45
sleep "$KEY_SETTLE_SECONDS"
CheckFrame turned turn "${START_STATE[@]}" 0 1200

# About 1.2 units along that heading, past the corner of column 2.
HoldKey w 0.6
sleep "$KEY_SETTLE_SECONDS"
CheckFrame walked walk "${STATE[@]}" 0 1500

SendKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE"
CheckBackEnd

# A screen of another shape, in a shell of its own with its own display. Wine's
# server keeps the desktop of the display it started on, so it is stopped
# before the run on that display and after it.
PROGRAM_LOG="$pictures/program-1024x768.log"
(
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    StartVirtualDisplay 1024x768
    OWN_DISPLAY_PID="$VIRTUAL_DISPLAY_PID"
    trap Cleanup EXIT
    StartProgram WINEDEBUG=fps
    answer="$(Probe window 30000)" || Fail "the window did not appear on the 1024x768 screen"
    Check "client size on the 1024x768 screen" "1024,768" "$(ProbeValue client "$answer")"
    sleep "$SETTLE_SECONDS"
    # Emulated, DXVK on Debian 13 draws this screen at about 0.25 frames a
    # second: its first frame was not there after the settling time, but was
    # within 40 seconds.
    CheckFrameWithin 90 start-1024x768 compare "${START_STATE[@]}"
    SendKeys Escape
    WaitForExit
    Check "exit code after Escape" 0 "$EXIT_CODE"
    CheckBackEnd
)
