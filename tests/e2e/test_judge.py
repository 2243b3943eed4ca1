"""The host's judge of whole screenshots (judge.py over libframejudge.so) on
pictures whose answer is known:
  - a black picture does not match, and the judge returns the reference frame;
  - a frame whose state is off by a hair (a 500th of a pixel), where a wall's
    corner down the screen passes that close to the pixel centres and so falls
    the other way, matches: rasterisers snap to 1/256 pixel, so either way is
    right;
  - the frame moved by one pixel, across or down, does not, and is beyond both
    limits: the mean difference and the share of pixels off;
  - a picture of the program's in which a hidden wall's side shows through the
    seam where it meets the next wall's front matches, but not with that
    seam's pixels some other colour, nor with a dark line where no surfaces
    meet;
  - the frame of a known turn or walk is fitted back to its time, and a turn
    the other way to a negative one;
  - a turn held in the corridor, where the view each way looks alike, is
    followed through looks to its time, a look a second late among them,
    and one at twice the speed or the other way to that time; one beyond
    twice the speed fails;
  - a walk round the corner whose fit from the bands' middle settles off
    22 % is found within its bands from a restart; and,
    against a scripted judge, a restart that matches is kept before a fit
    of lesser mean that does not;
  - a right program's path round the corner, frame by frame, fits an arc at
    frames that tell it, and beyond them may fit none.
E2E_JUDGE_LIBRARY names the library and E2E_BITMAPS the folder of its bitmaps,
both set by the build.
"""
import math
import os
import re

from pathlib import Path
from typing import NamedTuple

import numpy
import pytest
from PIL import Image

import judging
import keys
import verdicts
from judge import Judge

WIDTH, HEIGHT = 320, 180
# After a 2543 ms walk and a 1947 ms turn from the start: at 320x180 the
# corner at column 185 lies within a 500th of a pixel of the centres there.
STATE = (1.487544, 7.086, -10.0)
NEAR_STATE = (1.487534, 7.086, -10.0)
START = (-1.5707963705062866, 2.0, -10.0)

# A quarter turn and one cell (2 units) per second of a held key.
TURN_PER_MS = math.pi / 2000
WALK_PER_MS = 0.002

_DESCRIPTION = re.compile(r"size=(\d+)x(\d+) mean=([0-9.]+) off=([0-9.]+)% \(limits ([0-9.]+) and ([0-9.]+)%, "
                          r"off meaning above (\d+) levels\) (matches|DOES NOT MATCH)$")


def _environment(name):
    value = os.environ.get(name)
    if not value:
        pytest.fail("%s is not set: the build sets it (E2E_JUDGE_LIBRARY to cmake/HostJudge.cmake's "
                    "HOST_JUDGE_LIBRARY, E2E_BITMAPS to the program's resources folder)" % name, pytrace=False)
    return value


@pytest.fixture(scope="module")
def judge():
    with Judge(_environment("E2E_JUDGE_LIBRARY"), _environment("E2E_BITMAPS")) as judge:
        yield judge


def _black(size=(WIDTH, HEIGHT)):
    return numpy.zeros((size[1], size[0], 3), numpy.uint8)


def _frame(judge, state, size=(WIDTH, HEIGHT)):
    """The reference frame of the state at SIZE."""
    return judge.render(size[0], size[1], state)


def _after(kind, start, ms):
    yaw, x, z = start
    if kind == "turn":
        return (yaw + TURN_PER_MS * ms, x, z)
    distance = WALK_PER_MS * ms
    return (yaw, x - math.sin(yaw) * distance, z + math.cos(yaw) * distance)


@pytest.fixture(scope="module")
def frame(judge):
    return _frame(judge, STATE)


def test_a_black_picture_does_not_match(judge):
    judgement = judge.compare(_black(), STATE)
    assert not judgement.matches, judgement.describe()
    assert judgement.reference.any(), "the judge returned an empty reference frame"
    assert numpy.array_equal(judgement.reference, judge.render(WIDTH, HEIGHT, STATE)), \
        "the reference frame a comparison returns is not the one rendered alone"


