"""The end-to-end verdicts (verdicts.py) on cases whose answer is worked out by
hand: the readings of Wine's log, the held-key arithmetic and whether a count
lies within its band, how long a key is held, what each look decides while a
picture settles, the program's frame times against the floor's with the
factor of each configuration, and regions scaled to the screen."""
import math

import pytest

import verdicts
from verdicts import FloorVerdict, HeldBounds


def cases(*rows):
    """Table rows whose first column is the case's description."""
    return [pytest.param(*row[1:], id=row[0]) for row in rows]


# --- Wine's log -------------------------------------------------------------

# Lines of a run that presented frames, as WINEDEBUG=fps writes them under
# wined3d: the X11 driver's and wined3d's for the same frames.
FRAMES = """\
0024:trace:fps:wglSwapBuffers @ approx 0.00fps, total 0.00fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 0.00fps
0024:trace:fps:wglSwapBuffers @ approx 40.12fps, total 40.12fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 40.12fps
0024:trace:fps:wglSwapBuffers @ approx 38.50fps, total 39.31fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 38.50fps"""
ABORT_ASSERTION = ('Assertion failed: !status && "vkAllocateDescriptorSets", '
                   'file dlls/winevulkan/loader_thunks.c, line 80')
ABORT_WASSERT = ('015c:err:msvcrt:_wassert (L"!status && \\"vkAllocateDescriptorSets\\"",'
                 'L"dlls/winevulkan/loader_thunks.c",80)')
SWALLOWED_WINE8 = "0024:err:seh:KiUserCallbackDispatcher ignoring exception"
SWALLOWED_WINE10 = "0024:err:seh:user_callback_handler ignoring exception c0000094"


def log(*lines):
    """A log of LINES, each ended as Wine ends it."""
    return "".join(f"{line}\n" for line in lines)


@pytest.mark.parametrize("log_text, expected", cases(
    ("the C runtime's assertion line", log(FRAMES, ABORT_ASSERTION, ""), ABORT_ASSERTION),
    ("Wine's own _wassert error, alone (Debian 13)",
     log(FRAMES, "0024:fixme:vulkan:wine_vkCreateInstance unsupported extension", ABORT_WASSERT), ABORT_WASSERT),
    ("both forms: the first is named", log(FRAMES, ABORT_WASSERT, ABORT_ASSERTION), ABORT_WASSERT),
    ("line ends written as Windows does", log(FRAMES, ABORT_ASSERTION + "\r"), ABORT_ASSERTION),
    ("a page fault", log(FRAMES, "wine: Unhandled page fault on read access to 0000000000000000 at address "
                                 "000000014000159A (thread 0024), starting debugger..."), None),
    ("an unrelated assertion, in the runtime's words",
     log(FRAMES, "Assertion failed: count < 16, file render/Renderer.cpp, line 42"), None),
    ("an unrelated assertion, in Wine's words",
     log(FRAMES, '015c:err:msvcrt:_wassert (L"count < 16",L"render/Renderer.cpp",42)'), None),
    ("Vulkan's call named outside an assertion",
     log(FRAMES, "0024:fixme:vulkan:wine_vkAllocateDescriptorSets returned VK_ERROR_OUT_OF_POOL_MEMORY",
         "0024:err:vulkan:vkAllocateDescriptorSets failed"), None),
    ("a clean exit", log(FRAMES), None),
    ("an empty log", log(""), None),
    # A log never written is given as None.
    ("a missing log", None, None),
))
def test_wine_abort_line(log_text, expected):
    assert verdicts.wine_abort_line(log_text) == expected


@pytest.mark.parametrize("log_text, frames, spans", cases(
    ("wined3d's lines and the X11 driver's count the same frames once", log(FRAMES), 117, 2),
    ("Vulkan presents alone", log("0030:trace:fps:vkQueuePresentKHR @ approx 0.00fps, total 0.00fps",
                                  "0030:trace:fps:vkQueuePresentKHR @ approx 30.00fps, total 30.00fps"), 45, 1),
    ("a run that presented nothing", log("0024:fixme:win:DisableProcessWindowsGhosting : stub"), 0, 0),
))
def test_frames_counted(log_text, frames, spans):
    rates = verdicts.frame_rates(log_text)
    assert (verdicts.frames_counted(rates), len(rates)) == (frames, spans)


