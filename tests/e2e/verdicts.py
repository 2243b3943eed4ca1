"""The end-to-end verdicts' readings of Wine's log and their arithmetic.

Plain functions that return what they find: none starts anything, prints or
fails a test, so that test_verdicts.py holds each to answers worked out by hand.
A log is given as its text; None, a log never written, reads as an empty one.
"""
import math
import re
import statistics
from typing import NamedTuple

# A turn's picture repeats every full turn: twice this, in ms of a held key.
HALF_TURN_MS = 2000

# Looks at a changing picture, before any abort, after which it is the
# program's failure: a right program's picture settles a frame or two after
# the last key.
UNSETTLED_LOOKS = 10

_FPS_LINE = re.compile(r"trace:fps:.* @ approx [0-9.]*fps")
_LEADING_NUMBER = re.compile(r"\s*[+-]?(?:[0-9]+\.?[0-9]*|\.[0-9]+)(?:[eE][+-]?[0-9]+)?")
_WINE_ABORT = re.compile(
    r'Assertion failed: .*vkAllocateDescriptorSets|:err:msvcrt:_wassert \(L".*vkAllocateDescriptorSets')
_SWALLOWED = re.compile(r"(?:KiUserCallbackDispatcher|user_callback_handler) ignoring exception")


def _lines(log_text):
    return log_text.split("\n") if log_text else []


def _leading_number(text):
    """What awk makes of TEXT as a number: its leading number, else 0."""
    match = _LEADING_NUMBER.match(text)
    return float(match.group()) if match else 0.0


def frame_rates(log_text: str | None) -> list[float]:
    """Wine's frame rates of the program in the log so far, in order.

    Every 1.5 s or so Wine writes the rate of the frames presented since its
    last line ("trace:fps:wglSwapBuffers @ approx N fps", under WINEDEBUG=fps);
    the first line of each counts none and reads 0. Under wined3d the X11
    driver and wined3d each write one for the same frames, so only the lines
    of the function named first are read.
    """
    rates = []
    first = ""
    for line in _lines(log_text):
        if not _FPS_LINE.search(line):
            continue
        source = line[line.rfind("trace:fps:") + len("trace:fps:"):].split(" ", 1)[0]
        if not first:
            first = source
        rate = line[line.rfind(" @ approx ") + len(" @ approx "):].split("fps", 1)[0]
        if source == first and _leading_number(rate) > 0:
            rates.append(_leading_number(rate))
    return rates


def slowest_frame_ms(rates) -> int | None:
    """The longest mean frame time of RATES in whole ms, rounded up; None for none."""
    rates = list(rates)
    return int(1000 / min(rates) + 0.999) if rates else None


def rate_range(rates) -> str:
    """The slowest and fastest of RATES, for the record ("" for none)."""
    rates = list(rates)
    return f"{min(rates):.1f} to {max(rates):.1f} frames a second" if rates else ""


def frames_counted(rates) -> int:
    """About how many frames Wine counted: each rate covers about 1.5 s."""
    return int(sum(rate * 1.5 for rate in rates))


def _abort_match(log_text):
    return _WINE_ABORT.search(log_text) if log_text else None


def wine_abort_line(log_text: str | None) -> str | None:
    """The line where Wine's Vulkan back end ended the program by its own
    assertion (winevulkan's "vkAllocateDescriptorSets", after some hundreds of
    frames under Wine 10), or None where it did not.

    Wine writes it as the C runtime's "Assertion failed: ..." or, on Debian 13
    and with no such line, as its own ":err:msvcrt:_wassert (L"..." message;
    the first of either is the one.
    """
    match = _abort_match(log_text)
    if match is None:
        return None
    end = log_text.find("\n", match.end())
    line = log_text[log_text.rfind("\n", 0, match.start()) + 1:end if end >= 0 else len(log_text)]
    return line.replace("\r", "")


def log_before_abort(log_text: str | None) -> str:
    """The log up to Wine's abort line, without it; the whole log where there
    is none. What the abort itself sets off is not the program's."""
    match = _abort_match(log_text)
    if match is None:
        return log_text or ""
    return log_text[:log_text.rfind("\n", 0, match.start()) + 1]


