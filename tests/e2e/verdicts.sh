# The end-to-end verdicts' readings of Wine's log and their arithmetic, apart
# from lib.sh so that their table tests source them without starting anything.
# Each sets variables; none prints, none fails the test.

# ReadFrameRates LOG: sets FRAME_RATE_LIST to Wine's frame rates of the
# program in LOG so far, one a line, and FRAME_SPANS to how many: every 1.5 s
# or so Wine writes the rate of the frames presented since its last line
# ("trace:fps:wglSwapBuffers @ approx N fps", under WINEDEBUG=fps); the first
# line of each counts none. Under wined3d, the X11 driver and wined3d each
# write one for the same frames: only the lines of the function named first
# are read.
ReadFrameRates()
{
    FRAME_RATE_LIST="" FRAME_SPANS=0
    [[ -n "$1" && -f "$1" ]] || return 0
    FRAME_RATE_LIST="$({ grep -a 'trace:fps:.* @ approx [0-9.]*fps' "$1" || true; } | awk '{
        source = $0; sub(/.*trace:fps:/, "", source); sub(/ .*/, "", source)
        if (first == "") first = source
        rate = $0; sub(/.* @ approx /, "", rate); sub(/fps.*/, "", rate)
        if (source == first && rate + 0 > 0) print rate
    }')"
    [[ -z "$FRAME_RATE_LIST" ]] || FRAME_SPANS="$(wc -l <<<"$FRAME_RATE_LIST")"
}

# SlowestFrame RATES: sets SLOWEST_FRAME_MS to the longest mean frame time,
# in whole ms rounded up, of frame rates given one a line (empty where there
# are none), and RATE_RANGE to the slowest and fastest rates, for the record.
SlowestFrame()
{
    SLOWEST_FRAME_MS="$(awk 'NF { if (!n++ || $1 < min) min = $1 } END { if (n) printf "%d\n", 1000 / min + 0.999 }' \
        <<<"$1")"
    RATE_RANGE="$(awk 'NF { if (!n++ || $1 < min) min = $1; if ($1 > max) max = $1 }
        END { if (n) printf "%.1f to %.1f frames a second\n", min, max }' <<<"$1")"
}

# CountFrames LOG: sets FRAMES_COUNTED to about how many frames Wine counted
# in LOG: each rate covers about 1.5 s.
CountFrames()
{
    ReadFrameRates "$1"
    FRAMES_COUNTED="$(awk '{ frames += $1 * 1.5 } END { printf "%d\n", frames }' <<<"$FRAME_RATE_LIST")"
}

# WineAbortLine LOG: sets WINE_ABORT to the line of LOG where Wine's Vulkan
# back end ended the program by its own assertion (winevulkan's
# "vkAllocateDescriptorSets", after some hundreds of frames under Wine 10), or
# to nothing where it did not. Wine writes it as the C runtime's
#   Assertion failed: !status && "vkAllocateDescriptorSets", file dlls/winevulkan/loader_thunks.c, line 80
# or, on Debian 13 and with no such line, as its own error message
#   015c:err:msvcrt:_wassert (L"!status && \"vkAllocateDescriptorSets\"",L"dlls/winevulkan/loader_thunks.c",80)
WineAbortLine()
{
    WINE_ABORT=""
    [[ -n "$1" && -f "$1" ]] || return 0
    WINE_ABORT="$(grep -a -m1 -E \
        'Assertion failed: .*vkAllocateDescriptorSets|:err:msvcrt:_wassert \(L".*vkAllocateDescriptorSets' "$1" |
        tr -d '\r' || true)"
}

