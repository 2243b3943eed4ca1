#!/usr/bin/env bash
# The maze on screen, judged by regions of screenshots of the real program:
# the start view along row 5, a quarter turn left with A, the turn back with D,
# and S walking backwards through the wall behind the start, out of the maze.
#
# The program counts a held key in whole frames, so a slow frame makes a turn
# a few degrees longer or shorter. Each picture below is chosen to look the
# same over a wide band around its intended state (noted at each step), far
# wider than a few frames can move it.
source "$(dirname "$0")/lib.sh"

# MAZE_VIEW_PICTURES names a folder that keeps the pictures for a look.
UsePictures "${MAZE_VIEW_PICTURES:-}"

PROGRAM_LOG="$pictures/program.log"
StartProgram WINEDEBUG=fps
answer="$(Probe window 30000)" || Fail "the window did not appear"
CheckClientFillsScreen "$answer"
sleep "$SETTLE_SECONDS"

# Regions of a 1280x720 picture, scaled to the screen.
CENTRE=$(Scaled 120x100+580+310)
TOP_CENTRE=$(Scaled 600x60+340+0)
BOTTOM_CENTRE=$(Scaled 200x50+540+670)
RIGHT_EDGE=$(Scaled 80x120+1200+300)
TOP_BAND=$(Scaled 1280x40+0+0)
BOTTOM_BAND=$(Scaled 1280x30+0+690)

Screenshot "$pictures/start.png"
# Ahead, the wall cube of column 7 stands 11 units away: the light has nearly
# died there. Near the eye the ceiling and the floor boards are well lit, and
# the plaster wall of row 6 runs along the right.
ExpectColour "far wall ahead is dark" "r + g + b < 0.4" $(RegionMeans "$pictures/start.png" $CENTRE)
ExpectColour "ceiling overhead is lit" "r + g + b > 0.5" $(RegionMeans "$pictures/start.png" $TOP_CENTRE)
ExpectColour "floor underfoot is lit brown wood" "r > b + 0.05 && r > 0.15" \
    $(RegionMeans "$pictures/start.png" $BOTTOM_CENTRE)
ExpectColour "wall on the right is blue-grey plaster" "b > r + 0.03 && b > 0.3" \
    $(RegionMeans "$pictures/start.png" $RIGHT_EDGE)

HoldKey a 1.0
sleep "$KEY_SETTLE_SECONDS"
Screenshot "$pictures/turned.png"
# A quarter turn left faces the wall of row 4, column 1, one unit away: it
# fills the picture from top to bottom, brightly lit. (Walls run on both sides
# of that one in row 4: the centre stays on a wall from 45 degrees short of
# the quarter turn to 70 degrees past it.)
ExpectColour "wall one unit ahead is bright" "r + g + b > 0.8 && b > r" \
    $(RegionMeans "$pictures/turned.png" $CENTRE)
ExpectColour "the wall reaches the bottom of the picture" "b > r" \
    $(RegionMeans "$pictures/turned.png" $BOTTOM_CENTRE)

HoldKey d 1.0
sleep "$KEY_SETTLE_SECONDS"
Screenshot "$pictures/turned-back.png"
# Back along row 5: the floor boards are under the eye again, as they are at
# any heading within 25 degrees of the start.
ExpectColour "floor underfoot again" "r > b + 0.05 && r > 0.15" \
    $(RegionMeans "$pictures/turned-back.png" $BOTTOM_CENTRE)

HoldKey s 3.5
sleep "$KEY_SETTLE_SECONDS"
Screenshot "$pictures/outside.png"
# Nothing stops the walk: about 7 units back the eye has passed through the
# wall of column 0 and stands outside the maze, about 4 units from the wall's
# outer face. That face is lit ahead; above and below it there is nothing, for
# no floor or ceiling lies outside the grid. (The same holds from 2.6 to 8
# units out, and within 20 degrees of the heading: the outer face runs along
# all seven rows.)
ExpectColour "the wall's outer face is lit ahead" "r + g + b > 0.6 && b > r" \
    $(RegionMeans "$pictures/outside.png" $CENTRE)
ExpectColour "nothing above the wall" "r + g + b < 0.03" $(RegionMeans "$pictures/outside.png" $TOP_BAND)
ExpectColour "nothing below the wall" "r + g + b < 0.03" $(RegionMeans "$pictures/outside.png" $BOTTOM_BAND)

SendKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE"
CheckBackEnd