def swallowed_exceptions(log_text: str | None) -> tuple[int, str]:
    """How many exceptions on the program's thread Wine swallowed where it
    called the window procedure, and the first such line ("" for none).

    Wine 8 says "KiUserCallbackDispatcher ignoring exception", Wine 10
    "user_callback_handler ignoring exception". The program went on from each
    without the rest of that message's handling, and key presses were lost
    with them: a failure of the run, whoever raised them.
    """
    swallowed = [line for line in _lines(log_text) if _SWALLOWED.search(line)]
    return len(swallowed), swallowed[0].replace("\r", "") if swallowed else ""


class HeldBounds(NamedTuple):
    """What held_key_bounds finds; the four times in whole ms, truncated."""
    low: int
    high: int
    fit_from: int
    fit_to: int
    half_most: float
    twice_least: float
    factor_told: bool
    way_told: bool


def held_key_bounds(shortest_ms, longest_ms, frame_ms, half_turn_ms=None, press_ms=0, release_ms=0) -> HeldBounds:
    """What the program may count for a key held between SHORTEST_MS and
    LONGEST_MS at frames of up to FRAME_MS (f); HALF_TURN_MS for a turn, None
    for a walk; PRESS_MS and RELEASE_MS, where measured, the longest that the
    frame in progress at the press and at the release can have run before it
    (frame_begun_before_ms).

    The program counts from the frame before the first that sees the key
    down to the last that does: it gains the part of the frame in progress
    at the press that ran before it, and loses that part of the one in
    progress at the release. f is a mean over 1.5 s, so each end allows four
    frame times, or what was measured there where that is more; never down
    to zero, where a count the other way would pass. A fit searches from
    half its low end (a quarter of the shortest hold and 1 ms at the least:
    a key that did nothing must not fit) to twice its high end, so that a
    factor of two is found. A program at half the speed counts up to
    half_most, one at twice the speed down to twice_least; factor_told where
    both lie outside the band. A turn's picture repeats every full turn, so
    way_told only where the band ends short of half a turn; always for a
    walk.
    """
    lost = max(KEY_LATE_FRAMES * frame_ms, release_ms or 0)
    gained = max(KEY_LATE_FRAMES * frame_ms, press_ms or 0)
    low = max(shortest_ms - lost, 1)
    high = longest_ms + gained
    fit_from = max(low / 2, shortest_ms / 4, 1)
    half_most = high / 2
    twice_least = 2 * (shortest_ms - lost)
    return HeldBounds(
        low=math.floor(low), high=math.ceil(high), fit_from=int(fit_from), fit_to=math.ceil(2 * high),
        half_most=float(f"{half_most:.1f}"), twice_least=float(f"{twice_least:.1f}"),
        factor_told=half_most < low and twice_least > high,
        way_told=half_turn_ms is None or high < half_turn_ms)


def frame_begun_before_ms(looks, event) -> float | None:
    """The longest that the program's last frame before EVENT (the clock
    readings in s before and after a key's press or release) can have run
    before it, in ms, from LOOKS taken while the picture moved: each
    (before, after, picture) in the order taken, in s, PICTURE anything
    equal for the same picture. That frame began after the one before it
    presented, and a look two pictures back from the last one taken before
    the event was taken before that present. None where the looks show no
    two changes before the event."""
    changes, picture = 0, None
    for before, after, seen in reversed([look for look in looks if look[1] <= event[0]]):
        if picture is not None and seen != picture:
            changes += 1
            if changes == 2:
                return (event[1] - before) * 1000
        picture = seen
    return None


def first_change_after(looks, event, rest) -> int | None:
    """Of LOOKS, each (before, after, picture), the index of the first taken
    from EVENT (clock readings before and after a key's press) on whose
    picture is not REST, the picture before the press; None where none is.
    From rest the frame in progress at the press shows nothing: the motion
    that this look shows was counted from that frame's start, so its count
    bounds how long that frame had run before the press."""
    for number, (before, _, seen) in enumerate(looks):
        if before >= event[0] and seen != rest:
            return number
    return None


def count_within_band(count, sign, low, high, way_told) -> bool:
    """Whether COUNT, the ms the program counted a key (fitted from a picture;
    SIGN -1 for a key that counts backwards), lies within LOW to HIGH.

    Where the way is not told (a turn's band reaches half a turn) a full turn
    more counts too: a fit tells a heading only up to a full turn, and a right
    count past half a turn is fitted as one the other way.
    """
    turned = count * sign
    full_turn = 2 * HALF_TURN_MS
    return low <= turned <= high or (not way_told and low <= turned + full_turn <= high)