@pytest.mark.parametrize("rates, slowest_ms, rate_range", cases(
    # The slowest frame time of the first log's rates, rounded up to whole ms.
    ("slowest frame", verdicts.frame_rates(log(FRAMES)), 26, "38.5 to 40.1 frames a second"),
    ("no rates: no slowest frame", [], None, ""),
))
def test_slowest_frame(rates, slowest_ms, rate_range):
    assert (verdicts.slowest_frame_ms(rates), verdicts.rate_range(rates)) == (slowest_ms, rate_range)


@pytest.mark.parametrize("log_text, count, sample", cases(
    ("Wine 8's words, three times",
     log(FRAMES, SWALLOWED_WINE8, "0024:err:dxgi:DXGI: Failed to parse display metadata", SWALLOWED_WINE8,
         SWALLOWED_WINE8), 3, SWALLOWED_WINE8),
    ("Wine 10's words", log(FRAMES, SWALLOWED_WINE10), 1, SWALLOWED_WINE10),
    ("none in a clean run", log(FRAMES), 0, ""),
    ("an exception that ended the program is not one swallowed",
     log(FRAMES, "wine: Unhandled exception 0xc0000094 in thread 24 at address 000000014000159A (thread 0024), "
                 "starting debugger..."), 0, ""),
))
def test_swallowed_exceptions(log_text, count, sample):
    assert verdicts.swallowed_exceptions(log_text) == (count, sample)


@pytest.mark.parametrize("log_text, before, swallowed", cases(
    ("no abort: the whole log", log(FRAMES, SWALLOWED_WINE10), log(FRAMES, SWALLOWED_WINE10), 1),
    ("what came after the abort is cut off",
     log(FRAMES, SWALLOWED_WINE8, ABORT_ASSERTION, SWALLOWED_WINE8, SWALLOWED_WINE8),
     log(FRAMES, SWALLOWED_WINE8), 1),
    ("an abort first: nothing before it", log(ABORT_WASSERT, SWALLOWED_WINE10), "", 0),
    ("an abort line ended as Windows does is cut off too",
     log(FRAMES, ABORT_ASSERTION + "\r", SWALLOWED_WINE10), log(FRAMES), 0),
    ("an abort on the log's last line, unended", log(FRAMES) + ABORT_WASSERT, log(FRAMES), 0),
    ("a missing log", None, "", 0),
))
def test_log_before_abort(log_text, before, swallowed):
    assert verdicts.log_before_abort(log_text) == before
    assert verdicts.swallowed_exceptions(verdicts.log_before_abort(log_text))[0] == swallowed


# --- Held keys --------------------------------------------------------------

HALF_TURN = verdicts.HALF_TURN_MS


