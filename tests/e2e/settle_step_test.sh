#!/usr/bin/env bash
# What each look decides while a picture is awaited to settle (SettleStep):
# settled only across frames presented between two same shots; a picture that
# keeps changing before any abort is the program's failure, after ten looks or
# half the time allowed; what the time runs out on otherwise is left to what
# ended the program.
#   usage: settle_step_test.sh
set -euo pipefail
source "$(dirname "$0")/verdicts.sh"
source "$(dirname "$0")/cases.sh"

# Case DESCRIPTION SAME NEW_FRAMES ABORTED CHANGES CHANGING_S PAST_DEADLINE ALLOWED_S EXPECTED
Case()
{
    SettleStep "$2" "$3" "$4" "$5" "$6" "$7" "$8"
    Expect "$1 (SettleStep ${*:2:7})" "$9" "$SETTLE_STEP"
}

#    description                                              same new abort changes changing past allowed expected
Case "the same picture across new frames"                     1    1   0     0       0        0    30      settled
Case "the same across new frames, after changes and an abort" 1    1   1     9       20       1    30      settled
Case "the same, no frame between: a stalled program"          1    0   0     0       0        0    30      again
Case "the same, no frame, and the time is out"                1    0   0     3       4        1    30      no-frames
Case "changed once after the last key"                        0    1   0     1       1        0    30      again
Case "changed in nine looks"                                  0    1   0     9       14       0    30      again
Case "changed in ten looks before any abort"                  0    1   0     10      15       0    30      changing
Case "changed after the abort: its looks are not counted"    0    0   1     4       6        0    30      again
Case "ten looks before the abort, a change after it"          0    0   1     10      15       0    30      again
Case "the time out, changing half of it on"                   0    1   0     6       15       1    30      late
Case "the time out, changing only early on"                   0    1   0     6       14       1    30      unsettled
Case "an odd allowance: just short of half"                   0    1   0     6       15       1    31      unsettled
Case "an odd allowance: half and more"                        0    1   0     6       16       1    31      late
Case "the time out after the abort, changing early on"        0    0   1     2       3        1    30      unsettled
Case "the time out after the abort, changing half before it"  0    0   1     6       15       1    30      late
Case "ten looks, the time out too: the looks decide"          0    1   0     10      29       1    30      changing

EndCases
