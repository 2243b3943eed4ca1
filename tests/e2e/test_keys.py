"""The keys, their speeds and ways, judged on whole screenshots in the
configuration that draws fastest, where a held key's count is told best.

One program walks the whole way: each step is a module fixture that
continues from the state the step before it left, and each behaviour is a
test that asserts on what its step found. Every held key's count is found by
fitting the whole settled picture to the reference frame, and held to the
band of the hold as it was measured, at the frames measured across it and
in progress at its ends, once those have passed the floor's check. Each hold
is planned for twice the program's slowest frames so far, within the floor's
allowance (floor.planned_frame_ms), so that a speed off by a factor of two is
told where the frames stay so; a turn is followed while held, so that a hold
longer than half a turn still tells its way.
"""
import math
from typing import NamedTuple

import pytest

import keys
import verdicts
from floor import measure_floor, planned_frame_ms
from judging import START_STATE, judge_frame, region_means
from verdicts import KEY_LATE_FRAMES, hold_seconds, scaled_region

# A quarter turn and one cell (2 units) per second of a held key.
TURN_PER_MS = math.pi / 2000
WALK_PER_MS = 0.002


def walk_to_x(state, x):
    """The seconds of W from STATE to X, along its heading."""
    yaw, from_x, _ = state
    return (x - from_x) / (-math.sin(yaw) * WALK_PER_MS * 1000)


def regions(run, *region):
    return scaled_region(region, run.screen.width, run.screen.height)


class Started(NamedTuple):
    program: object
    minimised: dict
    restore_status: int
    restored: dict


# The steps, each continuing from the one before

@pytest.fixture(scope="module")
def started(module_run, settings):
    """The floor measured, then the program started minimised, as by a
    shortcut set to "Minimised" (Wine's start takes the program's Windows
    path: the Unix root is drive Z), and restored."""
    module_run.floor = measure_floor(module_run)
    windows_path = "Z:" + str(settings.program).replace("/", "\\")
    program = module_run.start("program",
                               command=[module_run.program_loader(), "start", "/min", "/wait", windows_path])
    minimised = module_run.window(program)
    restored, status = module_run.probe(program, "restore")
    return Started(program, minimised, status, module_run.window(program, "the restored window"))


@pytest.fixture(scope="module")
def program(started):
    return started.program


@pytest.fixture(scope="module")
def start_view(module_run, program):
    return judge_frame(module_run, program, "start")


@pytest.fixture(scope="module")
def keys_together(module_run, program, start_view):
    """W and S together from the start, for sixteen of the frames planned
    for and a second at the least."""
    seconds = hold_seconds(1.0, 4, planned_frame_ms(module_run, program))
    return keys.walk_keys_together(module_run, program, "w-and-s", START_STATE, seconds)


@pytest.fixture(scope="module")
def walked(module_run, program, keys_together):
    """W along row 5, whose heading is the start's exactly (the last step
    only walked), for sixteen of the frames planned for, but 4 s at the
    most: 8 units, which even with a frame of a second
    counted on top keeps the eye in the open corridor, short of the far wall
    11 units away. That tells a factor of two up to frames of 330 ms;
    beyond, S tells it."""
    seconds = hold_seconds(0.6, 4, planned_frame_ms(module_run, program))
    return keys.held_walk(module_run, program, "walked", "w", seconds, keys_together.judged.state, 1,
                          "W walked forward")


@pytest.fixture(scope="module")
def turned(module_run, program, walked):
    """A from there, not from the start cell: walls one unit away on three
    sides look alike a quarter turn apart."""
    return keys.followed_turn(module_run, program, "turned", "a", walked.judged.state, 1, "A turned left")


@pytest.fixture(scope="module")
def turned_back(module_run, program, turned):
    """D held as long as A was, so that it turns the eye back to the start's
    heading, a few frames' turn at the most."""
    return keys.followed_turn(module_run, program, "turned-back", "d", turned.judged.state, -1,
                              "D turned back to the right", seconds=turned.seconds)


@pytest.fixture(scope="module")
def outside(module_run, program, walked, turned_back):
    """S back past the start, through the wall of column 0 and out of the
    maze, some 3.4 units beyond the wall's outer face and up to 7 (short of
    where the far plane cuts the long faces of row 6): the walk's factor of
    two is told up to frames of some 700 ms."""
    walked_s = walked.count.counted / 1000
    seconds = hold_seconds(walked_s + 3.2, walked_s + 5, planned_frame_ms(module_run, program))
    return keys.held_walk(module_run, program, "outside", "s", seconds, turned_back.judged.state, -1,
                          "S walked back")