@pytest.mark.parametrize("shortest, longest, frame, half_turn, ends, expected", cases(
    ("W at 60 frames a second", 600, 620, 17, None, (0, 0), (532, 688, 266, 1376, 344.0, 1064.0, 1, 1)),
    # Half the speed counts up to (longest + 4 f) / 2, which the low end
    # shortest - 4 f leaves out only at frames under 156 ms for this hold.
    ("A held 1.9 s at frames of 156 ms: half the speed reaches the band", 1900, 1930, 156, HALF_TURN, (0, 0),
     (1276, 2554, 638, 5108, 1277.0, 2552.0, 0, 0)),
    ("A held 1.9 s at frames of 155 ms: a factor of two is told", 1900, 1930, 155, HALF_TURN, (0, 0),
     (1280, 2550, 640, 5100, 1275.0, 2560.0, 1, 0)),
    ("W held 4 s at frames of 250 ms: a factor of two is told", 4000, 4030, 250, None, (0, 0),
     (3000, 5030, 1500, 10060, 2515.0, 6000.0, 1, 1)),
    ("W held 4 s at frames of 350 ms: half the speed reaches the band", 4000, 4030, 350, None, (0, 0),
     (2600, 5430, 1300, 10860, 2715.0, 5200.0, 0, 1)),
    ("half the speed ends exactly at the band's low end: not told", 1200, 1200, 100, None, (0, 0),
     (800, 1600, 400, 3200, 800.0, 1600.0, 0, 1)),
    ("a millisecond a frame less: told", 1200, 1200, 99, None, (0, 0),
     (804, 1596, 402, 3192, 798.0, 1608.0, 1, 1)),
    ("bounds a factor of two apart tell no factor, at any frame rate", 500, 1000, 0, None, (0, 0),
     (500, 1000, 250, 2000, 500.0, 1000.0, 0, 1)),
    ("frames slower than the hold: the band stops at 1 ms, so a count the other way fails; "
     "the search starts at a quarter of the hold", 450, 470, 300, HALF_TURN, (0, 0),
     (1, 1670, 112, 3340, 835.0, -1500.0, 0, 1)),
    ("the search never starts below 1 ms", 3, 3, 1, None, (0, 0), (1, 7, 1, 14, 3.5, -2.0, 0, 1)),
    ("A held 0.7 s at frames of 317 ms: the band ends short of half a turn", 700, 730, 317, HALF_TURN, (0, 0),
     (1, 1998, 175, 3996, 999.0, -1136.0, 0, 1)),
    ("A held 0.7 s at frames of 318 ms: the band reaches half a turn", 700, 730, 318, HALF_TURN, (0, 0),
     (1, 2002, 175, 4004, 1001.0, -1144.0, 0, 0)),
    ("a fractional frame time: the band's ends rounded outwards to whole ms", 600, 620, 16.7, None, (0, 0),
     (533, 687, 266, 1374, 343.4, 1066.4, 1, 1)),
    # A frame in progress at a key, measured longer than four spans' means.
    ("a long frame at the release lowers the low end alone", 1000, 1010, 20, None, (0, 400),
     (600, 1090, 300, 2180, 545.0, 1200.0, 1, 1)),
    ("a long frame at the press raises the high end alone", 1000, 1010, 20, None, (400, 0),
     (920, 1410, 460, 2820, 705.0, 1840.0, 1, 1)),
    ("frames measured shorter than four means change nothing", 1000, 1010, 20, None, (50, 60),
     (920, 1090, 460, 2180, 545.0, 1840.0, 1, 1)),
))
def test_held_key_bounds(shortest, longest, frame, half_turn, ends, expected):
    bounds = verdicts.held_key_bounds(shortest, longest, frame, half_turn, press_ms=ends[0], release_ms=ends[1])
    assert bounds == HeldBounds(*expected)
    assert type(bounds.factor_told) is type(bounds.way_told) is bool


# Looks (before, after, picture) every 0.1 s, 10 ms each, and a key at 0.55 s.
KEY = (0.55, 0.552)


def looks_of(*pictures):
    return [(0.1 * number, 0.1 * number + 0.01, picture) for number, picture in enumerate(pictures)]


@pytest.mark.parametrize("looks, expected", cases(
    ("a new picture each look: from the look two pictures back", looks_of("a", "b", "c", "d", "e", "f"), 252),
    ("a frame held up before the key: the looks of its picture reach further back",
     looks_of("a", "b", "c", "c", "c", "d"), 452),
    ("the picture still before the key: no two changes", looks_of("a", "a", "a", "a", "a", "b"), None),
    ("looks after the key are not read", looks_of("a", "a", "a", "a", "a", "a", "b", "c", "d"), None),
    ("no looks", [], None),
))
def test_frame_begun_before_ms(looks, expected):
    assert verdicts.frame_begun_before_ms(looks, KEY) == (pytest.approx(expected) if expected else None)


@pytest.mark.parametrize("looks, expected", cases(
    ("the first look from the key on that is not the picture at rest", looks_of("r", "r", "r", "r", "r", "r", "r", "x"),
     7),
    ("a look begun before the key does not count", looks_of("r", "r", "r", "r", "r", "x", "x"), 6),
    ("none changed", looks_of("r", "r", "r", "r", "r", "r", "r"), None),
))
def test_first_change_after(looks, expected):
    assert verdicts.first_change_after(looks, KEY, "r") == expected


