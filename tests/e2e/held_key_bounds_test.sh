#!/usr/bin/env bash
# The arithmetic by which the end-to-end tests judge a held key's count
# (HeldKeyBounds), on holds and frame times whose answer is worked out by hand:
# the band, the range a fit searches, and whether a speed off by a factor of
# two falls outside the band, frames counted whole at each end; then whether a
# count lies within its band (CountWithinBand), and how long a key is held.
#   usage: held_key_bounds_test.sh
set -euo pipefail
source "$(dirname "$0")/verdicts.sh"
source "$(dirname "$0")/cases.sh"

# Case DESCRIPTION SHORTEST_MS LONGEST_MS FRAME_MS HALF_TURN_MS EXPECTED, where
# HALF_TURN_MS is 2000 for a turn and empty for a walk, and EXPECTED is
# "LOW HIGH FROM TO HALF_MOST TWICE_LEAST FACTOR_TOLD WAY_TOLD".
Case()
{
    HeldKeyBounds "$2" "$3" "$4" "$5"
    local got="$HELD_LOW $HELD_HIGH $HELD_FROM $HELD_TO $HELD_HALF_MOST $HELD_TWICE_LEAST $HELD_FACTOR_TOLD"
    Expect "$1 (held $2 to $3 ms, frames of $4 ms, half a turn '$5')" "$6" "$got $HELD_WAY_TOLD"
}

Case "W at 60 frames a second" 600 620 17 "" "532 688 266 1376 344.0 1064.0 1 1"
# A turn held 1.9 s, the most the whole-frame test once held A: a program at
# half the speed counts up to (1930 + 4 f) / 2, which the band's low end
# 1900 - 4 f leaves out only at frames under 156 ms (a rule that left out the
# frames at the ends passed half the speed at frames of 208 to 233 ms, and one
# that took two frames where the band takes four, at 136 to 158 ms). The
# band reaches half a turn at all of these.
Case "A held 1.9 s at frames of 215 ms: half the speed cannot be told" 1900 1930 215 2000 \
    "1040 2790 520 5580 1395.0 2080.0 0 0"
Case "A held 1.9 s at frames of 233 ms: half the speed cannot be told" 1900 1930 233 2000 \
    "968 2862 484 5724 1431.0 1936.0 0 0"
Case "A held 1.9 s at frames of 208 ms: half the speed cannot be told" 1900 1930 208 2000 \
    "1068 2762 534 5524 1381.0 2136.0 0 0"
Case "A held 1.9 s at frames of 156 ms: half the speed reaches the band" 1900 1930 156 2000 \
    "1276 2554 638 5108 1277.0 2552.0 0 0"
Case "A held 1.9 s at frames of 155 ms: a factor of two is told" 1900 1930 155 2000 \
    "1280 2550 640 5100 1275.0 2560.0 1 0"
Case "A held 1.6 s at frames of 150 ms: half the speed, four frames over, reaches the band" 1600 1630 150 2000 \
    "1000 2230 500 4460 1115.0 2000.0 0 0"
Case "W held 4 s at frames of 250 ms: a factor of two is told" 4000 4030 250 "" \
    "3000 5030 1500 10060 2515.0 6000.0 1 1"
Case "W held 4 s at frames of 350 ms: half the speed, four frames over, reaches the band" 4000 4030 350 "" \
    "2600 5430 1300 10860 2715.0 5200.0 0 1"
Case "W held 4 s at frames of 450 ms: half the speed cannot be told" 4000 4030 450 "" \
    "2200 5830 1100 11660 2915.0 4400.0 0 1"
Case "half the speed ends exactly at the band's low end: not told" 1200 1200 100 "" "800 1600 400 3200 800.0 1600.0 0 1"
Case "a millisecond a frame less: told" 1200 1200 99 "" "804 1596 402 3192 798.0 1608.0 1 1"
Case "bounds a factor of two apart tell no factor, at any frame rate" 500 1000 0 "" "500 1000 250 2000 500.0 1000.0 0 1"
Case "frames slower than the hold: the band stops at 1 ms, so a count the other way fails; the search starts at a quarter of the hold" \
    450 470 300 2000 "1 1670 112 3340 835.0 -1500.0 0 1"
