#!/usr/bin/env bash
# The maze on screen, judged by regions of settled screenshots of the real
# program, and every held key by the state that fits the whole picture, against
# how long the key was held:
#   - the start view along row 5;
#   - A, some 63 degrees to the left, faces the wall of row 4 about a unit
#     away; D then turns back. Each turn is fitted in both directions, so the
#     fit tells left from right: not a quarter turn, whose view (a wall face
#     one unit away, filling the picture) is the same as that of a quarter
#     turn right, towards the row-6 wall;
#   - in a second run, S from the start walks backwards through the wall behind
#     the start and out of the maze.
# The regions are judged where the fitted state lies in the band in which they
# hold (noted at each step): a slow frame makes a held key count a little
# longer or shorter, and the fit says by how much. The frame times that set
# the tolerances are held against those of the floor (FLOOR, the program that
# only clears and presents), measured first on the same screen.
#   usage: maze_view_test.sh PROGRAM PROBE WINE_RUN FRAME_CHECK BITMAPS FLOOR
source "$(dirname "$0")/lib.sh"
FRAME_CHECK="$4"
BITMAPS="$5"
FLOOR_PROGRAM="$6"

# MAZE_VIEW_PICTURES names a folder that keeps the pictures for a look.
UsePictures "${MAZE_VIEW_PICTURES:-}"

# Regions of a 1280x720 picture, scaled to the screen.
ScaledInto CENTRE 120x100+580+310
ScaledInto TOP_CENTRE 600x60+340+0
ScaledInto BOTTOM_CENTRE 200x50+540+670
ScaledInto RIGHT_EDGE 80x120+1200+300
ScaledInto TOP_BAND 1280x40+0+0
ScaledInto BOTTOM_BAND 1280x30+0+690

# The start view, then A and D.
Turns()
{
    MeasureFloor "$pictures/floor.log"
    PROGRAM_LOG="$pictures/program.log"
    StartProgram
    ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear: $answer"
    CheckClientFillsScreen "$answer"

    SettledScreenshot "$pictures/start.png"
    # Ahead, the wall cube of column 7 stands 11 units away: the light has nearly
    # died there. Near the eye the ceiling and the floor boards are well lit, and
    # the plaster wall of row 6 runs along the right.
    ExpectColour "far wall ahead is dark" "r + g + b < 0.4" "$pictures/start.png" $CENTRE
    ExpectColour "ceiling overhead is lit" "r + g + b > 0.5" "$pictures/start.png" $TOP_CENTRE
    ExpectColour "floor underfoot is lit brown wood" "r > b + 0.05 && r > 0.15" "$pictures/start.png" $BOTTOM_CENTRE
    ExpectColour "wall on the right is blue-grey plaster" "b > r + 0.03 && b > 0.3" "$pictures/start.png" $RIGHT_EDGE

    HoldProgramKey a 0.7
    FitRange 1
    JudgeFrame turned turn "${START_STATE[@]}" "$FIT_FROM" "$FIT_TO" either-way
    ExpectHeldTime "A turned left" "$pictures/turned.png" "$FITTED_MS" 1
    # Turned left, the wall of row 4, column 1, stands about a unit ahead: it fills
    # the picture from top to bottom, brightly lit. (Walls run on both sides of
    # that one in row 4: the centre stays on a wall from 45 degrees short of a
    # quarter turn to 70 degrees past it, turns of 500 to 1780 ms; the bottom
    # region is the wall's from about 540 ms on, and the floor's at 530 ms and
    # less, in the reference frame. So both are judged from 560 ms.)
    if FittedWithin "$FITTED_MS" 560 1780; then
        ExpectColour "wall one unit ahead is bright" "r + g + b > 0.8 && b > r" "$pictures/turned.png" $CENTRE
        ExpectColour "the wall reaches the bottom of the picture" "b > r" "$pictures/turned.png" $BOTTOM_CENTRE
    else
        echo "not judged by regions: the turn counted $FITTED_MS ms, outside their band (the whole frame was)"
    fi

    HoldProgramKey d 0.7
    FitRange 1
    JudgeFrame turned-back turn "${STATE[@]}" "$FIT_FROM" "$FIT_TO" either-way
    ExpectHeldTime "D turned back to the right" "$pictures/turned-back.png" "$FITTED_MS" -1

    SendProgramKeys Escape
    WaitForExit
    Check "exit code after Escape" 0 "$EXIT_CODE" exit
    CheckBackEnd
}

# S, in a program of its own.
WalkBack()
{
    MeasureFloor "$pictures/floor-walk.log"
    PROGRAM_LOG="$pictures/program-walk.log"
    StartProgram
    ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear the second time: $answer"
    WaitForFrames
    HoldProgramKey s 3.2
    FitRange -1
    JudgeFrame outside walk "${START_STATE[@]}" "$FIT_FROM" "$FIT_TO"
    ExpectHeldTime "S walked back" "$pictures/outside.png" "$FITTED_MS" -1
    # Nothing stops the walk: about 6.4 units back the eye has passed through the
    # wall of column 0 and stands outside the maze, about 3.4 units from the wall's
    # outer face. That face is lit ahead; above and below it there is nothing, for
    # no floor or ceiling lies outside the grid. (The same holds from 2.6 to 8
    # units out, walks of 2800 to 5500 ms: the outer face runs along all seven
    # rows. Short of 3500 ms the far plane, 20 units ahead, cuts nothing drawn:
    # where it cuts the long faces of row 6, the rasterisers' clipping and the
    # reference's part along a line.)
    if FittedWithin "$FITTED_MS" -5500 -2800; then
        ExpectColour "the wall's outer face is lit ahead" "r + g + b > 0.6 && b > r" "$pictures/outside.png" $CENTRE
        ExpectColour "nothing above the wall" "r + g + b < 0.03" "$pictures/outside.png" $TOP_BAND
        ExpectColour "nothing below the wall" "r + g + b < 0.03" "$pictures/outside.png" $BOTTOM_BAND
    else
        echo "not judged by regions: the walk counted $FITTED_MS ms, outside their band (the whole frame was)"
    fi

    SendProgramKeys Escape
    WaitForExit
    Check "exit code after Escape" 0 "$EXIT_CODE" exit
    CheckBackEnd
}

RunPart "the start view and the turns" Turns
RunPart "the walk back" WalkBack
EndJudged