# HeldKeyBounds SHORTEST_MS LONGEST_MS FRAME_MS [HALF_TURN_MS]: what the
# program may count for a key held between SHORTEST_MS and LONGEST_MS
# (HoldKey's bounds) at frames of up to FRAME_MS (f). The program adds up the
# times of the frames that see the key down, each counted whole, so each end
# of the hold is off by up to a frame: the first frame counted began up to a
# frame before the press (or, where Wine handed the press over a frame late,
# after it), and the last ended up to a frame before the release (or, handed
# over late, after it). So a count lies within two frames of the hold
# (measured, the counts went up to 0.15 of a frame beyond one); but f is a
# mean over 1.5 s, and a single frame, or a key's delivery, takes longer: so
# four frame times each way. A program at another speed counts that times its
# factor. Sets
#   HELD_LOW, HELD_HIGH  the band a count is judged to: the hold widened by
#                        four frame times each way; but never down to zero or
#                        below, where frames are slow: a count the other way
#                        (A and D swapped) fails;
#   HELD_FROM, HELD_TO   the times a fit searches: from half the band's low end
#                        (but a quarter of the shortest hold at the least, and
#                        1 ms: never zero, where a key that did nothing would
#                        fit) to twice its high end, so that a count off by a
#                        factor of two is found, and then fails the band;
#   HELD_HALF_MOST       the most that a program at half the speed counts,
#                        (LONGEST + 4 f) / 2;
#   HELD_TWICE_LEAST     the least that one at twice the speed counts,
#                        2 (SHORTEST - 4 f);
#   HELD_FACTOR_TOLD     1 where both of those lie outside the band, so that
#                        the band fails a speed off by a factor of two; else 0
#                        (both come to LONGEST < 2 SHORTEST - 12 f);
#   HELD_WAY_TOLD        for a turn, whose picture repeats every full turn
#                        (twice HALF_TURN_MS), so that a turn the wrong way by
#                        c looks as one the right way by 2 HALF_TURN_MS - c: 1
#                        where the band ends short of half a turn, so that no
#                        count within it is also that of a turn the other way;
#                        else 0. Always 1 for a walk (no HALF_TURN_MS).
HeldKeyBounds()
{
    read -r HELD_LOW HELD_HIGH HELD_FROM HELD_TO HELD_HALF_MOST HELD_TWICE_LEAST HELD_FACTOR_TOLD HELD_WAY_TOLD < <(
        awk -v shortest="$1" -v longest="$2" -v f="$3" -v halfTurn="${4:-}" 'BEGIN {
            low = shortest - 4 * f; if (low < 1) low = 1; high = longest + 4 * f
            from = low / 2; if (from < shortest / 4) from = shortest / 4; if (from < 1) from = 1
            to = 2 * high
            halfMost = (longest + 4 * f) / 2; twiceLeast = 2 * (shortest - 4 * f)
            told = halfMost < low && twiceLeast > high
            way = halfTurn == "" || high < halfTurn
            printf "%d %d %d %d %.1f %.1f %d %d\n", low, high, from, to, halfMost, twiceLeast, told, way
        }')
}

# A turn's picture repeats every full turn: twice this, in ms of a held key.
HALF_TURN_MS=2000

# CountWithinBand COUNT SIGN LOW HIGH WAY_TOLD: succeeds where COUNT, the time
# in ms that the program counted a key (fitted from a picture; SIGN -1 for a
# key that counts backwards, D against A, S against W), lies within LOW to HIGH
# once turned by SIGN; or, where WAY_TOLD is 0 (a turn whose band reaches half
# a turn, HeldKeyBounds), a full turn more: a fit tells a heading only up to a
# full turn, and a right count past half a turn is fitted as one the other way.
CountWithinBand()
{
    awk -v t="$1" -v s="$2" -v low="$3" -v high="$4" -v way="$5" -v turn="$((2 * HALF_TURN_MS))" 'BEGIN {
        c = t * s
        exit !((c >= low && c <= high) || (way == 0 && c + turn >= low && c + turn <= high))
    }'
}

