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

# HeldKeyBounds SHORTEST_MS LONGEST_MS FRAME_MS: what the program may count
# for a key held between SHORTEST_MS and LONGEST_MS (HoldKey's bounds) at
# frames of up to FRAME_MS (f). The program adds up the times of the frames
# that see the key down, each counted whole, so each end of the hold is off by
# up to a frame: the first frame counted began up to a frame before the press
# (or, where Wine handed the press over a frame late, after it), and the last
# ended up to a frame before the release (or, handed over late, after it). So
# a count lies within two frames of the hold (measured, the counts went up to
# 0.15 of a frame beyond one), and a program at another speed counts that
# times its factor. Sets
#   HELD_LOW, HELD_HIGH  the band a count is judged to: the hold widened by
#                        four frame times each way, as f is a mean over 1.5 s
#                        and a single frame, or a key's delivery, takes longer;
#                        but never down to zero or below, where frames are
#                        slow: a count the other way (A and D swapped) fails;
#   HELD_FROM, HELD_TO   the times a fit searches: from half the band's low end
#                        (but a quarter of the shortest hold at the least, and
#                        1 ms: never zero, where a key that did nothing would
#                        fit) to twice its high end, so that a count off by a
#                        factor of two is found, and then fails the band;
#   HELD_HALF_MOST       the most that a program at half the speed counts,
#                        below (LONGEST + 2 f) / 2;
#   HELD_TWICE_LEAST     the least that one at twice the speed counts, above
#                        2 (SHORTEST - 2 f);
#   HELD_FACTOR_TOLD     1 where both of those lie outside the band, so that
#                        the band fails a speed off by a factor of two; else 0.
HeldKeyBounds()
{
    read -r HELD_LOW HELD_HIGH HELD_FROM HELD_TO HELD_HALF_MOST HELD_TWICE_LEAST HELD_FACTOR_TOLD < <(
        awk -v shortest="$1" -v longest="$2" -v f="$3" 'BEGIN {
            low = shortest - 4 * f; if (low < 1) low = 1; high = longest + 4 * f
            from = low / 2; if (from < shortest / 4) from = shortest / 4; if (from < 1) from = 1
            to = 2 * high
            halfMost = (longest + 2 * f) / 2; twiceLeast = 2 * (shortest - 2 * f)
            told = halfMost < low && twiceLeast > high
            printf "%d %d %d %d %.1f %.1f %d\n", low, high, from, to, halfMost, twiceLeast, told
        }')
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