def test_the_frame_matches_the_state_a_hair_away(judge, frame):
    judgement = judge.compare(frame, NEAR_STATE)
    assert judgement.matches, judgement.describe()


@pytest.mark.parametrize("shift, axis", [(1, 1), (1, 0)], ids=["across", "down"])
def test_the_frame_moved_by_a_pixel_is_beyond_both_limits(judge, frame, shift, axis):
    judgement = judge.compare(numpy.roll(frame, shift, axis=axis), STATE)
    assert not judgement.matches, judgement.describe()
    assert judgement.mean > judge.limits.mean, judgement.describe()
    assert judgement.off_share > judge.limits.off_share, judgement.describe()


@pytest.mark.parametrize("picture, state", [("frame", NEAR_STATE), ("black", STATE), ("moved", STATE)],
                         ids=["frame", "black", "moved"])
def test_the_description_gives_the_judgement(judge, frame, picture, state):
    pictures = {"frame": frame, "black": _black(), "moved": numpy.roll(frame, 1, axis=1)}
    judgement = judge.compare(pictures[picture], state)
    match = _DESCRIPTION.fullmatch(judgement.describe())
    assert match, judgement.describe()
    width, height, mean, off, mean_limit, off_limit, levels, verdict = match.groups()
    assert (int(width), int(height)) == (WIDTH, HEIGHT)
    assert float(mean) == pytest.approx(judgement.mean, abs=0.0005)
    assert float(off) == pytest.approx(judgement.off_share * 100, abs=0.00005)
    assert (float(mean_limit), float(off_limit) / 100, int(levels)) == pytest.approx(judge.limits)
    assert verdict == ("matches" if judgement.matches else "DOES NOT MATCH")


# The program's own picture (Wine's Direct3D, 320x180) where a wall's side face,
# hidden behind the next wall's front, shows down column 164 through the seam
# where they meet: there the two depths are equal to the rasteriser's rounding.
SEAM_PICTURE = Path(__file__).resolve().parent.parent / "fixtures" / "HiddenSideAlongASeam.png"
SEAM_STATE = (6.811018, 12.598995, -3.927470)
SEAM_ROWS = slice(48, 116)


def _seam_darkened_by_half(picture):
    picture[SEAM_ROWS, 164] //= 2


def _dark_line_where_no_surfaces_meet(picture):
    picture[30:150, 100] = picture[30:150, 100] // 10 * 8


def _seam_moved_a_column_on(picture):
    picture[SEAM_ROWS, 165] = picture[SEAM_ROWS, 164]
    picture[SEAM_ROWS, 164] = picture[SEAM_ROWS, 163]


def _off(picture, other):
    """Where PICTURE is more than 8 levels off OTHER in a channel."""
    return (numpy.abs(picture.astype(int) - other.astype(int)) > 8).any(axis=2)


# Each changed pixel more than 8 levels off both what the program drew (the
# hidden side, at the seam) and the reference frame (the front) must be counted
# off: none is forgiven as a tie.
@pytest.mark.parametrize("change, matches", [(None, True), (_seam_darkened_by_half, False),
                                             (_dark_line_where_no_surfaces_meet, False),
                                             (_seam_moved_a_column_on, False)],
                         ids=["as drawn", "seam darkened by half", "dark line where no surfaces meet",
                              "seam moved a column on"])
def test_a_hidden_side_through_a_seam_is_a_tie(judge, change, matches):
    drawn = numpy.array(Image.open(SEAM_PICTURE).convert("RGB"))
    picture = drawn.copy()
    if change:
        change(picture)
    judgement = judge.compare(picture, SEAM_STATE)
    assert judgement.matches == matches, judgement.describe()
    made_off = int((_off(picture, drawn) & _off(picture, judgement.reference)).sum())
    assert round(judgement.off_share * WIDTH * HEIGHT) == made_off, judgement.describe()


# A larger picture is searched on grids of as many pixels as this size's.
LARGE = (1280, 720)