# SettleStep SAME NEW_FRAMES ABORTED CHANGES CHANGING_S PAST_DEADLINE ALLOWED_S:
# what one more look at a picture decides while SettledScreenshot waits for it
# to settle. SAME is 1 where this screenshot matched the last pixel for pixel,
# NEW_FRAMES 1 where the program presented frames between the two (Wine wrote
# a span), ABORTED 1 where Wine's own abort has ended the program; CHANGES is
# how many looks have found the picture changed before any abort, CHANGING_S
# how long after the first look the last of them came, and PAST_DEADLINE 1 once
# ALLOWED_S have passed. Sets SETTLE_STEP to
#   settled     the same picture across frames presented between the shots;
#   again       look once more;
#   changing    the program's failure: changed in UNSETTLED_LOOKS looks before
#               any abort (a right program's picture settles a frame or two
#               after the last key);
#   late        the program's failure: the time ran out after the picture had
#               changed half of it or more on, before any abort, whatever
#               came after (CHANGING_S counts only looks before one);
#   no-frames   the time ran out on the same picture with no frame presented;
#   unsettled   the time ran out on a picture that changed otherwise (after
#               the abort, or only early on).
# The last two leave the verdict to what ended the program (ProgramGone).
UNSETTLED_LOOKS=10
SettleStep()
{
    local same="$1" newFrames="$2" aborted="$3" changes="$4" changing="$5" past="$6" allowed="$7"
    if [[ $same -eq 1 ]]; then
        if [[ $newFrames -eq 1 ]]; then
            SETTLE_STEP=settled
        elif [[ $past -eq 1 ]]; then
            SETTLE_STEP=no-frames
        else
            SETTLE_STEP=again
        fi
    elif [[ $aborted -eq 0 && $changes -ge $UNSETTLED_LOOKS ]]; then
        SETTLE_STEP=changing
    elif [[ $past -eq 0 ]]; then
        SETTLE_STEP=again
    elif [[ $((2 * changing)) -ge $allowed ]]; then
        SETTLE_STEP=late
    else
        SETTLE_STEP=unsettled
    fi
}

# HoldSeconds NOMINAL LONGEST FRAME_MS [SPARED_FRAMES]: sets HOLD_SECONDS to
# how long to hold a key: NOMINAL, or sixteen frame times if that is longer,
# so that a hold is long against the tolerance of its count (a speed off by a
# factor then shows, even where the frames come half as fast by the time the
# count is judged: the reference's own work slows them, emulated); but no
# longer than LONGEST, less SPARED_FRAMES frame times (a count runs up to two
# frames over its hold), beyond which the held key would take the camera where
# the test cannot judge it; and never shorter than NOMINAL. FRAME_MS is empty
# while Wine has measured no frames.
HoldSeconds()
{
    HOLD_SECONDS="$(awk -v nominal="$1" -v most="$2" -v ms="${3:-0}" -v spared="${4:-0}" 'BEGIN {
        h = 16 * ms / 1000; longest = most - spared * ms / 1000
        if (h > longest) h = longest; if (h < nominal) h = nominal
        printf "%.3f\n", h
    }')"
}

# SwallowedExceptions LOG: sets SWALLOWED_COUNT to how many exceptions on the
# program's thread Wine swallowed where it called the program's window
# procedure ("KiUserCallbackDispatcher ignoring exception" under Wine 8,
# "user_callback_handler ignoring exception" under Wine 10), and
# SWALLOWED_SAMPLE to the first such line. The program went on from each
# without the rest of that message's handling, and key presses were lost with
# them: a failure of the program's run, whoever raised them.
SwallowedExceptions()
{
    local pattern='(KiUserCallbackDispatcher|user_callback_handler) ignoring exception'
    SWALLOWED_COUNT=0
    SWALLOWED_SAMPLE=""
    [[ -n "$1" && -f "$1" ]] || return 0
    SWALLOWED_COUNT="$(grep -a -c -E "$pattern" "$1" || true)"
    SWALLOWED_SAMPLE="$(grep -a -m1 -E "$pattern" "$1" | tr -d '\r' || true)"
}

