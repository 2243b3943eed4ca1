"""The program on a desktop, not a bare display: IceWM with its taskbar,
which reserves a strip of the screen (the work area), and another window
to switch to and back.

One program goes the whole way, as in test_keys: each step is a module
fixture that continues from the state the step before it left, and each
behaviour is a test that asserts on what its step found. The taskbar's
strip is never assumed: it is read from the window manager's _NET_WORKAREA.
"""
import time
from typing import NamedTuple

import numpy
import pytest

import keys
import verdicts
from floor import measure_floor
from judging import START_STATE, judge_frame, settle_seconds, settled_picture
from waiting import wait_until
from wine import program_gone
from xdisplay import OtherWindow

# Keys that must leave the view where it is. With NumLock on, the numeric
# pad's 1, 4, 6 and 8 send the virtual keys whose codes are the characters
# 'a', 'd', 'f' and 'h'; F4 and F8 those of 's' and 'w'.
STILL_KEYS = ("Up", "Down", "Left", "Right", "F8", "F4", "KP_1", "KP_4", "KP_6", "KP_8")


def covering(run, program, what):
    """The program's window from both sides against the whole screen: the
    mismatches (empty where it covers it), and WindowProbe's facts."""
    width, height = run.screen.width, run.screen.height
    facts = run.window(program, what)
    found = []
    if facts["rect"] != f"0,0,{width},{height}":
        found.append(f"WindowProbe's rectangle is {facts['rect']}, not 0,0,{width},{height}")
    if facts["client"] != f"{width},{height}":
        found.append(f"WindowProbe's client area is {facts['client']}, not {width},{height}")
    window = run.program_window(program)
    geometry = run.screen.window_geometry(window)
    if geometry != (0, 0, width, height):
        found.append(f"the X window lies at {geometry}, not (0, 0, {width}, {height})")
    return found, facts


class Started(NamedTuple):
    program: object
    work_area: tuple
    wine_work_area: str
    mismatches: list
    facts: dict


@pytest.fixture(scope="module")
def started(desktop_run):
    """The floor measured, then the program started under IceWM."""
    run = desktop_run
    run.floor = measure_floor(run)
    program = run.start("program")
    mismatches, facts = covering(run, program, "the window")
    answer, status = run.probe(program, "workarea")
    wine_area = answer.get("workarea", f"none (WindowProbe ended with {status})")
    return Started(program, run.screen.work_area(), wine_area, mismatches, facts)


@pytest.fixture(scope="module")
def program(started):
    return started.program


@pytest.fixture(scope="module")
def start_view(desktop_run, program):
    return judge_frame(desktop_run, program, "start")


@pytest.fixture(scope="module")
def other(desktop_run, start_view):
    """A window of the test's own, once the window manager manages it (it
    activates a new window: the program is activated again after it)."""
    run = desktop_run
    window = OtherWindow(run.screen.name, "Another window")
    try:
        if not wait_until(lambda: run.screen.active_window() == window.id, run.settings.settle_seconds):
            pytest.fail(f"IceWM did not activate a new window of the test's own within "
                        f"{run.settings.settle_seconds:.0f} s (active: {run.screen.active_window():#x})")
        yield window
    finally:
        window.close()


def activate_program(run, program, how):
    window = run.program_window(program)
    if not run.screen.activate(window, run.settings.settle_seconds):
        program_gone(program, f"the program's window was not active within {run.settings.settle_seconds:.0f} s "
                              f"of {how} (active: {run.screen.active_window():#x})")
    return window


class Switched(NamedTuple):
    mismatches: list
    facts: dict
    judged: object


def alt_tab_to(run, program, window_id, what):
    seconds = run.settings.settle_seconds
    if not run.screen.switch_window(seconds):
        program_gone(program, f"IceWM's switcher did not take Alt+Tab to {what} within {seconds:.0f} s")
    if not wait_until(lambda: run.screen.is_active(window_id), seconds, interval=0.05):
        program_gone(program, f"Alt+Tab did not activate {what} within {seconds:.0f} s "
                              f"(active: {run.screen.active_window():#x})")