@pytest.mark.parametrize("count, sign, low, high, way_told, expected", cases(
    ("A: within the band", 712, 1, 632, 768, 1, True),
    ("A: the band's ends count", 632, 1, 632, 768, 1, True),
    ("A: just below it", 631.9, 1, 632, 768, 1, False),
    ("A: the band's top end", 768, 1, 632, 768, 1, True),
    ("A: just above it", 768.1, 1, 632, 768, 1, False),
    ("D counts backwards: turned back within it", -693, -1, 646, 754, 1, True),
    ("D turned the wrong way", 693, -1, 646, 754, 1, False),
    ("S: a walk backwards within its band", -3341, -1, 3200, 3456, 1, True),
    ("A and D swapped", -624, 1, 68, 1378, 1, False),
    # Where the band reaches half a turn, a right count past it is fitted as a
    # turn the other way, a full turn less: the same heading, and it passes;
    # where the band ends short of it, no full turn is added.
    ("A past half a turn, fitted the other way", -1900, 1, 1, 2100, 0, True),
    ("the same fit where its band ends short of half a turn", -1900, 1, 1, 2100, 1, False),
    ("a band above half a turn: its low end, a turn on", -1900, 1, 2100, 2900, 0, True),
    ("a band above half a turn: just below it", -1901, 1, 2100, 2900, 0, False),
    ("D past half a turn, fitted the other way", 1950, -1, 1, 2100, 0, True),
    ("a short turn the other way: a full turn on, past the band", -500, 1, 1000, 2100, 0, False),
    ("a walk's count is never taken a turn on", -3000, 1, 900, 1200, 1, False),
))
def test_count_within_band(count, sign, low, high, way_told, expected):
    assert verdicts.count_within_band(count, sign, low, high, way_told) is expected


@pytest.mark.parametrize("nominal, longest, frame_ms, spared, expected", cases(
    ("fast frames: the nominal hold", 0.45, 1.9, 17, 2, 0.450),
    ("sixteen frame times", 0.6, 4, 50, 0, 0.800),
    ("no frames measured yet: the nominal hold", 0.6, 4, None, 0, 0.600),
    ("W: no longer than 4 s", 0.6, 4, 450, 0, 4.000),
    ("A at frames of 100 ms: sixteen frame times", 0.45, 1.9, 100, 2, 1.600),
    ("A at frames of 215 ms: 1.9 s less two frame times", 0.45, 1.9, 215, 2, 1.470),
    ("four frame times spared, as the whole-frame turn spares them", 0.45, 1.9, 215, 4, 1.040),
    ("frames slower than the longest hold: never shorter than the nominal one", 0.45, 1.9, 1700, 2, 0.450),
))
def test_hold_seconds(nominal, longest, frame_ms, spared, expected):
    assert verdicts.hold_seconds(nominal, longest, frame_ms, spared) == expected


# --- Settling pictures ------------------------------------------------------

@pytest.mark.parametrize("same, new, aborted, changes, changing_s, past, allowed_s, expected", cases(
    ("the same picture across new frames", 1, 1, 0, 0, 0, 0, 30, "settled"),
    ("the same across new frames, after changes and an abort", 1, 1, 1, 9, 20, 1, 30, "settled"),
    ("the same, no frame between: a stalled program", 1, 0, 0, 0, 0, 0, 30, "again"),
    ("the same, no frame, and the time is out", 1, 0, 0, 3, 4, 1, 30, "no-frames"),
    ("changed once after the last key", 0, 1, 0, 1, 1, 0, 30, "again"),
    ("changed in nine looks", 0, 1, 0, 9, 14, 0, 30, "again"),
    ("changed in ten looks before any abort", 0, 1, 0, 10, 15, 0, 30, "changing"),
    ("changed after the abort: its looks are not counted", 0, 0, 1, 4, 6, 0, 30, "again"),
    ("ten looks before the abort, a change after it", 0, 0, 1, 10, 15, 0, 30, "again"),
    ("the time out, changing half of it on", 0, 1, 0, 6, 15, 1, 30, "late"),
    ("the time out, changing only early on", 0, 1, 0, 6, 14, 1, 30, "unsettled"),
    ("an odd allowance: just short of half", 0, 1, 0, 6, 15, 1, 31, "unsettled"),
    ("an odd allowance: half and more", 0, 1, 0, 6, 16, 1, 31, "late"),
    ("the time out after the abort, changing early on", 0, 0, 1, 2, 3, 1, 30, "unsettled"),
    ("the time out after the abort, changing half before it", 0, 0, 1, 6, 15, 1, 30, "late"),
    ("ten looks, the time out too: the looks decide", 0, 1, 0, 10, 29, 1, 30, "changing"),
))
def test_settle_step(same, new, aborted, changes, changing_s, past, allowed_s, expected):
    assert verdicts.settle_step(same, new, aborted, changes, changing_s, past, allowed_s) == expected


# --- Frame times against the floor ------------------------------------------

def floor_cases(*rows):
    """Rows of program rates, floor rates, factor and what follows; the case
    is named by the first three."""
    return [pytest.param(*row, id=f"{row[0]} against {row[1]}, factor {row[2]}") for row in rows]