@pytest.fixture(scope="module")
def round_the_corner(module_run, program, outside):
    """Back in with W held all along, A pressed and let go while W stays down, round the
    corner of row 5 into column 6 (a quarter turn while walking sweeps a
    quarter circle of radius 4/pi), and on up the column towards the end
    wall of row 0, 4.9 s of walk away: long enough after A for a picture
    held for the longest a frame may take to show, short of that wall."""
    allowed_s = planned_frame_ms(module_run, program) / 1000
    radius = WALK_PER_MS / TURN_PER_MS
    before_s = walk_to_x(outside.judged.state, 12 - radius)
    # The looks from A's release must span more than the longest a frame may
    # take: four of the frames planned for, twice over, as the frames may come
    # slower than planned, and a quarter second.
    needed_s = 2 * KEY_LATE_FRAMES * allowed_s + 0.25
    after_s = max(2.5, min(needed_s, 4.4 - KEY_LATE_FRAMES * allowed_s))
    return keys.walk_with_a_turn(module_run, program, "round-the-corner", outside.judged.state, before_s, 1.0, after_s)


@pytest.fixture(scope="module")
def stopped(module_run, program, together):
    """A held with the program stopped within it, long enough at the frames
    planned for to tell a frame capped at a second."""
    return keys.stopped_turn(module_run, program, "stopped", together.judged.state,
                             "A held while the program was stopped")


def from_the_corner(round_the_corner):
    """The state the walk round the corner left, for the steps after it:
    where its picture matched no arc, those steps cannot start; a skip where
    the frames were too slow for an arc to tell the path, else a failure."""
    arc = round_the_corner
    if arc.judged.matches:
        return arc.judged.state
    if arc.path_untold:
        pytest.skip(f"the steps after the corner start from its state: {arc.path_untold}")
    pytest.fail(f"the steps after the corner start from its state, and its picture matched no arc: {arc.describe(1)}")


@pytest.fixture(scope="module")
def together(module_run, program, round_the_corner):
    """A held, D pressed and let go within it; each part held for some of
    the frames planned for, but half a second at the least."""
    frame_s = planned_frame_ms(module_run, program) / 1000
    return keys.turns_together(module_run, program, "turns-together", from_the_corner(round_the_corner),
                               max(0.5, 6 * frame_s), max(0.75, 4 * frame_s + 0.4), max(0.5, 6 * frame_s))


# The behaviours

def test_a_minimised_start_opens_minimised_and_restores_to_the_whole_screen(started, module_run):
    assert started.minimised["iconic"] == "1", "not minimised at the start"
    assert started.restore_status == 0 and started.restored["iconic"] == "0", \
        f"the window could not be restored: {started.restored}"
    assert started.restored["client"] == f"{module_run.screen.width},{module_run.screen.height}", \
        "the client area does not fill the screen"


def test_the_start_view(start_view, module_run):
    """The reference frame of the start; ahead, the wall cube of column 7
    stands 11 units away, where the light has nearly died; near the eye the
    ceiling and the floor boards are well lit, and the plaster wall of row 6
    runs along the right."""
    assert start_view.matches, start_view.describe()
    pixels = start_view.picture.pixels
    r, g, b = region_means(pixels, regions(module_run, 120, 100, 580, 310))
    assert r + g + b < 0.4, f"the far wall ahead is not dark: {r, g, b}"
    r, g, b = region_means(pixels, regions(module_run, 600, 60, 340, 0))
    assert r + g + b > 0.5, f"the ceiling overhead is not lit: {r, g, b}"
    r, g, b = region_means(pixels, regions(module_run, 200, 50, 540, 670))
    assert r > b + 0.05 and r > 0.15, f"the floor underfoot is not lit brown wood: {r, g, b}"
    r, g, b = region_means(pixels, regions(module_run, 80, 120, 1200, 300))
    assert b > r + 0.03 and b > 0.3, f"the wall on the right is not blue-grey plaster: {r, g, b}"


def test_w_and_s_held_together_leave_the_camera_still(keys_together, untold):
    if not keys_together.told:
        untold.add(f"W and S held together: a program that took one key alone would count within the band: "
                   f"{keys_together.describe()}: the machine is too slow to tell")
    assert keys_together.within, keys_together.describe()


def test_w_walks_forward(walked, untold):
    untold.add(*walked.count.untold())
    assert walked.count.within, walked.count.describe()


@pytest.mark.parametrize("step", ["turned", "turned_back"])
def test_a_and_d_turn_their_ways_at_a_quarter_turn_a_second(step, request, untold):
    """A turns left and D back to the right; each followed while held."""
    turn = request.getfixturevalue(step)
    assert turn.followed.failure is None, f"{turn.count.what} (followed while held): {turn.followed.failure}"
    untold.add(*turn.followed.untold, *turn.count.untold())
    assert turn.count.within, turn.count.describe()