# kind, the time of the motion, the range searched, either way, picture size
FITS = [
    ("turn", 733.3, 1, 1800, False, (WIDTH, HEIGHT)),
    ("walk", 1234.7, 1, 2500, False, (WIDTH, HEIGHT)),
    ("turn", -611.1, 1, 1800, True, (WIDTH, HEIGHT)),
    ("walk", 2345.6, 1, 3000, False, LARGE),
]


@pytest.mark.parametrize("kind, ms, from_ms, to_ms, either_way, size", FITS)
def test_a_known_motion_is_fitted_to_its_time(judge, kind, ms, from_ms, to_ms, either_way, size):
    picture = _frame(judge, _after(kind, START, ms), size)
    fitted, state = judge.fit(picture, kind, START, from_ms, to_ms, either_way)
    assert fitted == pytest.approx(ms, abs=0.1)
    assert state == pytest.approx(_after(kind, START, fitted), abs=1e-9)
    assert judge.compare(picture, state).matches


def _after_arc(start, before_ms, turn_ms, after_ms, steps=20000):
    """The state after a walk, a walk while turning, and a walk, summed in
    small steps as the program sums frames."""
    state = _after("walk", start, before_ms)
    step = turn_ms / steps
    for _ in range(steps):
        state = _after("walk", _after("turn", state, step), abs(step))
    return _after("walk", state, after_ms)


# Round the corner of row 5 into column 6, left, and of row 1 into column 6,
# right; each from a guess some frames out; the left one on a larger picture too.
ARCS = [((-math.pi / 2, 8.7, -10.0), (1000.0, 1000.0, 1500.0), (1080.0, 930.0, 1400.0), (WIDTH, HEIGHT)),
        ((-math.pi / 2, 8.0, -2.0), (1000.0, -1000.0, 1000.0), (920.0, -1060.0, 1080.0), (WIDTH, HEIGHT)),
        ((-math.pi / 2, 8.7, -10.0), (1000.0, 1000.0, 1500.0), (1080.0, 930.0, 1400.0), LARGE)]


@pytest.mark.parametrize("start, arc, guess, size", ARCS, ids=["left", "right", "left, larger"])
def test_a_known_arc_is_fitted_to_its_times(judge, start, arc, guess, size):
    state = _after_arc(start, *arc)
    picture = _frame(judge, state, size)
    low = tuple(min(ms, 0) - 300 for ms in arc)
    high = tuple(max(ms, 0) + 300 for ms in arc)
    fitted, fitted_state = judge.fit_arc(picture, start, guess, low, high)
    assert fitted == pytest.approx(arc, abs=2), fitted
    assert fitted_state == pytest.approx(state, abs=0.005)
    assert judge.compare(picture, fitted_state).matches


# Where the walk of four seconds from the start ends, in the corridor: the
# view each way down it looks alike, half a turn apart.
CORRIDOR = (-1.5707963705062866, 10.03, -10.0)


# Looks every 0.125 s; in one row one is taken 1.125 s after the last: that
# look's turn lies beyond 900 ms of the last heading, and the heading half a
# turn back within it.
EVERY_EIGHTH = [0.125 * number for number in range(4)]
LATE = [0.0, 0.125, 1.25, 1.375]


@pytest.mark.parametrize("speed, taken", [
    pytest.param(1, LATE, id="the right speed, a look a second late"),
    pytest.param(2, EVERY_EIGHTH[:3], id="twice the speed, for the count to tell"),
    pytest.param(-1, EVERY_EIGHTH[:3], id="the other way, for the count to tell"),
])
def test_a_turn_is_followed_to_its_time(judge, speed, taken):
    # At frames of up to 320 ms, as the floor allows on an idle machine.
    looks = [(at, _frame(judge, _after("turn", CORRIDOR, speed * at * 1000))) for at in taken]
    found = keys.follow_looks(judge, looks, CORRIDOR, 320, lambda previous, at: (at - previous) * 1000)
    assert found.failure is None and not found.untold and not found.notes
    assert [heading for _, heading in found.headings] == pytest.approx([speed * at * 1000 for at in taken], abs=3)