@pytest.mark.parametrize("program, floor, factor, status, program_ms, floor_ms, ratio", floor_cases(
    ([20, 25, 40], [100, 200, 250], 15, "within", 40.00, 5.00, 8.00),
    ([40, 20, 25], [250, 100, 200], 15, "within", 40.00, 5.00, 8.00),
    ([20, 25, 40, 50], [100, 200], 15, "within", 32.50, 7.50, 4.33),
    ([0.6, 20, 25, 40, 50], [100, 200, 250], 15, "within", 40.00, 5.00, 8.00),
    # The bash row " 20  25 40 " (the same rates spaced otherwise): the same
    # rates in another sequence and type.
    ((20.0, 25.0, 40.0), (100, 200, 250), 15, "within", 40.00, 5.00, 8.00),
    ([25, 25, 25], [250, 250, 250], 10, "within", 40.00, 4.00, 10.00),
    ([24, 25, 24], [250, 250, 250], 10, "beyond", 41.67, 4.00, 10.42),
    ([24, 25, 24], [250, 250, 250], 10.5, "within", 41.67, 4.00, 10.42),
    ([2.5, 3, 2.8], [70, 80, 66], 7, "beyond", 357.14, 14.29, 25.00),
    ([2.5, 3, 2.8], [30, 35, 40], 10, "beyond", 357.14, 28.57, 12.50),
    ([25, 30, 28], [30, 35, 40], 10, "within", 35.71, 28.57, 1.25),
    ([.5, .5, .5], [1000, 1000, 1000], 2000, "within", 2000.00, 1.00, 2000.00),
    # No verdict where a list is empty or holds something that is no positive
    # rate, or the factor is none.
    ([], [100, 200, 250], 15, "none", None, None, None),
    ([20, 25, 40], [], 15, "none", None, None, None),
    # The bash row "   " (blanks alone): an empty sequence of another type.
    ((), [100, 200, 250], 15, "none", None, None, None),
    ([20, 25, 40], [100, 200, 250], None, "none", None, None, None),
    ([20, 25, 40], [100, 200, 250], 0, "none", None, None, None),
    ([20, 0, 40], [100, 200, 250], 15, "none", None, None, None),
    ([20, -25, 40], [100, 200, 250], 15, "none", None, None, None),
    ([20, "25fps", 40], [100, 200, 250], 15, "none", None, None, None),
    ([20, 25, 40], [100, "2,5", 250], 15, "none", None, None, None),
    ([20, ".", 40], [100, 200, 250], 15, "none", None, None, None),
    # Numbers that no text of Wine's rates holds: an endless rate would make
    # a frame of 0 ms, and a floor of it a ratio divided by zero.
    ([20, math.nan, 40], [100, 200, 250], 15, "none", None, None, None),
    ([20, 25, 40], [100, math.inf, 250], 15, "none", None, None, None),
    ([20, 25, 40], [100, 200, 250], math.inf, "none", None, None, None),
))
def test_frame_time_against_floor(program, floor, factor, status, program_ms, floor_ms, ratio):
    verdict = verdicts.frame_time_against_floor(program, floor, factor)
    assert verdict == FloorVerdict(status, program_ms, floor_ms, ratio, None)


@pytest.mark.parametrize("program, floor, factor, held_ms, floor_slowest_ms, status, allowed_ms", [
    pytest.param(*row, id=f"{row[0]} against {row[1]}, factor {row[2]}, held {row[3]!r} "
                          f"against a slowest span of {row[4]!r}")
    for row in (
        ([20, 25, 40], [100, 200, 250], 15, 150, 10, "within", 150),
        ([20, 25, 40], [100, 200, 250], 15, 151, 10, "hold-beyond", 150),
        ([20, 25, 40], [100, 200, 250], 13, 130, 10, "within", 130),
        ([20, 25, 40], [100, 200, 250], 10.5, 105, 10, "within", 105),
        ([20, 25, 40], [100, 200, 250], 10.5, 106, 10, "hold-beyond", 105),
        # A factor that makes a fraction of a ms: the allowance is rounded down.
        ([20, 25, 40], [100, 200, 250], 10.5, 115, 11, "within", 115),
        ([20, 25, 40], [100, 200, 250], 10.5, 116, 11, "hold-beyond", 115),
        # A median beyond the factor is that failure, whatever the hold.
        ([2.5, 3, 2.8], [70, 80, 66], 7, 200, 16, "beyond", 112),
        # The floor's slowest span alone: the allowance, for what a hold may
        # not tell.
        ([20, 25, 40], [100, 200, 250], 13, None, 8, "within", 104),
        ([20, 25, 40], [100, 200, 250], 13, None, None, "within", None),
        # No verdict on a hold with no floor's span to hold it to, or one in
        # no whole ms.
        ([20, 25, 40], [100, 200, 250], 13, 130, None, "none", None),
        ([20, 25, 40], [100, 200, 250], 13, 130.5, 10, "none", None),
        ([20, 25, 40], [100, 200, 250], 13, "ten", 10, "none", None),
        # Below zero is no time either; the bash table had no such hold.
        ([20, 25, 40], [100, 200, 250], 13, -130, 10, "none", None),
    )
])
def test_hold_against_floor(program, floor, factor, held_ms, floor_slowest_ms, status, allowed_ms):
    verdict = verdicts.frame_time_against_floor(program, floor, factor, held_ms, floor_slowest_ms)
    assert (verdict.status, verdict.allowed_ms) == (status, allowed_ms)