def test_s_walks_back_through_the_wall_and_out_of_the_maze(outside, untold):
    untold.add(*outside.count.untold())
    assert outside.count.within, outside.count.describe()


def test_outside_the_maze_there_is_no_floor_or_ceiling(outside, module_run):
    """From 2.6 to 8 units beyond the outer face (at x = -1), facing it, the
    face is lit ahead, and above and below it there is nothing. (Where
    frames are slow, D may end a frame's turn short of A, and the face is
    then seen aslant: the strips above and below are then held to the
    reference frame's.)"""
    yaw, x, _ = outside.judged.state
    pixels, reference = outside.judged.picture.pixels, outside.judged.judgement.reference
    above, below = regions(module_run, 1280, 40, 0, 0), regions(module_run, 1280, 30, 0, 690)
    if -9 <= x <= -3.6 and abs(yaw - START_STATE[0]) < 0.05:
        r, g, b = region_means(pixels, regions(module_run, 120, 100, 580, 310))
        assert r + g + b > 0.6 and b > r, f"the wall's outer face is not lit ahead: {r, g, b}"
        r, g, b = region_means(pixels, above)
        assert r + g + b < 0.03, f"something above the wall: {r, g, b}"
        r, g, b = region_means(pixels, below)
        assert r + g + b < 0.03, f"something below the wall: {r, g, b}"
        return
    for region, where in ((above, "above"), (below, "below")):
        seen, expected = sum(region_means(pixels, region)), sum(region_means(reference, region))
        assert abs(seen - expected) < 0.03, f"{where} the wall, seen aslant from x={x:.2f}: {seen:.3f}, not {expected:.3f}"


def test_a_walk_round_the_corner_follows_a_quarter_circle(round_the_corner, untold):
    arc = round_the_corner
    untold.add(arc.path_untold)
    if arc.path_untold:
        return
    assert arc.judged.matches, f"the picture is not the reference frame of the walk with a turn: {arc.describe(1)}"
    assert arc.parts_within()[1], arc.describe(1)
    assert arc.parts_within()[2], arc.describe(2)


def test_the_walk_goes_on_after_a_is_let_go(round_the_corner, untold):
    went_on = round_the_corner.went_on
    untold.add(went_on.untold)
    assert went_on.still_s < went_on.limit_ms / 1000, \
        (f"the view stood still for {went_on.still_s:.2f} s while W was held after A was let go, as long as the "
         f"{went_on.limit_ms} ms that a frame may take at the most (frames of up to {round_the_corner.frame_ms} ms: "
         f"{round_the_corner.rates})")


def test_the_view_stands_still_while_a_and_d_are_down(together, untold):
    untold.add(together.still_untold)
    if together.still is not None:
        assert together.still.spread_ms <= verdicts.STILL_MS, \
            (f"the view turned while A and D were both down: {together.still.looks} looks over "
             f"{together.still.seconds:.2f} s spread over {together.still.spread_ms:.1f} ms of turn (at most "
             f"{verdicts.STILL_MS} ms)")


def test_a_turns_on_once_d_is_let_go(together, untold):
    untold.add(*together.followed.untold)
    assert together.followed.failure is None, f"turns together (followed while held): {together.followed.failure}"
    untold.add(together.again_untold)
    if together.again is not None:
        assert verdicts.turned_on(together.again.change_ms, together.again.seconds, together.count.frame_ms), \
            (f"after D was let go, with A still down, the view turned {together.again.change_ms:+.1f} ms over "
             f"{together.again.looks} looks in {together.again.seconds:.2f} s: A's turn did not go on")
    assert together.count.within, together.count.describe()


def test_a_frame_of_seconds_is_counted_whole(stopped, untold):
    """The program's clock counts the stop as one long frame, so the turn
    goes on by the whole stop; a frame capped at a second would leave the
    count short by seconds."""
    assert stopped.followed.failure is None, f"{stopped.count.what} (followed while held): {stopped.followed.failure}"
    untold.add(*stopped.followed.untold, stopped.cap_untold and f"{stopped.count.what}: {stopped.cap_untold}: the "
               "machine is too slow to tell")
    assert stopped.count.within, f"{stopped.count.describe()}, the program stopped for {stopped.stopped_s:.2f} s"


def test_escape_ends_the_program_with_0(module_run, program):
    assert module_run.end_by_keys(program, "Escape") == 0, "exit code after Escape"


def test_the_frames_went_through_the_back_end_asked_for(module_run, program):
    module_run.check_back_end(program)
