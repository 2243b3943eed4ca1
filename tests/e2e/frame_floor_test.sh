#!/usr/bin/env bash
# The verdict on the program's frame times against the floor's, on rates whose
# answer is known: medians of odd and even counts, a slow span that does not
# move a median, within the factor, at it and beyond it, a frame loop that
# sleeps 300 ms against floors measured here, and lists that hold no rates or
# something else, which give no verdict at all; the slowest span across a hold
# against the floor's slowest. Then the factor of each Direct3D configuration.
#   usage: frame_floor_test.sh
set -euo pipefail
source "$(dirname "$0")/verdicts.sh"
source "$(dirname "$0")/cases.sh"

# Case PROGRAM_RATES FLOOR_RATES FACTOR STATUS PROGRAM_MS FLOOR_MS RATIO:
# FrameTimeAgainstFloor returns STATUS (0 within, 1 beyond, 2 no verdict) and
# sets the medians and the ratio to these.
Case()
{
    local status=0
    FrameTimeAgainstFloor "$1" "$2" "$3" || status=$?
    Expect "'$1' against '$2', factor $3" "$4 $5 $6 $7" "$status $PROGRAM_MEDIAN_MS $FLOOR_MEDIAN_MS $FLOOR_RATIO"
}

#    program rates         floor rates           factor status program floor  ratio
Case "20 25 40"            "100 200 250"         15     0      40.00   5.00   8.00
Case "40 20 25"            "250 100 200"         15     0      40.00   5.00   8.00
Case "20 25 40 50"         "100 200"             15     0      32.50   7.50   4.33
Case "0.6 20 25 40 50"     "100 200 250"         15     0      40.00   5.00   8.00
Case " 20  25 40 "         "100 200 250 "        15     0      40.00   5.00   8.00
Case "25 25 25"            "250 250 250"         10     0      40.00   4.00   10.00
Case "24 25 24"            "250 250 250"         10     1      41.67   4.00   10.42
Case "24 25 24"            "250 250 250"         10.5   0      41.67   4.00   10.42
Case "2.5 3 2.8"           "70 80 66"            7      1      357.14  14.29  25.00
Case "2.5 3 2.8"           "30 35 40"            10     1      357.14  28.57  12.50
Case "25 30 28"            "30 35 40"            10     0      35.71   28.57  1.25
Case ".5 .5 .5"            "1000 1000 1000"      2000   0      2000.00 1.00   2000.00
# No verdict where a list is empty or holds something that is no positive
# rate, or the factor is none.
Case ""                    "100 200 250"         15     2      "" "" ""
Case "20 25 40"            ""                    15     2      "" "" ""
Case "   "                 "100 200 250"         15     2      "" "" ""
Case "20 25 40"            "100 200 250"         ""     2      "" "" ""
Case "20 25 40"            "100 200 250"         0      2      "" "" ""
Case "20 0 40"             "100 200 250"         15     2      "" "" ""
Case "20 -25 40"           "100 200 250"         15     2      "" "" ""
Case "20 25fps 40"         "100 200 250"         15     2      "" "" ""
Case "20 25 40"            "100 2,5 250"         15     2      "" "" ""
Case "20 . 40"             "100 200 250"         15     2      "" "" ""

# HeldCase PROGRAM_RATES FLOOR_RATES FACTOR HELD_MS FLOOR_SLOWEST_MS STATUS ALLOWED:
# the slowest span across a hold against FACTOR times the floor's slowest span.
HeldCase()
{
    local status=0
    FrameTimeAgainstFloor "$1" "$2" "$3" "$4" "$5" || status=$?
    Expect "'$1' against '$2', factor $3, held '$4' against a slowest span of '$5'" "$6 $7" \
        "$status $FLOOR_ALLOWED_MS"
}

#        program rates  floor rates    factor held floor's slowest status allowed
HeldCase "20 25 40"     "100 200 250"  15     150  10              0      150
HeldCase "20 25 40"     "100 200 250"  15     151  10              3      150
HeldCase "20 25 40"     "100 200 250"  13     130  10              0      130
HeldCase "20 25 40"     "100 200 250"  10.5   105  10              0      105
HeldCase "20 25 40"     "100 200 250"  10.5   106  10              3      105
# A factor that makes a fraction of a ms: the allowance is rounded down.
HeldCase "20 25 40"     "100 200 250"  10.5   115  11              0      115
HeldCase "20 25 40"     "100 200 250"  10.5   116  11              3      115
# A median beyond the factor is that failure, whatever the hold.
HeldCase "2.5 3 2.8"    "70 80 66"     7      200  16              1      112
# The floor's slowest span alone: the allowance, for what a hold may not tell.
HeldCase "20 25 40"     "100 200 250"  13     ""   8               0      104
HeldCase "20 25 40"     "100 200 250"  13     ""   ""              0      ""
# No verdict on a hold with no floor's span to hold it to, or one in no whole ms.
HeldCase "20 25 40"     "100 200 250"  13     130  ""              2      ""
HeldCase "20 25 40"     "100 200 250"  13     130.5 10             2      ""
HeldCase "20 25 40"     "100 200 250"  13     130  ten             2      ""

# FactorCase IMPLEMENTATION WINE_D3D_CONFIG FACTOR
FactorCase()
{
    FloorFactor "$1" "$2"
    Expect "the factor for $1 '$2'" "$3" "$FLOOR_FACTOR"
}

FactorCase dxvk    ""                        7
FactorCase dxvk    "renderer=vulkan"         7
FactorCase wined3d "renderer=vulkan"         10
FactorCase wined3d "renderer=vulkan,csmt=0x0" 10
FactorCase wined3d "renderer=gl,csmt=0x0"    16
FactorCase wined3d "renderer=gl"             13
FactorCase wined3d ""                        13

EndCases