@pytest.mark.parametrize("implementation, config, factor", [
    pytest.param(*row, id=f"the factor for {row[0]} {row[1]!r}") for row in (
        ("dxvk", "", 7),
        ("dxvk", "renderer=vulkan", 7),
        ("wined3d", "renderer=vulkan", 10),
        ("wined3d", "renderer=vulkan,csmt=0x0", 10),
        ("wined3d", "renderer=gl,csmt=0x0", 16),
        ("wined3d", "renderer=gl", 13),
        ("wined3d", "", 13),
    )
])
def test_floor_factor(implementation, config, factor):
    assert verdicts.floor_factor(implementation, config) == factor


# --- Regions scaled to the screen -------------------------------------------

@pytest.mark.parametrize("region, width, height, expected", cases(
    ("1280x720: the region itself", (200, 100, 30, 40), 1280, 720, (200, 100, 30, 40)),
    # The corners are rounded, not the size: rows 1.5 to 14 come to 12, where
    # the height 12.5 rounded alone would be 13.
    ("320x180: a quarter, corners rounded", (100, 50, 10, 6), 320, 180, (25, 12, 3, 2)),
    # A size rounded alone would end at 1921, off the screen.
    ("a region at the picture's edge still ends there", (279, 120, 1001, 600), 1920, 1080, (418, 180, 1502, 900)),
    ("the whole picture at 320x180", (1280, 720, 0, 0), 320, 180, (320, 180, 0, 0)),
))
def test_scaled_region(region, width, height, expected):
    assert verdicts.scaled_region(region, width, height) == expected


# 1366x768 is sold as 16:9 but is not quite; the bash table held no screen.
@pytest.mark.parametrize("width, height", [(1024, 768), (1366, 768)])
def test_scaled_region_not_16_9(width, height):
    with pytest.raises(ValueError, match=f"{width}x{height}"):
        verdicts.scaled_region((200, 100, 30, 40), width, height)


@pytest.mark.parametrize("seconds, frame_ms, half_turn_ms, expected", [
    # A turn held within half a turn, 1.9 s less four of the slowest frames
    # that the floor allows, tells a factor of two only at frames under about
    # 120 ms: at 144 ms, the floor's allowance measured here, it does not, so
    # e2e_keys follows its turns through a longer hold.
    pytest.param(1.324, 144, 2000, False, id="A, 1.324 s at 144 ms: not told"),
    pytest.param(0.45, 192, 2000, False, id="A at the nominal 0.45 s, 192 ms: not told"),
    pytest.param(1.46, 117, 2000, True, id="A, 1.46 s at 117 ms: told"),
    pytest.param(1.42, 120, 2000, False, id="A, 1.42 s at 120 ms: its overhead leaves it short"),
    pytest.param(4, 330, None, True, id="W, 4 s at 330 ms: told"),
    pytest.param(4, 331, None, False, id="W, 4 s at 331 ms: not told"),
    pytest.param(3.07, 192, None, True, id="the followed turn, sixteen frames of 192 ms, as a walk: told"),
    pytest.param(1.9, 100, 2000, False, id="a band past half a turn: its way is not told"),
])
def test_hold_tells(seconds, frame_ms, half_turn_ms, expected):
    assert verdicts.hold_tells(seconds, frame_ms, half_turn_ms) is expected


