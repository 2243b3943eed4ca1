#!/usr/bin/env bash
# The arithmetic by which the end-to-end tests judge a held key's count
# (HeldKeyBounds), on holds and frame times whose answer is worked out by hand:
# the band, the range a fit searches, and whether a speed off by a factor of
# two falls outside the band, frames counted whole at each end.
#   usage: held_key_bounds_test.sh
set -euo pipefail
source "$(dirname "$0")/verdicts.sh"
failures=0

# Case DESCRIPTION SHORTEST_MS LONGEST_MS FRAME_MS EXPECTED, where EXPECTED is
# "LOW HIGH FROM TO HALF_MOST TWICE_LEAST FACTOR_TOLD".
Case()
{
    HeldKeyBounds "$2" "$3" "$4"
    local got="$HELD_LOW $HELD_HIGH $HELD_FROM $HELD_TO $HELD_HALF_MOST $HELD_TWICE_LEAST $HELD_FACTOR_TOLD"
    if [[ "$got" == "$5" ]]; then
        echo "ok: $1: $got"
    else
        echo "FAIL: $1 (held $2 to $3 ms, frames of $4 ms): expected '$5', got '$got'" >&2
        failures=$((failures + 1))
    fi
}

Case "W at 60 frames a second" 600 620 17 "532 688 266 1376 327.0 1132.0 1"
# A turn held 1.9 s, the most the whole-frame test once held A: a program at
# half the speed counts up to (1930 + 2 f) / 2, which the band's low end
# 1900 - 4 f leaves out only at frames under 187 ms (the rule that left out
# the frames at the ends passed half the speed at frames of 208 to 233 ms).
Case "A held 1.9 s at frames of 215 ms: half the speed cannot be told" 1900 1930 215 \
    "1040 2790 520 5580 1180.0 2940.0 0"
Case "A held 1.9 s at frames of 233 ms: half the speed cannot be told" 1900 1930 233 \
    "968 2862 484 5724 1198.0 2868.0 0"
Case "A held 1.9 s at frames of 208 ms: half the speed cannot be told" 1900 1930 208 \
    "1068 2762 534 5524 1173.0 2968.0 0"
Case "A held 1.9 s at frames of 187 ms: half the speed reaches the band" 1900 1930 187 \
    "1152 2678 576 5356 1152.0 3052.0 0"
Case "A held 1.9 s at frames of 186 ms: a factor of two is told" 1900 1930 186 \
    "1156 2674 578 5348 1151.0 3056.0 1"
Case "W held 4 s at frames of 250 ms: a factor of two is told" 4000 4030 250 \
    "3000 5030 1500 10060 2265.0 7000.0 1"
Case "W held 4 s at frames of 450 ms: half the speed cannot be told" 4000 4030 450 \
    "2200 5830 1100 11660 2465.0 6200.0 0"
Case "half the speed ends exactly at the band's low end: not told" 1000 1000 100 "600 1400 300 2800 600.0 1600.0 0"
Case "a millisecond a frame less: told" 1000 1000 99 "604 1396 302 2792 599.0 1604.0 1"
Case "bounds a factor of two apart tell no factor, at any frame rate" 500 1000 0 "500 1000 250 2000 500.0 1000.0 0"
Case "frames slower than the hold: the band stops at 1 ms, so a count the other way fails; the search starts at a quarter of the hold" \
    450 470 300 "1 1670 112 3340 535.0 -300.0 0"
Case "the search never starts below 1 ms" 3 3 1 "1 7 1 14 2.5 2.0 0"
# The whole-frame turn as it is held (below): 1.9 s less two frame times, so
# that its count stays under half a turn.
Case "A held as the whole-frame test does at frames of 215 ms: not told" 1470 1500 215 \
    "610 2360 367 4720 965.0 2080.0 0"
Case "A held so at frames of 156 ms: half the speed reaches the band" 1588 1618 156 \
    "964 2242 482 4484 965.0 2552.0 0"
Case "A held so at frames of 155 ms: told" 1590 1620 155 "970 2240 485 4480 965.0 2560.0 1"

# HoldCase DESCRIPTION NOMINAL LONGEST FRAME_MS SPARED_FRAMES EXPECTED_SECONDS
HoldCase()
{
    HoldSeconds "$2" "$3" "$4" "$5"
    if [[ "$HOLD_SECONDS" == "$6" ]]; then
        echo "ok: $1: hold $HOLD_SECONDS s"
    else
        echo "FAIL: $1 (HoldSeconds $2 $3 '$4' '$5'): expected $6 s, got '$HOLD_SECONDS'" >&2
        failures=$((failures + 1))
    fi
}

HoldCase "fast frames: the nominal hold" 0.45 1.9 17 2 0.450
HoldCase "sixteen frame times" 0.6 4 50 "" 0.800
HoldCase "no frames measured yet: the nominal hold" 0.6 4 "" "" 0.600
HoldCase "W: no longer than 4 s" 0.6 4 450 "" 4.000
HoldCase "A at frames of 100 ms: sixteen frame times" 0.45 1.9 100 2 1.600
HoldCase "A at frames of 215 ms: 1.9 s less two frame times" 0.45 1.9 215 2 1.470
HoldCase "four frame times spared" 0.45 1.9 215 4 1.040
HoldCase "frames slower than the longest hold: never shorter than the nominal one" 0.45 1.9 1700 2 0.450

[[ $failures -eq 0 ]] || { echo "FAIL: $failures cases" >&2; exit 1; }
