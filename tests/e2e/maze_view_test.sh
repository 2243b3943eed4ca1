#!/usr/bin/env bash
# The maze on screen, judged by regions of screenshots of the real program:
# the start view along row 5, a quarter turn left with A, and W walking on
# through the wall that the turn faced.
source "$(dirname "$0")/lib.sh"

# MAZE_VIEW_PICTURES keeps the screenshots for a look; otherwise they go.
if [[ -n "${MAZE_VIEW_PICTURES:-}" ]]; then
    pictures="$MAZE_VIEW_PICTURES"
    mkdir -p "$pictures"
else
    pictures="$(mktemp -d)"
    trap 'Cleanup; rm -rf "$pictures"' EXIT
fi

StartProgram
answer="$(Probe window 30000)" || Fail "the window did not appear"
[[ "$(ProbeValue client "$answer")" == "1280,720" ]] || Fail "this test expects a 1280x720 screen"
sleep 2

# Regions of the 1280x720 picture.
CENTRE=120x100+580+310
TOP_CENTRE=600x60+340+0
BOTTOM_CENTRE=200x50+540+670
RIGHT_EDGE=80x120+1200+300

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
sleep 0.5
Screenshot "$pictures/turned.png"
# A quarter turn left faces the wall of row 4, column 1, one unit away: it
# fills the picture from top to bottom, brightly lit.
ExpectColour "wall one unit ahead is bright" "r + g + b > 0.8 && b > r" \
    $(RegionMeans "$pictures/turned.png" $CENTRE)
ExpectColour "the wall reaches the bottom of the picture" "b > r" \
    $(RegionMeans "$pictures/turned.png" $BOTTOM_CENTRE)

HoldKey w 2.5
sleep 0.5
Screenshot "$pictures/walked.png"
# Nothing stops the walk: past that wall the corridor of column 1 opens, with
# the floor boards back at the bottom of the picture and the end wall farther off.
ExpectColour "floor visible again below" "r > b + 0.05" $(RegionMeans "$pictures/walked.png" $BOTTOM_CENTRE)
ExpectColour "ceiling visible again above" "r > b" $(RegionMeans "$pictures/walked.png" $TOP_CENTRE)

SendKeys Escape
WaitForExit 20
Check "exit code after Escape" 0 "$EXIT_CODE"