def settle_step(same, new_frames, aborted, changes, changing_s, past_deadline, allowed_s) -> str:
    """What one more look decides while a picture is awaited to settle.

    SAME: this shot matched the last pixel for pixel; NEW_FRAMES: the program
    presented frames between them; ABORTED: Wine's own abort has ended it;
    CHANGES: looks that found the picture changed before any abort, the last
    CHANGING_S after the first look; PAST_DEADLINE once ALLOWED_S have passed.
    "changing" and "late" are the program's failures (changed in
    UNSETTLED_LOOKS looks, or half the time on, before any abort);
    "no-frames" and "unsettled" leave the verdict to what ended the program.
    """
    if same:
        if new_frames:
            return "settled"
        return "no-frames" if past_deadline else "again"
    if not aborted and changes >= UNSETTLED_LOOKS:
        return "changing"
    if not past_deadline:
        return "again"
    return "late" if 2 * changing_s >= allowed_s else "unsettled"


def hold_seconds(nominal, longest, frame_ms, spared_frames=0) -> float:
    """How long to hold a key, in s to three decimals.

    Sixteen frame times where that is longer than NOMINAL, so that a hold is
    long against the tolerance of its count even where frames come half as
    fast by the time it is judged; but no longer than LONGEST less
    SPARED_FRAMES frame times (a count runs up to two frames over its hold),
    beyond which the camera goes where the test cannot judge it; and never
    shorter than NOMINAL. FRAME_MS is None while Wine has measured no frames.
    """
    frame_s = (frame_ms or 0) / 1000
    hold = min(16 * frame_s, longest - (spared_frames or 0) * frame_s)
    return float(f"{max(hold, nominal):.3f}")


class FloorVerdict(NamedTuple):
    """The program's frame times against the floor's; the figures are None
    where status is "none", allowed_ms None where no floor's span was given."""
    status: str
    program_median_ms: float | None
    floor_median_ms: float | None
    ratio: float | None
    allowed_ms: int | None


def median(values) -> float:
    return statistics.median(values)


def _is_positive_number(value):
    return (isinstance(value, (int, float)) and not isinstance(value, bool)
            and math.isfinite(value) and value > 0)


def _is_whole_ms(value):
    return value is None or (isinstance(value, int) and not isinstance(value, bool) and value >= 0)


def frame_time_against_floor(program_rates, floor_rates, factor, held_ms=None,
                             floor_slowest_ms=None) -> FloorVerdict:
    """The program's median frame time against FACTOR times the floor's.

    Rates are those of Wine's spans of frames (frames a second, each the mean
    of about 1.5 s). "within" where the program's median is at most FACTOR
    times the floor's, else "beyond"; "none" where a list holds no rates or
    anything but positive numbers, or FACTOR is none. With HELD_MS, the
    slowest span across a hold, and FLOOR_SLOWEST_MS, the floor's slowest span
    (whole ms both), a median within the factor with a hold slower than
    allowed_ms (FACTOR times the latter, rounded down) is "hold-beyond".
    The medians, not the slowest spans: on a busy machine, and beside the
    test's own judge, single spans of a right program came 10 to 40 times the
    floor's median, as slow as a frame loop that sleeps 300 ms; its median
    did not.
    """
    none = FloorVerdict("none", None, None, None, None)
    program_rates, floor_rates = list(program_rates), list(floor_rates)
    if not program_rates or not floor_rates or not _is_positive_number(factor):
        return none
    if not all(_is_positive_number(rate) for rate in program_rates + floor_rates):
        return none
    if not _is_whole_ms(held_ms) or not _is_whole_ms(floor_slowest_ms):
        return none
    if held_ms is not None and floor_slowest_ms is None:
        return none
    program_ms = median([1000 / rate for rate in program_rates])
    floor_ms = median([1000 / rate for rate in floor_rates])
    allowed_ms = None if floor_slowest_ms is None else int(factor * floor_slowest_ms)
    if program_ms > factor * floor_ms:
        status = "beyond"
    elif held_ms is not None and held_ms > allowed_ms:
        status = "hold-beyond"
    else:
        status = "within"
    return FloorVerdict(status, float(f"{program_ms:.2f}"), float(f"{floor_ms:.2f}"),
                        float(f"{program_ms / floor_ms:.2f}"), allowed_ms)


