#!/usr/bin/env bash
# Whole screenshots of the real program against the reference frame, which
# FrameCheck computes from the grid, the mesh, the camera, the light and the
# bitmaps alone:
#   - started minimised, the window is minimised; restored, it draws the start view;
#   - after W, the view of the walk from the start that fits best, and after
#     A the view of the turn from there that fits best, searched to the left
#     and to the right, so that a turn the wrong way fails: a held key counts in whole
#     frames, so the state is searched for over a range that leaves out the
#     start (where a key that did nothing would fit), and the time it took is
#     then held against how long the key was held;
#   - the start view at a screen of another shape, 1024x768;
#   - the frame times that set the holds and tolerances are held against
#     those of the floor (FLOOR, the program that only clears and presents),
#     measured first on the same screen; where the floor's frames are too slow
#     to tell a speed off by a factor within holds that keep the camera where
#     it can be judged, the rest is judged and that is reported as a skip.
#   usage: whole_frame_test.sh PROGRAM PROBE WINE_RUN FRAME_CHECK BITMAPS FLOOR
source "$(dirname "$0")/lib.sh"
FRAME_CHECK="$4"
BITMAPS="$5"
FLOOR_PROGRAM="$6"

# WHOLE_FRAME_PICTURES names a folder that keeps the pictures for a look.
UsePictures "${WHOLE_FRAME_PICTURES:-}"
MeasureFloor "$pictures/floor.log"

# Started minimised, restored, then W and A.
FromMinimised()
{
    PROGRAM_LOG="$pictures/program.log"
    # Started minimised, as by a shortcut set to "Minimised": WinMain passes on
    # the show command, so the window opens minimised.
    # (Wine's start takes the program's Windows path: the Unix root is drive Z.)
    env WINEDEBUG=fps "$WINE_RUN" start /min /wait "Z:${PROGRAM//\//\\}" </dev/null >/dev/null 2>"$PROGRAM_LOG" &
    PROGRAM_PID=$!
    ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear: $answer"
    Check "minimised at the start" 1 "$(ProbeValue iconic "$answer")"
    ProbeInto answer restore || ProgramGone "the window could not be restored: $answer"
    Check "restored" 0 "$(ProbeValue iconic "$answer")"
    ProbeInto answer window "$START_MS" || ProgramGone "the restored window did not answer: $answer"
    CheckClientFillsScreen "$answer"

    JudgeFrame start compare "${START_STATE[@]}"

    # About 1.2 units along row 5, from the start, whose heading is known
    # exactly (a walk fitted along a fitted heading would carry that heading's
    # error with it). Where frames are slow the hold is longer, up to 4 s: 8
    # units, which even with a frame of a second counted on top keeps the eye
    # in the open corridor, short of the far wall 11 units away.
    HoldFor 0.6 4
    HoldProgramKey w "$HOLD_SECONDS"
    FitRange 1
    JudgeFrame walked walk "${START_STATE[@]}" "$FIT_FROM" "$FIT_TO"
    ExpectHeldTime "W walked forward" "$pictures/walked.png" "$FITTED_MS" 1 factor

    # Then about 40 degrees to the left, towards the walls of row 4 (or
    # further, where frames are slow), fitted either way, so that the fit
    # tells left from right. A heading looks the same a full turn on, so a
    # picture tells left from right only within half a turn (2 s) either way,
    # as far as the fit searches: the hold and the four frame times by which
    # the band lets its count run over it stay within 1.9 s, and 0.1 s is left
    # for xdotool's own time. (A turn at twice the speed that goes past half a
    # turn fits as one to the right, and fails too.)
    HoldFor 0.45 1.9 4
    HoldProgramKey a "$HOLD_SECONDS"
    FitRange 1
    JudgeFrame turned turn "${STATE[@]}" "$FIT_FROM" "$FIT_TO" either-way
    ExpectHeldTime "A turned left" "$pictures/turned.png" "$FITTED_MS" 1 factor

    SendProgramKeys Escape
    WaitForExit
    Check "exit code after Escape" 0 "$EXIT_CODE" exit
    CheckBackEnd
}

# A screen of another shape, with its own display. Wine's server keeps the
# desktop of the display it started on, so it is stopped before the run on that
# display and after it.
OtherShape()
{
    PROGRAM_LOG="$pictures/program-1024x768.log"
    "$WINESERVER" -k </dev/null >/dev/null 2>&1 || true
    StartVirtualDisplay 1024x768
    OWN_DISPLAY_PID="$VIRTUAL_DISPLAY_PID"
    OnExit StopVirtualDisplay
    StartProgram
    ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear on the 1024x768 screen: $answer"
    Check "client size on the 1024x768 screen" "1024,768" "$(ProbeValue client "$answer")"
    JudgeFrame start-1024x768 compare "${START_STATE[@]}"
    SendProgramKeys Escape
    WaitForExit
    Check "exit code after Escape" 0 "$EXIT_CODE" exit
    CheckBackEnd
}

RunPart "the start from minimised, the walk and the turn" FromMinimised
RunPart "the start view on a 1024x768 screen" OtherShape
EndJudged