def test_a_turn_beyond_twice_the_speed_fails(judge):
    # Six times the speed at frames of up to 120 ms: each look's turn lies
    # beyond twice the speed and a frame's lag each way. (The best fit short
    # of it may lie a little inside the window's edge, and the look after
    # then fails.)
    looks = [(at, _frame(judge, _after("turn", CORRIDOR, 6 * at * 1000))) for at in EVERY_EIGHTH]
    found = keys.follow_looks(judge, looks, CORRIDOR, 120, lambda previous, at: (at - previous) * 1000)
    assert found.failure and "at the edge" in found.failure


CORNER_PICTURE = Path(__file__).resolve().parent.parent / "fixtures" / "WalkRoundTheCorner.png"


def test_a_walk_round_the_corner_is_found_from_the_restarts(judge):
    # From the bands' middle the fit settles off 22 %; a restart finds the
    # path within every band, as the harness seeks it.
    picture = numpy.asarray(Image.open(CORNER_PICTURE).convert("RGB"))
    start = (-1.621051, -7.939360, -9.097599)
    search = verdicts.arc_search([(9344, 9346), (1018, 1021), (2481, 2484)], 84)
    found, _, judgement = judging.fit_arc_sought(judge, picture, start, search)
    assert judgement.matches
    assert found == pytest.approx((9161.2, 1119.0, 2547.2), abs=2)
    for (low, high), ms in zip([(band.low, band.high) for band in search.bands], found):
        assert low <= ms <= high


def _frame_ends(held, frame_ms, first_ms, long_frame=None):
    """When the frames end, in ms from W's press, while W is held HELD (the
    walk before the turn, the turn, the walk after it): every FRAME_MS, the
    first FIRST_MS on; LONG_FRAME, where given, (key, ms): one frame of MS
    that ends a millisecond after A's "press" or "release"."""
    a_down, a_up, w_up = held[0], held[0] + held[1], sum(held)
    ends = list(numpy.arange(first_ms, w_up + 1, frame_ms, dtype=float))
    if long_frame:
        long_end = {"press": a_down, "release": a_up}[long_frame[0]] + 1
        begun = long_end - long_frame[1]
        ends = [end for end in ends if end < begun] + [begun] + list(numpy.arange(long_end, w_up + 1, frame_ms))
    return ends


def _walked_in_frames(start, held, ends, frame_ms):
    """Where the program leaves the eye from START with W held HELD and A
    held within it, its frames ending at ENDS, the first begun FRAME_MS
    before its end: each frame turns by the whole frame while A is down at
    its end, and then walks along the new heading."""
    yaw, x, z = start
    a_down, a_up = held[0], held[0] + held[1]
    last = ends[0] - frame_ms
    for end in ends:
        length_ms, last = end - last, end
        if a_down <= end < a_up:
            yaw += math.pi / 2000 * length_ms
        x -= math.sin(yaw) * 0.002 * length_ms
        z += math.cos(yaw) * 0.002 * length_ms
    return yaw, x, z


# Two walks round the corner: the judge's own table's at 320x180, and one
# from outside the maze round the corner of row 5, as e2e_keys walks it, at
# 1280x720.
CORNER = (-1.119971, -5.989148, -17.522098), (9286, 1000, 2505)
CORNER_OF_A_RUN = (-1.396444, -4.242568, -11.824214), (7594, 1022, 2500)