def floor_factor(implementation: str, wine_d3d_config: str) -> float:
    """How many times the floor's median frame time the program's may take
    under IMPLEMENTATION (wined3d or dxvk) and, for wined3d, its configuration.

    The floor's frame is the configuration's present alone, whose cost differs
    from one configuration to the next far more than the program's drawing
    does, and a busy machine slows the two unevenly: so one factor each,
    between the largest ratio measured of the right program and the smallest
    of one whose frame loop sleeps 300 ms (docs/testing.md).
    """
    if implementation == "dxvk":
        return 7
    if "renderer=vulkan" in wine_d3d_config:
        return 10
    if "csmt=0x0" in wine_d3d_config:
        return 16
    return 13


def scaled_region(region, screen_width, screen_height) -> tuple[int, int, int, int]:
    """REGION (width, height, x, y) of a 1280x720 picture, scaled to a screen
    of the same shape, 16:9, where the picture is the same, only larger or
    smaller. The corners are scaled and rounded, so that a region that ends
    at the picture's edge still does."""
    if screen_width * 9 != screen_height * 16:
        raise ValueError(f"regions are scaled to a 16:9 screen, not {screen_width}x{screen_height}")
    factor = screen_width / 1280
    width, height, x, y = region

    def scaled(value):
        return int(value * factor + 0.5)

    return scaled(x + width) - scaled(x), scaled(y + height) - scaled(y), scaled(x), scaled(y)


# A hold's own time beyond the wait asked of it: the key's press and release
# (measured, a few ms), with room to spare.
HOLD_OVERHEAD_MS = 30


def hold_tells(seconds, frame_ms, half_turn_ms=None) -> bool:
    """Whether a hold of SECONDS tells a speed off by a factor of two at
    frames of up to FRAME_MS, and for a turn (HALF_TURN_MS) its way too:
    held_key_bounds for the hold as it will be, HOLD_OVERHEAD_MS longer at
    the most."""
    bounds = held_key_bounds(seconds * 1000, seconds * 1000 + HOLD_OVERHEAD_MS, frame_ms, half_turn_ms)
    return bounds.factor_told and bounds.way_told


FOLLOW_WINDOW_MOST_MS = 900.0


def follow_window_ms(step_ms, frame_ms) -> float:
    """How far from where the right speed leads, STEP_MS (in ms of a held
    turn key) on from the last look's heading, the next look's is sought
    while a turn is followed: a look shows a frame up to one frame old and
    the next the newest, so at the right speed it lies within FRAME_MS of
    there, and a turn twice as fast within STEP_MS + 2 FRAME_MS; but under
    900 ms, short of the quarter turn (1000 ms) at which two walls one unit
    away look alike. Centred there, not on the last heading: a look late by
    a second would find the turn beyond a window around the last one, and
    the heading half a turn back, alike down a corridor, within it."""
    return min(FOLLOW_WINDOW_MOST_MS, abs(step_ms) + 2 * frame_ms)


def time_alone_ms(span, within) -> float:
    """The ms of SPAN (from, to in s) outside WITHIN (from, to in s): the
    time of a turn key held alone while another that cancels it is down
    WITHIN."""
    overlap = max(0.0, min(span[1], within[1]) - max(span[0], within[0]))
    return (span[1] - span[0] - overlap) * 1000


def between_ms(first, second) -> tuple[int, int]:
    """The shortest and longest time in whole ms from one step to another,
    each known to lie between two clock readings (before, after) in s: a key
    held from the one to the other, or a walk's part between two keys."""
    # (A millionth of a ms against the sums' rounding.)
    return int((second[0] - first[1]) * 1000 + 1e-6), int((second[1] - first[0]) * 1000 + 0.999)


class ArcSearch(NamedTuple):
    """What arc_search finds: each part's band, and where the fit starts
    from and searches, each as (before, turn, after) in ms."""
    bands: tuple[HeldBounds, HeldBounds, HeldBounds]
    guess: tuple[float, float, float]
    low: tuple[int, int, int]
    high: tuple[int, int, int]