# FrameTimeAgainstFloor PROGRAM_RATES FLOOR_RATES FACTOR [HELD_MS FLOOR_SLOWEST_MS]:
# the rates are those of Wine's spans of frames (frames a second, each the mean
# of a span of about 1.5 s), separated by blanks. Sets PROGRAM_MEDIAN_MS and
# FLOOR_MEDIAN_MS to the median frame time of each, in ms, and FLOOR_RATIO to
# how many times the floor's the program's is (two decimals each), and
# succeeds when the program's is at most FACTOR times the floor's. Returns 1
# where it is more, and 2, with the three empty, where a list holds no rates or
# something that is no positive number, or FACTOR is none. With HELD_MS, the
# slowest span across a hold, and FLOOR_SLOWEST_MS, the floor's slowest span
# (whole ms both), sets FLOOR_ALLOWED_MS to FACTOR times the latter, in whole
# ms (with FLOOR_SLOWEST_MS alone too), and returns 3 where a median within
# the factor came with a hold slower than that.
# The medians, not the slowest spans: on a busy machine, and while the test's
# own judge works beside the program, single spans of a right program came 10
# to 40 times the floor's median, as slow as a frame loop that sleeps 300 ms;
# its median did not.
FrameTimeAgainstFloor()
{
    PROGRAM_MEDIAN_MS=""
    FLOOR_MEDIAN_MS=""
    FLOOR_RATIO=""
    FLOOR_ALLOWED_MS=""
    local figures
    figures="$(awk -v program="$1" -v floor="$2" -v k="$3" -v held="${4:-}" -v slowest="${5:-}" '
        function Median(list, values,   n, i, j, t) {
            n = split(list, values, /[ \t\n]+/)
            if (n > 0 && values[1] == "") { for (i = 1; i < n; i++) values[i] = values[i + 1]; n-- }
            if (n > 0 && values[n] == "") n--
            if (n == 0) return -1
            for (i = 1; i <= n; i++) {
                if (values[i] !~ /^([0-9]+[.]?[0-9]*|[.][0-9]+)$/ || values[i] + 0 <= 0) return -1
                values[i] = 1000 / values[i]
            }
            for (i = 2; i <= n; i++) for (j = i; j > 1 && values[j - 1] > values[j]; j--) {
                t = values[j]; values[j] = values[j - 1]; values[j - 1] = t
            }
            return n % 2 ? values[(n + 1) / 2] : (values[n / 2] + values[n / 2 + 1]) / 2
        }
        BEGIN {
            p = Median(program); f = Median(floor)
            if (p < 0 || f < 0 || k !~ /^([0-9]+[.]?[0-9]*|[.][0-9]+)$/ || k + 0 <= 0) exit 2
            if ((held != "" && held !~ /^[0-9]+$/) || (slowest != "" && slowest !~ /^[0-9]+$/)) exit 2
            if (held != "" && slowest == "") exit 2
            allowed = slowest == "" ? "" : int(k * slowest)
            status = p > k * f ? 1 : held != "" && held + 0 > allowed ? 3 : 0
            printf "%.2f %.2f %.2f %s %d\n", p, f, p / f, allowed == "" ? "-" : allowed, status
        }')" || return 2
    local status
    read -r PROGRAM_MEDIAN_MS FLOOR_MEDIAN_MS FLOOR_RATIO FLOOR_ALLOWED_MS status <<<"$figures"
    [[ "$FLOOR_ALLOWED_MS" != - ]] || FLOOR_ALLOWED_MS=""
    return "$status"
}

# FloorFactor IMPLEMENTATION WINE_D3D_CONFIG: sets FLOOR_FACTOR, how many times
# the floor's median frame time the program's may take under Direct3D 11
# IMPLEMENTATION (wined3d or dxvk) and, for wined3d, that configuration. The
# floor's frame is the configuration's present alone, whose cost differs from
# one configuration to the next far more than the program's drawing does, and
# a busy machine slows the two unevenly: so a factor per configuration, which
# lies between the largest ratio measured of the program and the smallest of
# the program with a frame loop that sleeps 300 ms in every frame, in both
# build trees with none, one and two of two cores kept busy (docs/testing.md):
# OpenGL 10.1 and 16.2, without the command-stream thread 10.4 and 42, Vulkan
# 6.1 and 19.5, DXVK 4.3 and 12.5.
FloorFactor()
{
    if [[ "$1" == dxvk ]]; then
        FLOOR_FACTOR=7
    elif [[ "$2" == *renderer=vulkan* ]]; then
        FLOOR_FACTOR=10
    elif [[ "$2" == *csmt=0x0* ]]; then
        FLOOR_FACTOR=16
    else
        FLOOR_FACTOR=13
    fi
}