@pytest.mark.parametrize("step_ms, frame_ms, expected", [
    pytest.param(125, 20, 165, id="fast frames: a step and two frames"),
    pytest.param(125, 192, 509, id="emulated frames"),
    pytest.param(-125, 20, 165, id="a turn to the right"),
    pytest.param(0, 20, 40, id="the turns cancel: two frames"),
    pytest.param(125, 388, 900, id="at the cap"),
    pytest.param(1100, 20, 900, id="a look a second late: never a quarter turn"),
])
def test_follow_window(step_ms, frame_ms, expected):
    assert verdicts.follow_window_ms(step_ms, frame_ms) == expected


@pytest.mark.parametrize("span, within, expected", cases(
    ("before the other key", (1.0, 1.5), (2.0, 3.0), 500),
    ("across its press", (1.5, 2.5), (2.0, 3.0), 500),
    ("wholly within it", (2.25, 2.5), (2.0, 3.0), 0),
    ("across the whole of it", (1.5, 3.5), (2.0, 3.0), 1000),
    ("after its release", (3.0, 3.125), (2.0, 3.0), 125),
))
def test_time_alone_ms(span, within, expected):
    assert verdicts.time_alone_ms(span, within) == pytest.approx(expected)


# --- Keys together ----------------------------------------------------------

@pytest.mark.parametrize("first, second, expected", cases(
    ("whole readings", (10.0, 10.002), (12.5, 12.501), (2498, 2501)),
    ("a reading a hair past a millisecond rounds outwards", (1.0, 1.0), (1.5, 1.5004), (500, 501)),
    ("steps at the same moment", (3.0, 3.0), (3.0, 3.0), (0, 0)),
))
def test_between_ms(first, second, expected):
    assert verdicts.between_ms(first, second) == expected


FOLLOWED = [(1.0, 0.0), (1.2, 200.0), (1.4, 401.0), (1.6, 400.5), (1.8, 401.5), (2.0, 600.0)]


@pytest.mark.parametrize("from_s, to_s, expected", cases(
    ("the still middle", 1.35, 1.85, (1.0, 0.5, 3, 0.4)),
    ("a turn", 1.0, 1.4, (401.0, 401.0, 3, 0.4)),
    ("one look is too few", 1.9, 2.5, None),
    ("none", 5.0, 6.0, None),
))
def test_headings_between(from_s, to_s, expected):
    found = verdicts.headings_between(FOLLOWED, from_s, to_s)
    assert found == (pytest.approx(expected) if expected else None)


@pytest.mark.parametrize("spread_ms, expected", [(0.0, True), (4.0, True), (4.1, False), (120.0, False)])
def test_stood_still(spread_ms, expected):
    assert verdicts.stood_still(spread_ms) is expected


@pytest.mark.parametrize("change_ms, seen_s, frame_ms, expected", cases(
    ("at its speed", 980.0, 1.0, 20, True),
    ("half its speed less two frames", 480.0, 1.0, 20, True),
    ("short of half", 479.0, 1.0, 20, False),
    ("the wrong way", -980.0, 1.0, 20, False),
    ("no more than the fits' scatter, where frames are slow", 4.0, 0.6, 330, False),
    ("a little, where frames are slow", 30.0, 0.6, 330, True),
))
def test_turned_on(change_ms, seen_s, frame_ms, expected):
    assert verdicts.turned_on(change_ms, seen_s, frame_ms) is expected


@pytest.mark.parametrize("looks, expected", cases(
    ("every look new", [(1.0, False), (1.25, False), (1.5, False)], 0.0),
    ("one frame held over two looks", [(1.0, False), (1.25, False), (1.5, True), (1.75, False)], 0.25),
    ("the longest of two runs", [(1.0, False), (1.2, True), (1.4, False), (1.6, True), (1.8, True), (2.0, True)],
     0.6),
    ("stood still throughout", [(1.0, False), (1.5, True), (2.0, True), (3.5, True)], 2.5),
    ("the first look's own flag means nothing", [(1.0, True), (1.5, False)], 0.0),
    ("no looks", [], 0.0),
))
def test_longest_still_s(looks, expected):
    assert verdicts.longest_still_s(looks) == pytest.approx(expected)