def arc_search(parts, frame_ms, ends=(0, 0, 0, 0)) -> ArcSearch:
    """For a walk, a turn while walking and a walk, PARTS, each (shortest,
    longest) in ms, at frames of up to FRAME_MS, ENDS what was measured of
    the frames in progress at the four keys that bound them (held_key_bounds'
    PRESS_MS and RELEASE_MS): each part's band; the fit starts from the middle
    of each and searches the walks within their bands (from 0 at the least:
    a part may be gone) and the turn from its fit_from to its fit_to, so that
    a turn at half or twice the speed is found."""
    bands = tuple(held_key_bounds(shortest, longest, frame_ms, press_ms=ends[number], release_ms=ends[number + 1])
                  for number, (shortest, longest) in enumerate(parts))
    guess = tuple((shortest + longest) / 2 for shortest, longest in parts)
    low = (max(0, bands[0].low), bands[1].fit_from, max(0, bands[2].low))
    high = (bands[0].high, bands[1].fit_to, bands[2].high)
    return ArcSearch(bands, guess, low, high)


def arc_restarts(search: ArcSearch) -> list[tuple[float, float, float]]:
    """Where the fit from SEARCH's guess does not match, the guesses it is
    sought again from: the walk before the turn at each edge and quarter of
    its range, the others as guessed: a step aside trades against a little
    turn, so the simplex may settle far out in the walk before the turn
    where a path within every band matches."""
    low, high = search.low[0], search.high[0]
    quarter = (high - low) / 4
    return [(before, search.guess[1], search.guess[2]) for before in (low, low + quarter, high - quarter, high)]


# The slowest frames, in ms, at which the picture after a walk with a turn
# of a second tells its path, and the longest that the frame in progress at
# A's press or release may have run before it (arc_tells).
ARC_FRAMES_MOST_MS = 400
ARC_END_FRAME_MOST_MS = 300


def arc_tells(frame_ms, a_ends=(None, None)) -> bool:
    """Whether the picture after a walk with a turn of a second, at frames of
    up to FRAME_MS, tells the path walked: the program turns and then walks
    in each frame, so at frames of a good part of the turn its path is a few
    straight steps, which may fit no arc within the judge's limits. Paths of
    random frames fitted none one time in eight at 500 ms and four times in
    eight at 800 ms, and every one of 18 at 200 to 400 ms. A_ENDS: how long
    the frames in progress at A's press and release ran before them, as
    measured (None: unmeasured, taken as FRAME_MS). The one at A's press
    turns by the whole frame and walks it along the new heading, the one at
    its release walks it straight: one such step fitted an arc at 300 ms, on
    a path of fast frames, and not always at 400. (At bands of fast frames
    the best arc for such a step lies a few ms beyond the step's own trade:
    what is measured of the frame in progress runs a look's interval past it
    at the least, which covers that.)"""
    return frame_ms <= ARC_FRAMES_MOST_MS and all(
        (frame_ms if end is None else end) <= ARC_END_FRAME_MOST_MS for end in a_ends)


def cancelled_bounds(a_held, d_held, frame_ms, ends=(0, 0, 0, 0)) -> HeldBounds:
    """The band of a turn key held A_HELD (shortest, longest) ms with the
    other turn key held D_HELD within it, at frames of up to FRAME_MS, ENDS
    what was measured of the frames in progress at A's press, D's press, D's
    release and A's release: A's time alone less D's. A's time alone gains
    at A's press and at D's release, and loses at D's press and at A's
    release, each up to four frames or what was measured there."""
    def at(end):
        return max(KEY_LATE_FRAMES * frame_ms, end or 0)

    return held_key_bounds(a_held[0] - d_held[1], a_held[1] - d_held[0], 0,
                           press_ms=at(ends[0]) + at(ends[2]), release_ms=at(ends[1]) + at(ends[3]))


class Headings(NamedTuple):
    """What looks taken over a while show of a turn: the spread of their
    headings (greatest less least) and their change (last less first), in
    ms of a held turn key; how many looks, and the seconds from the first to
    the last."""
    spread_ms: float
    change_ms: float
    looks: int
    seconds: float


def headings_between(followed, from_s, to_s) -> Headings | None:
    """Of FOLLOWED, (the clock reading in s when a look was taken, the
    heading it was fitted to in ms of a held turn key) in order, what the
    looks taken from FROM_S to TO_S show; None where fewer than two were
    taken then."""
    looks = [(taken, heading) for taken, heading in followed if from_s <= taken <= to_s]
    if len(looks) < 2:
        return None
    headings = [heading for _, heading in looks]
    return Headings(max(headings) - min(headings), headings[-1] - headings[0], len(looks), looks[-1][0] - looks[0][0])