@pytest.mark.parametrize("corner, size, frame_ms, first_ms, long_frame, spans_ms, matches", [
    (CORNER, (WIDTH, HEIGHT), 400, 200, None, 400, True),
    (CORNER, (WIDTH, HEIGHT), 950, 475, None, 950, False),  # (at 800 ms this path fits one)
    # The frame in progress at A's press turns by its whole time and walks it
    # along the new heading, taking it from the walk before the turn; the one
    # at A's release walks straight what A was down for, giving the turn's
    # time to the walk after it. Each is sought along that trade.
    (CORNER_OF_A_RUN, (1280, 720), 54, 54, ("press", 300), 241, True),
    (CORNER_OF_A_RUN, (1280, 720), 54, 54, ("release", 300), 241, True),
    # A longer step cuts the corner, and may fit none.
    (CORNER_OF_A_RUN, (1280, 720), 54, 54, ("press", 582), 241, False),
])
def test_a_walk_round_the_corner_is_an_arc_only_at_frames_that_tell_it(judge, corner, size, frame_ms, first_ms,
                                                                       long_frame, spans_ms, matches):
    # The picture of a right program's path is told by an arc at frames the
    # verdict tells; beyond them a right path may fit none, and must be untold.
    # Its bands are those of a play whose slowest span's frames were SPANS_MS.
    start, held = corner
    picture = _frame(judge, _walked_in_frames(start, held, _frame_ends(held, frame_ms, first_ms, long_frame), frame_ms),
                     size)
    measured = tuple(long_frame[1] if long_frame and long_frame[0] == key else 0 for key in ("press", "release"))
    search = verdicts.arc_search([(ms, ms + 2) for ms in held], spans_ms, (0, *measured, 0))
    _, _, judgement = judging.fit_arc_sought(judge, picture, start, search)
    assert judgement.matches is matches
    assert judgement.matches or not verdicts.arc_tells(spans_ms, tuple(end or spans_ms for end in measured))


class _ScriptedJudge:
    """A judge whose arc fits, by the guess they start from, give the
    (matches, mean) scripted for them."""

    class Judgement(NamedTuple):
        matches: bool
        mean: float

    def __init__(self, outcomes):
        self.outcomes = outcomes
        self.guesses = []

    def fit_arc(self, pixels, start, guess, low, high):
        self.guesses.append(guess)
        return guess, guess

    def compare(self, pixels, state):
        return self.Judgement(*self.outcomes[state])


@pytest.mark.parametrize("outcomes, kept, fits", [
    pytest.param([(True, 0.5)], 0, 1, id="the first fit matches: no restart"),
    pytest.param([(False, 0.01), (True, 0.05)], 1, 2,
                 id="a match with a greater mean than a fit off along a few edges, and no more restarts"),
    pytest.param([(False, 0.3), (False, 0.4), (False, 0.5), (False, 0.2), (False, 0.6)], 3, 5,
                 id="none matches: the least mean"),
])
def test_the_arc_fit_keeps_a_match_first(outcomes, kept, fits):
    search = verdicts.arc_search([(9344, 9346), (1018, 1021), (2481, 2484)], 84)
    guesses = [search.guess] + verdicts.arc_restarts(search)
    judge = _ScriptedJudge(dict(zip(guesses, outcomes)))
    fitted, state, judgement = judging.fit_arc_sought(judge, None, None, search)
    assert (fitted, state) == (guesses[kept], guesses[kept])
    assert judgement == outcomes[kept]
    assert judge.guesses == guesses[:fits]


@pytest.mark.parametrize("call, error", [
    (lambda judge: judge.compare(numpy.zeros((HEIGHT, WIDTH, 4), numpy.uint8), STATE), ValueError),
    (lambda judge: judge.compare(numpy.zeros((HEIGHT, WIDTH, 3), numpy.float32), STATE), ValueError),
    (lambda judge: judge.fit(_black(), "jump", START, 1, 100), ValueError),
    (lambda judge: judge.fit(_black(), "walk", START, 100, 1), ValueError),
    (lambda judge: judge.fit(_black(), "walk", START, 1, math.inf), ValueError),
    (lambda judge: judge.fit_arc(_black(), START, (0, 0, 0), (0, 10, 0), (10, 0, 10)), ValueError),
], ids=["four channels", "floats", "unknown motion", "times reversed", "endless walk", "arc reversed"])
def test_a_call_it_cannot_judge_is_refused(judge, call, error):
    with pytest.raises(error):
        call(judge)


def test_a_folder_without_the_bitmaps_is_refused(tmp_path):
    with pytest.raises(FileNotFoundError):
        Judge(_environment("E2E_JUDGE_LIBRARY"), str(tmp_path))