@pytest.mark.parametrize("allowed_ms, frame_ms, expected", cases(
    ("the floor's allowance, at fast frames", 320, 40, 320),
    ("four spans, where the program's frames near the allowance", 112, 96, 384),
    ("both alike", 400, 100, 400),
))
def test_still_limit_ms(allowed_ms, frame_ms, expected):
    assert verdicts.still_limit_ms(allowed_ms, frame_ms) == expected


@pytest.mark.parametrize("frame_ms, expected", cases(
    # A frame in; a second, eight frames and 0.3 s, up to a loss of a second
    # and a half or two and a half off a whole turn; eight frames after.
    ("fast frames: two seconds and a half, half a second in, a second after", 80, (0.5, 2.5, 4.0)),
    ("frames of 200 ms: three and a half", 200, (0.5, 3.5, 5.6)),
    ("slow frames: six and a half", 480, (0.5, 6.5, 10.84)),
    ("frames of 820 ms, as emulated on a busy machine: ten and a half", 820, (0.82, 10.5, 17.88)),
))
def test_stop_in_turn(frame_ms, expected):
    assert verdicts.stop_in_turn(frame_ms) == pytest.approx(expected)


@pytest.mark.parametrize("stop_s, low_ms, high_ms, told", cases(
    ("a loss of a second and a half beyond a band of 800 ms", 2.5, 1000, 1800, True),
    ("but not beyond one of 1300 ms", 2.5, 1000, 2300, False),
    ("a loss that a whole turn brings back within the band", 5.7, 1000, 1700, False),
    ("a loss within a quarter second of a whole number of quarter turns", 3.1, 1000, 1100, False),
))
def test_cap_untold(stop_s, low_ms, high_ms, told):
    assert (verdicts.cap_untold(stop_s, low_ms, high_ms) is None) is told


@pytest.mark.parametrize("frame_ms, told", [(20, True), (80, True), (128, True), (150, True), (160, False),
                                             (480, False)])
def test_a_planned_stop_tells_a_cap_at_frames_under_160_ms(frame_ms, told):
    # Played on time, at frames as slow as planned, a hold with a spread of
    # 10 ms and its ends four frames each: beyond, the band of eight frames
    # reaches within a quarter second of the second and a half that a cap
    # loses off a whole turn, where the heading repeats.
    plan = verdicts.stop_in_turn(frame_ms)
    held_ms = plan.hold_s * 1000
    bounds = verdicts.held_key_bounds(held_ms, held_ms + 10, frame_ms)
    assert (verdicts.cap_untold(plan.length_s, bounds.low, bounds.high) is None) is told


@pytest.mark.parametrize("ends, expected", cases(
    ("four of twice the frames at each end", (0, 0, 0, 0), (1830, 2170)),
    ("a long frame at D's press: A's time alone loses it, and four frames at A's release",
     (0, 400, 0, 0), (1510, 2170)),
    ("frames at A's press and D's release: A's time alone gains both", (100, 0, 100, 0), (1830, 2210)),
))
def test_cancelled_bounds(ends, expected):
    # A held 3000 to 3010 ms, D within it 1000 to 1010 ms, at frames of 20 ms.
    bounds = verdicts.cancelled_bounds((3000, 3010), (1000, 1010), 20, ends)
    assert (bounds.low, bounds.high) == expected


def test_a_long_frame_at_a_key_within_the_walk_moves_both_parts_it_bounds():
    search = verdicts.arc_search([(5000, 5010), (1000, 1005), (2000, 2010)], 20, (0, 300, 0, 0))
    assert [(band.low, band.high) for band in search.bands] == [(4700, 5090), (920, 1305), (1920, 2090)]


@pytest.mark.parametrize("frame_ms, a_ends, tells", [
    (54, (120, 300), True),
    (54, (301, 120), False),  # a long frame at A's press
    (54, (120, None), True),  # unmeasured: as long as the frames
    (350, (None, None), False),
    (400, (120, 120), True),
    (401, (120, 120), False),
])
def test_arc_tells(frame_ms, a_ends, tells):
    assert verdicts.arc_tells(frame_ms, a_ends) is tells


def test_arc_restarts():
    # A walk round the corner at frames of up to 84 ms.
    search = verdicts.arc_search([(9344, 9346), (1018, 1021), (2481, 2484)], 84)
    assert verdicts.arc_restarts(search) == [(9008, 1019.5, 2482.5), (9176.5, 1019.5, 2482.5),
                                            (9513.5, 1019.5, 2482.5), (9682, 1019.5, 2482.5)]