def longest_still_s(looks) -> float:
    """Of LOOKS, each (its clock reading in s, whether it is the same
    picture as the look before it), in order: the longest time over which
    looks in a row were the same, from the first of them to the last. A
    program that draws frames of up to f keeps one picture for less than f."""
    longest, since = 0.0, None
    for taken, same in looks:
        if same and since is not None:
            longest = max(longest, taken - since)
        else:
            since = taken
    return longest


# How many frames late a key may be seen: a frame time in Wine's spans is a
# mean over some 1.5 s, so a held key's band allows four of them each way.
KEY_LATE_FRAMES = 4


def still_limit_ms(allowed_ms, frame_ms) -> int:
    """How long one picture may stay while the program walks: as long as
    the floor allows a frame (ALLOWED_MS), and no less than KEY_LATE_FRAMES
    of the slowest span across the play (FRAME_MS), as a span's frame time
    is a mean and one frame of it may take several."""
    return max(allowed_ms, KEY_LATE_FRAMES * frame_ms)


class StopPlan(NamedTuple):
    """When to stop the program (SIGSTOP) and for how long, in s from a turn
    key's press, and when to let the key go."""
    at_s: float
    length_s: float
    hold_s: float


def stop_in_turn(frame_ms) -> StopPlan:
    """A stop of the program within a held turn key, at frames of up to
    FRAME_MS: a frame into the turn (half a second at the least); longer
    than a frame capped at one second by the band of a hold at such frames
    (KEY_LATE_FRAMES at each end) and 0.3 s, two seconds at the least, so
    that such a cap is told (cap_untold); and so long that the turn a capped
    frame loses is a whole number of seconds and a half, a second and a half
    or two and a half off every whole turn: the heading repeats every full
    turn, and along a corridor every quarter turn. The key is let go twice
    KEY_LATE_FRAMES frames (a second at the least) after the stop, so that
    the turn is seen again after the first frames that follow it."""
    frame_s = frame_ms / 1000
    at = max(0.5, frame_s)
    least = max(2.0, 1.3 + 2 * KEY_LATE_FRAMES * frame_s)
    turns = 0
    while True:
        for loss in (1.5, 2.5):
            if 1 + 4 * turns + loss >= least:
                length = 1 + 4 * turns + loss
                return StopPlan(at, length, at + length + max(1.0, 2 * KEY_LATE_FRAMES * frame_s))
        turns += 1


def cap_untold(stop_s, low_ms, high_ms) -> str | None:
    """Why a stop of STOP_S within a turn held to the band LOW_MS to HIGH_MS
    cannot tell a frame capped at one second, None where it can: the turn
    such a cap loses, taken to the nearest whole turn (where the heading
    repeats), must put the count a quarter second beyond the band, and lie a
    quarter second off every whole number of quarter turns."""
    loss_s = stop_s - 1
    off_turns_s = abs(loss_s - 4 * round(loss_s / 4))
    if off_turns_s * 1000 - (high_ms - low_ms) < 250:
        return (f"a frame capped at a second would lose {loss_s:.2f} s of the stop of {stop_s:.2f} s, "
                f"{off_turns_s:.2f} s off a whole number of turns, not a quarter second beyond the band of "
                f"{high_ms - low_ms} ms")
    if abs(loss_s - round(loss_s)) < 0.25:
        return (f"a frame capped at a second would lose {loss_s:.2f} s of the stop of {stop_s:.2f} s, within a "
                "quarter second of a whole number of quarter turns")
    return None


STILL_MS = 4.0


def stood_still(spread_ms) -> bool:
    """Whether looks whose headings spread over SPREAD_MS show a view that
    stood still: within STILL_MS, the fits' own scatter on a 320-wide look
    (a frame's turn is some ten times more at the fastest frames here)."""
    return spread_ms <= STILL_MS


def turned_on(change_ms, seen_s, frame_ms) -> bool:
    """Whether looks over SEEN_S (first to last) show a turn left at its
    speed: a change of at least half that time less two frames (each look
    shows a frame up to one frame old), and beyond the fits' scatter."""
    return change_ms > STILL_MS and change_ms >= (seen_s * 1000 - 2 * frame_ms) / 2
