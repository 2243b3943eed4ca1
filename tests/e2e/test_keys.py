"""The keys, their speeds and directions, judged on whole screenshots in the
configuration that draws fastest, where a held key's count is told best.

Every held key's count is found by fitting the whole settled picture to the
reference frame over a range that leaves out zero (where a key that did
nothing would fit) and reaches twice the band (where a speed off by a factor
is found, and then fails); the count is then held to the band of the hold as
it was measured, at the frames measured across it, once those have passed the
floor's check. Each hold is chosen from the slowest frames that the floor
allows, so that a speed off by a factor of two is told wherever the program's
frames pass the floor; a turn is followed while held, so that a hold longer
than half a turn still tells its way.
"""
import math

from harness import START_STATE, region_means
from verdicts import hold_seconds, hold_tells, scaled_region

# A quarter turn and one cell (2 units) per second of a held key.
TURN_PER_MS = math.pi / 2000
WALK_PER_MS = 0.002


def walk_to_x(state, x):
    """The seconds of W from STATE to X, along its heading (the yaw that D
    left, a frame or two from the start's)."""
    yaw, from_x, _ = state
    return (x - from_x) / (-math.sin(yaw) * WALK_PER_MS * 1000)


def regions(run, *region):
    return scaled_region(region, run.screen.width, run.screen.height)


def test_walk_and_turns(run, settings):
    run.measure_floor()
    # Started minimised, as by a shortcut set to "Minimised": the program
    # passes the show command on, so its window opens minimised. (Wine's
    # start takes the program's Windows path: the Unix root is drive Z.)
    windows_path = "Z:" + str(settings.program).replace("/", "\\")
    program = run.start("program", command=[run.program_loader(), "start", "/min", "/wait", windows_path])
    assert run.window(program)["iconic"] == "1", "not minimised at the start"
    answer, status = run.probe(program, "restore")
    assert status == 0 and answer["iconic"] == "0", f"the window could not be restored: {answer}"
    window = run.window(program, "the restored window")
    assert window["client"] == f"{run.screen.width},{run.screen.height}", "the client area does not fill the screen"

    start, _, _ = run.judge_frame(program, "start")
    # Ahead, the wall cube of column 7 stands 11 units away: the light has
    # nearly died there. Near the eye the ceiling and the floor boards are
    # well lit, and the plaster wall of row 6 runs along the right.
    r, g, b = region_means(start.pixels, regions(run, 120, 100, 580, 310))
    assert r + g + b < 0.4, f"the far wall ahead is not dark: {r, g, b}"
    r, g, b = region_means(start.pixels, regions(run, 600, 60, 340, 0))
    assert r + g + b > 0.5, f"the ceiling overhead is not lit: {r, g, b}"
    r, g, b = region_means(start.pixels, regions(run, 200, 50, 540, 670))
    assert r > b + 0.05 and r > 0.15, f"the floor underfoot is not lit brown wood: {r, g, b}"
    r, g, b = region_means(start.pixels, regions(run, 80, 120, 1200, 300))
    assert b > r + 0.03 and b > 0.3, f"the wall on the right is not blue-grey plaster: {r, g, b}"

    # W along row 5, from the start, whose heading is known exactly (a walk
    # fitted along a fitted heading would carry that heading's error), for
    # sixteen of the slowest frames that the floor allows, but 4 s at the
    # most: 8 units, which even with a frame of a second counted on top keeps
    # the eye in the open corridor, short of the far wall 11 units away. That
    # tells a factor of two up to frames of 330 ms; beyond, S tells it.
    run.check_floor(program)
    allowed = run.floor_allowed_ms()
    seconds = hold_seconds(0.6, 4, allowed)
    hold = run.hold(program, "w", seconds)
    fit = run.fit_range(program, hold, 1, turn=False)
    walked, walked_ms, walked_state = run.judge_frame(program, "walked", "walk", START_STATE, fit)
    run.judge_held(program, walked, hold, walked_ms, 1, turn=False, factor=hold_tells(seconds, allowed),
                   description="W walked forward")

    # A, from there: held for sixteen of the slowest frames that the floor
    # allows and followed while held (Run.turn), so that its way and a factor
    # of two are told. Not from the start cell: walls one unit away on three
    # sides look alike a quarter turn apart.
    turned, fitted, turned_state = run.turn(program, "turned", "a", walked_state, 1, "A turned left")

    # D turns back: the same band, counted the other way.
    back, fitted, back_state = run.turn(program, "turned-back", "d", turned_state, -1, "D turned back to the right")

    # S back past the start, through the wall of column 0 and out of the
    # maze, some 3.4 units beyond the wall's outer face and up to 7 (short of
    # where the far plane cuts the long faces of row 6, along which the
    # rasterisers' clipping and the reference's part): the walk's factor of
    # two is told up to frames of some 700 ms. (D has turned back to within a
    # few frames' turn of the start's heading.)
    allowed = run.floor_allowed_ms()
    hold = run.hold(program, "s", hold_seconds(walked_ms / 1000 + 3.2, walked_ms / 1000 + 5, allowed))
    fit = run.fit_range(program, hold, -1, turn=False)
    outside, fitted, outside_state = run.judge_frame(program, "outside", "walk", back_state, fit)
    run.judge_held(program, outside, hold, fitted, -1, turn=False, factor=True, description="S walked back")
    # Nothing stops the walk. From 2.6 to 8 units beyond the outer face (at x
    # = -1), the face is lit ahead, and above and below it there is nothing:
    # no floor or ceiling lies outside the grid.
    # (Where frames are slow, D may end a frame's turn short of A, and the
    # face is then seen aslant: only the whole frame is judged there.)
    if -9 <= outside_state[1] <= -3.6 and abs(outside_state[0] - START_STATE[0]) < 0.05:
        r, g, b = region_means(outside.pixels, regions(run, 120, 100, 580, 310))
        assert r + g + b > 0.6 and b > r, f"the wall's outer face is not lit ahead: {r, g, b}"
        r, g, b = region_means(outside.pixels, regions(run, 1280, 40, 0, 0))
        assert r + g + b < 0.03, f"something above the wall: {r, g, b}"
        r, g, b = region_means(outside.pixels, regions(run, 1280, 30, 0, 690))
        assert r + g + b < 0.03, f"something below the wall: {r, g, b}"

    # Back in with W held all along: the program stopped for two seconds or
    # more on the way (its clock counts the stop whole, as one long frame), then A
    # pressed and let go while W stays down, round the corner of row 5 into
    # column 6 (a quarter turn while walking sweeps a quarter circle of
    # radius 4/pi), and on up the column, the end wall of row 0 in sight.
    # The stop outlasts the walk's tolerance, so that a frame time capped
    # anywhere up to a second is told, and ends frames before A is pressed.
    radius = WALK_PER_MS / TURN_PER_MS
    before_s = walk_to_x(outside_state, 12 - radius)
    around, arc, around_state = run.walk_with_a_turn(program, "round-the-corner", outside_state, before_s, 1.0, 2.5,
                                                     stopped=True)

    # A held, D pressed and let go within it: the view stands still while
    # both are down, and A's turn goes on after. Each part is held for some
    # frames that the floor allows, but half a second at the least.
    allowed_s = run.floor_allowed_ms() / 1000
    run.turn_against_a_turn(program, "turns-together", around_state, max(0.5, 6 * allowed_s),
                            max(0.75, 4 * allowed_s + 0.4), max(0.5, 6 * allowed_s))

    run.send_keys(program, "Escape")
    assert run.wait_exit(program) == 0, "exit code after Escape"
    run.check_back_end(program)
    run.end_judged()