Case "the search never starts below 1 ms" 3 3 1 "" "1 7 1 14 3.5 -2.0 0 1"
# The maze view's turns, held 0.7 s: the band ends short of half a turn up to
# frames of 317 ms; from there a correct count may pass half a turn, where a
# turn the other way looks the same.
Case "A held 0.7 s at frames of 317 ms: the band ends short of half a turn" 700 730 317 2000 \
    "1 1998 175 3996 999.0 -1136.0 0 1"
Case "A held 0.7 s at frames of 318 ms: the band reaches half a turn" 700 730 318 2000 \
    "1 2002 175 4004 1001.0 -1144.0 0 0"
# The whole-frame turn as it is held (below): 1.9 s less four frame times, so
# that its band stays under half a turn.
Case "A held as the whole-frame test does at frames of 215 ms: not told" 1040 1070 215 2000 \
    "180 1930 260 3860 965.0 360.0 0 1"
Case "A held so at frames of 119 ms: half the speed reaches the band" 1424 1454 119 2000 \
    "948 1930 474 3860 965.0 1896.0 0 1"
Case "A held so at frames of 110 ms: told" 1460 1490 110 2000 "1020 1930 510 3860 965.0 2040.0 1 1"

# CountCase DESCRIPTION COUNT SIGN LOW HIGH WAY_TOLD EXPECTED (pass or fail)
CountCase()
{
    local got=fail
    CountWithinBand "$2" "$3" "$4" "$5" "$6" && got=pass
    Expect "$1 (CountWithinBand $2 $3 $4 $5 $6)" "$7" "$got"
}

#         description                                          count    sign low  high way expected
CountCase "A: within the band"                                 712      1    632  768  1   pass
CountCase "A: the band's ends count"                           632      1    632  768  1   pass
CountCase "A: just below it"                                   631.9    1    632  768  1   fail
CountCase "A: the band's top end"                              768      1    632  768  1   pass
CountCase "A: just above it"                                   768.1    1    632  768  1   fail
CountCase "D counts backwards: turned back within it"          -693     -1   646  754  1   pass
CountCase "D turned the wrong way"                             693      -1   646  754  1   fail
CountCase "S: a walk backwards within its band"                -3341    -1   3200 3456 1   pass
CountCase "A and D swapped"                                    -624     1    68   1378 1   fail
# Where the band reaches half a turn, a right count past it is fitted as a
# turn the other way, a full turn less: the same heading, and it passes; where
# the band ends short of it, no full turn is added.
CountCase "A past half a turn, fitted the other way"           -1900    1    1    2100 0   pass
CountCase "the same fit where its band ends short of half a turn" -1900 1    1    2100 1   fail
CountCase "a band above half a turn: its low end, a turn on"   -1900    1    2100 2900 0   pass
CountCase "a band above half a turn: just below it"            -1901    1    2100 2900 0   fail
CountCase "D past half a turn, fitted the other way"           1950     -1   1    2100 0   pass
CountCase "a short turn the other way: a full turn on, past the band" -500     1    1000 2100 0   fail
CountCase "a walk's count is never taken a turn on"            -3000    1    900  1200 1   fail

# HoldCase DESCRIPTION NOMINAL LONGEST FRAME_MS SPARED_FRAMES EXPECTED_SECONDS
HoldCase()
{
    HoldSeconds "$2" "$3" "$4" "$5"
    Expect "$1 (HoldSeconds $2 $3 '$4' '$5', in s)" "$6" "$HOLD_SECONDS"
}

HoldCase "fast frames: the nominal hold" 0.45 1.9 17 2 0.450
HoldCase "sixteen frame times" 0.6 4 50 "" 0.800
HoldCase "no frames measured yet: the nominal hold" 0.6 4 "" "" 0.600
HoldCase "W: no longer than 4 s" 0.6 4 450 "" 4.000
HoldCase "A at frames of 100 ms: sixteen frame times" 0.45 1.9 100 2 1.600
HoldCase "A at frames of 215 ms: 1.9 s less two frame times" 0.45 1.9 215 2 1.470
HoldCase "four frame times spared, as the whole-frame turn spares them" 0.45 1.9 215 4 1.040
HoldCase "frames slower than the longest hold: never shorter than the nominal one" 0.45 1.9 1700 2 0.450

EndCases