@pytest.fixture(scope="module")
def switched(desktop_run, program, other):
    """From the other window, which IceWM activated as it came, Alt+Tab to
    the program; then Alt+Tab away to the other window and back, each
    waited for until IceWM names its window active and it holds the focus.
    (Once the program's window was activated by _NET_ACTIVE_WINDOW, IceWM
    took no first Alt+Tab from it: Alt+Tab brings it forward here too.)"""
    run = desktop_run
    window = run.program_window(program).id
    alt_tab_to(run, program, window, "the program's window")
    alt_tab_to(run, program, other.id, "the other window")
    alt_tab_to(run, program, window, "the program's window again")
    mismatches, facts = covering(run, program, "the window after Alt+Tab")
    return Switched(mismatches, facts, judge_frame(run, program, "after-alt-tab"))


class StillKeys(NamedTuple):
    numlock: bool
    held_s: float
    judged: dict


@pytest.fixture(scope="module")
def still_keys(desktop_run, program, switched):
    """NumLock on, then each of STILL_KEYS pressed alone in the program's
    window and held for four of the slowest frames that the floor allows
    (a quarter second at the least), then released; the settled picture
    after each judged against the start view, where nothing has moved the
    camera."""
    run = desktop_run
    numlock = run.screen.lock_on("Num_Lock")
    held_s = max(0.25, verdicts.KEY_LATE_FRAMES * run.floor.allowed_ms() / 1000)
    judged = {}
    for name in STILL_KEYS:
        run.focus(program)
        run.screen.hold(name, held_s)
        judged[name] = judge_frame(run, program, f"after-{name}")
    return StillKeys(numlock, held_s, judged)


@pytest.fixture(scope="module")
def walked(desktop_run, program, still_keys):
    """W held from the start view, for sixteen of the slowest frames that the
    floor allows, but 1.5 s at the most: short of the far wall, so that the
    walk after the focus returns stays in the corridor too."""
    run = desktop_run
    seconds = verdicts.hold_seconds(0.4, 1.5, run.floor.allowed_ms())
    return keys.held_walk(run, program, "walked", "w", seconds, START_STATE, 1, "W walked after the other keys")


def program_part(screen, pixels, other):
    """PIXELS with all but the program's own part of the screen blacked
    out: the work area, less the other window's frame; the taskbar and the
    other window come and go with the focus."""
    x, y, width, height = screen.work_area()
    left, top, frame_width, frame_height = screen.frame_rectangle(other.window)
    part = numpy.zeros_like(pixels)
    part[y:y + height, x:x + width] = pixels[y:y + height, x:x + width]
    part[max(0, top):max(0, top + frame_height), max(0, left):max(0, left + frame_width)] = 0
    return part


class Returned(NamedTuple):
    """W held while the focus went to the other window and came back: the
    auto-repeats the other window was sent while it held the focus, the
    picture while it did (None where it did not settle, and why), whether
    it was still the same once those repeats had come, whether the
    program's part of the screen changed after the program was active
    again with W still down, and W's hold in ms."""
    repeats: int
    away: object
    away_failure: str | None
    still_after_repeats: bool
    walked_again: bool
    held_ms: tuple


@pytest.fixture(scope="module")
def returned(desktop_run, program, other, walked):
    """The program active, X's auto-repeat on, W pressed; once the view
    walks, the other window activated: there the picture settles, and W's
    auto-repeats come to the other window; the program activated again, W
    still down: its part of the screen must change. Then W is let go."""
    run = desktop_run
    seconds = run.settings.settle_seconds
    wait_s = settle_seconds(run, program)
    activate_program(run, program, "IceWM's activation")
    run.screen.auto_repeat(True)
    code = run.screen.keycode("w")
    rest = run.screen.screenshot()
    down = time.monotonic()
    run.screen.key_down("w")
    away, away_failure, still, walked_again = None, None, False, False
    try:
        if not wait_until(lambda: not numpy.array_equal(run.screen.screenshot(), rest), wait_s):
            program_gone(program, f"W held did not walk within {wait_s:.0f} s before the focus left")
        other.count_presses()
        before = other.presses.get(code, 0)
        if not run.screen.activate(other.window, seconds):
            pytest.fail(f"IceWM did not activate the other window within {seconds:.0f} s "
                        f"(active: {run.screen.active_window():#x})")
        try:
            away = settled_picture(run, program, "away-with-w-held")
        except pytest.fail.Exception as failure:
            away_failure = str(failure)
        # Every press of W that the other window is sent is a repeat: W went
        # down while the program had the focus.
        wait_until(lambda: other.count_presses().get(code, 0) > before, seconds)
        repeats = other.presses.get(code, 0) - before
        still = away is not None and numpy.array_equal(run.screen.screenshot(), away.pixels)
        if away is not None:
            before_return = program_part(run.screen, away.pixels, other)
            activate_program(run, program, "IceWM's activation, W held")
            walked_again = bool(wait_until(
                lambda: not numpy.array_equal(program_part(run.screen, run.screen.screenshot(), other),
                                              before_return), wait_s))
    finally:
        run.screen.key_up("w")
    held = int((time.monotonic() - down) * 1000) + 1
    print(f"W held {held} ms: {repeats} auto-repeats of it sent to the other window while it had the focus; "
          f"the program's part of the screen {'changed' if walked_again else 'did not change'} once it was "
          "active again")
    return Returned(repeats, away, away_failure, still, walked_again, (0, held))


