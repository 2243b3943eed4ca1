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

Case "W at 60 frames a second" 600 620 17 "532 688 266 1376 318.5 1166.0 1"
# A turn held 1.9 s, the most the whole-frame test holds A: at frames of 208 ms and more a program at half the speed counts up to
# (1930 + f) / 2, which the band's low end 1900 - 4 f no longer leaves out.
Case "A held 1.9 s at frames of 215 ms: half the speed cannot be told" 1900 1930 215 \
    "1040 2790 520 5580 1072.5 3370.0 0"
Case "A held 1.9 s at frames of 233 ms: half the speed cannot be told" 1900 1930 233 \
    "968 2862 484 5724 1081.5 3334.0 0"
Case "A held 1.9 s at frames of 208 ms: half the speed reaches the band" 1900 1930 208 \
    "1068 2762 534 5524 1069.0 3384.0 0"
Case "A held 1.9 s at frames of 207 ms: a factor of two is told" 1900 1930 207 \
    "1072 2758 536 5516 1068.5 3386.0 1"
Case "W held 4 s at frames of 250 ms: a factor of two is told" 4000 4030 250 \
    "3000 5030 1500 10060 2140.0 7500.0 1"
Case "W held 4 s at frames of 450 ms: half the speed cannot be told" 4000 4030 450 \
    "2200 5830 1100 11660 2240.0 7100.0 0"
Case "half the speed ends exactly at the band's low end: not told" 900 900 100 "500 1300 250 2600 500.0 1600.0 0"
Case "a millisecond a frame less: told" 900 900 99 "504 1296 252 2592 499.5 1602.0 1"
Case "bounds a factor of two apart tell no factor, at any frame rate" 500 1000 0 "500 1000 250 2000 500.0 1000.0 0"
Case "frames slower than the hold: the band reaches below zero, the search starts at a quarter of the hold" \
    450 470 300 "-750 1670 112 3340 385.0 300.0 0"
Case "the search never starts below 1 ms" 3 3 1 "-1 7 1 14 2.0 4.0 0"
# The whole-frame turn as it is held (below): 1.9 s less a frame time, so that
# its count stays under half a turn.
Case "A held as the whole-frame test does at frames of 215 ms: not told" 1685 1715 215 \
    "825 2575 421 5150 965.0 2940.0 0"
Case "A held so at frames of 187 ms: half the speed reaches the band" 1713 1743 187 \
    "965 2491 482 4982 965.0 3052.0 0"
Case "A held so at frames of 185 ms: told" 1715 1745 185 "975 2485 487 4970 965.0 3060.0 1"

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

HoldCase "fast frames: the nominal hold" 0.45 1.9 17 1 0.450
HoldCase "sixteen frame times" 0.6 4 50 "" 0.800
HoldCase "no frames measured yet: the nominal hold" 0.6 4 "" "" 0.600
HoldCase "W: no longer than 4 s" 0.6 4 450 "" 4.000
HoldCase "A at frames of 100 ms: sixteen frame times" 0.45 1.9 100 1 1.600
HoldCase "A at frames of 215 ms: 1.9 s less a frame time" 0.45 1.9 215 1 1.685
HoldCase "four frame times spared" 0.45 1.9 215 4 1.040
HoldCase "frames slower than the longest hold: never shorter than the nominal one" 0.45 1.9 1700 1 0.450

[[ $failures -eq 0 ]] || { echo "FAIL: $failures cases" >&2; exit 1; }