# The behaviours

def test_the_taskbar_reserves_a_strip_and_wine_reports_it(started, desktop_run):
    screen = desktop_run.screen
    x, y, width, height = started.work_area
    assert (width, height) != (screen.width, screen.height), \
        f"IceWM's work area {started.work_area} is the whole screen: no taskbar"
    assert started.wine_work_area == f"{x},{y},{width},{height}", \
        f"Wine's work area (SPI_GETWORKAREA) is {started.wine_work_area}, not IceWM's {started.work_area}"


def test_the_window_covers_the_whole_screen_taskbar_included(started):
    assert not started.mismatches, "; ".join(started.mismatches)
    assert started.facts["foreground"] == "1", "the program's window is not the foreground window"


def test_the_start_view_is_whole(start_view):
    assert start_view.matches, start_view.describe()


def test_after_alt_tab_away_and_back_the_window_still_covers_the_screen(switched):
    assert not switched.mismatches, "; ".join(switched.mismatches)
    assert switched.facts["foreground"] == "1", "the program's window is not the foreground window"


def test_after_alt_tab_away_and_back_the_view_is_the_start_view(switched):
    assert switched.judged.matches, switched.judged.describe()


@pytest.mark.parametrize("name", STILL_KEYS)
def test_a_key_that_is_not_w_a_s_or_d_leaves_the_view_where_it_was(still_keys, name):
    if name.startswith("KP_"):
        assert still_keys.numlock, "NumLock could not be turned on"
    judged = still_keys.judged[name]
    assert judged.matches, f"{name} held {still_keys.held_s:.3f} s moved the view: {judged.describe()}"


def test_w_still_walks_after_them(walked):
    assert walked.count.within, walked.count.describe()


def test_the_view_stands_still_while_another_window_has_the_focus(returned):
    """A key let go elsewhere sends the program no key-up: it forgets the
    held keys when its window loses the focus. W stays down meanwhile."""
    assert returned.away_failure is None, f"with W held and the focus away: {returned.away_failure}"
    assert returned.still_after_repeats, \
        "the picture changed while the other window had the focus and was sent W's auto-repeats"


def test_a_key_held_while_the_focus_comes_back_walks_again(returned, untold):
    if returned.repeats == 0:
        untold.add("the X server (Xvfb) sent no auto-repeat of W, held through XTEST, to the other window while "
                   "it had the focus: whether a key held as the focus comes back walks again is left to the "
                   "window procedure's tests")
        return
    assert returned.away is not None, f"the view never stood still with the focus away: {returned.away_failure}"
    assert returned.walked_again, \
        (f"the view did not walk after the program was active again, W held all along and X repeating it "
         f"({returned.repeats} repeats sent to the other window)")


def test_letting_go_of_w_stops_the_walk(desktop_run, program, walked, returned):
    """W let go, the picture settles, and it is a walk on from the last
    step's state: fitted from a millisecond on, over twice W's hold, it
    matches the reference frame."""
    released = judge_frame(desktop_run, program, "released", "walk", walked.judged.state,
                           (1, 2 * returned.held_ms[1]))
    assert released.matches, released.describe()


def test_escape_ends_the_program_with_0(desktop_run, program, returned):
    assert desktop_run.end_by_keys(program, "Escape") == 0, "exit code after Escape"
