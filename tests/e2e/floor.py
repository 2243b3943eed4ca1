"""The platform's floor, and the program's frames held to it.

The floor is the program's kind of window, swap chain and message loop with
a frame that only clears and presents (tools/ClearPresentFloor), run on the
same display under the same Direct3D configuration. The program's frames
may take the configuration's factor times the floor's; more is the
program's own slowness. The floor measured before the program starts is
the one every allowance grows from: one measured again beside the program,
where the program seems over its factor, may clear the program of
slowness, but it shares the processor with the program's own drawing, so
it never widens an allowance.
"""
import subprocess
from typing import NamedTuple

import pytest

import verdicts
from waiting import wait_until
from wine import FLOOR_TITLE

# Wine's spans of frames measured of the floor, and of the program before its
# frame times are held to the floor's.
FLOOR_SPANS = 3


class Floor(NamedTuple):
    rates: list
    median_ms: float
    slowest_ms: int
    factor: float

    def allowed_ms(self):
        """The slowest frames of a span that the floor allows the program."""
        return int(self.factor * self.slowest_ms)

    def describe(self):
        return f"a median frame of {self.median_ms:.2f} ms, {self.slowest_ms} ms in its slowest span"


def measure_floor(run, name="floor"):
    """The floor on RUN's display and Wine, until Wine has measured
    FLOOR_SPANS spans of its frames; then ended with Escape."""
    run.floor_measurements += 1
    floor = run.start(f"{name}-{run.floor_measurements}", program=run.settings.floor)

    def still_runs():
        if floor.alive():
            return
        abort = floor.abort_line()
        if abort:
            pytest.skip(f"Wine ended the floor by its own abort after about {floor.frames_counted()} frames "
                        f"({abort}), before it had measured them; what needed them is left unjudged")
        pytest.fail(f"the floor ended before Wine measured its frames (its log: {floor.log_path})")

    if not wait_until(lambda: len(floor.rates()) >= FLOOR_SPANS,
                      run.settings.start_seconds + run.settings.settle_seconds, interval=0.2, check=still_runs):
        floor.end(run.screen)
        pytest.fail(f"Wine measured no {FLOOR_SPANS} spans of the floor's frames in time")
    rates = floor.rates()[:FLOOR_SPANS]
    windows = run.screen.windows_titled(FLOOR_TITLE)
    if not windows or not run.screen.focus(windows[0]):
        floor.end(run.screen)
        pytest.fail("the floor's window is not to be seen, or did not take the focus")
    run.screen.tap("Escape")
    try:
        floor.process.wait(run.settings.exit_seconds)
    except subprocess.TimeoutExpired:
        floor.end(run.screen)
        pytest.fail(f"the floor did not end within {run.settings.exit_seconds:.0f} s of Escape")
    floor.end()
    measured = Floor(rates, verdicts.median([1000 / r for r in rates]), verdicts.slowest_frame_ms(rates),
                     verdicts.floor_factor(run.wine.implementation, run.settings.wine_d3d_config))
    print(f"the floor presented at {rates} frames a second: {measured.describe()}")
    return measured


def check_floor(run, program, held_ms=None, held_rates=""):
    """The program's median frame time over Wine's spans so far is at most
    the configuration's factor times the floor's, and HELD_MS, the slowest
    span across a hold, at most as many times the floor's slowest span.
    Where either is more, the floor is measured once more, there and then,
    beside the program (the machine may have grown busier), for this check
    alone; only where the program is over that floor's too does it fail."""
    floor = run.floor
    if floor is None:
        pytest.fail("the program's frame times were wanted, but no floor was measured to hold them to")
    run.wait_for_spans(program, FLOOR_SPANS, f"Wine measured {FLOOR_SPANS} spans of its frames")
    rates = program.rates()
    verdict = verdicts.frame_time_against_floor(rates, floor.rates, floor.factor, held_ms, floor.slowest_ms)
    earlier = ""
    if verdict.status in ("beyond", "hold-beyond"):
        earlier = floor.describe()
        print(f"note: the program's frames (a median of {verdict.program_median_ms} ms"
              f"{f', {held_ms} ms across the hold' if held_ms else ''}) came over {floor.factor:g} times the "
              f"floor's ({earlier}): the floor is measured again, now, for this check alone")
        floor = measure_floor(run, "floor-beside")
        verdict = verdicts.frame_time_against_floor(rates, floor.rates, floor.factor, held_ms, floor.slowest_ms)
    beside = "on this machine, display and configuration" + (
        f", measured beside it (before it started: {earlier})" if earlier else "")
    if verdict.status == "beyond":
        pytest.fail(f"the program's median frame took {verdict.program_median_ms} ms (spans at {rates} frames a "
                    f"second), {verdict.ratio} times the {verdict.floor_median_ms} ms of the floor that only "
                    f"clears and presents, {beside}: more than {floor.factor:g} times is the program's own "
                    "slowness, not the machine's")
    if verdict.status == "hold-beyond":
        pytest.fail(f"the program's frames took up to {held_ms} ms across the hold ({held_rates}), more than "
                    f"{floor.factor:g} times the {floor.slowest_ms} ms of the slowest span of the floor that only "
                    f"clears and presents, {beside}: the program's own slowness, not the machine's")
    if verdict.status == "none":
        pytest.fail(f"no frame times to hold against the floor: the program's spans {rates}, the floor's "
                    f"{floor.rates}")
    print(f"ok: a median frame of {verdict.program_median_ms} ms, {verdict.ratio} times the floor's "
          f"{verdict.floor_median_ms} ms, within {floor.factor:g} times"
          + (f"; {held_ms} ms across the hold, within {verdict.allowed_ms} ms" if held_ms else ""))


def planned_frame_ms(run, program):
    """The frames a step's length is planned for: twice the program's
    slowest span so far, within the slowest that the floor allows (where
    the program has shown no span yet, that). A floor measured on a busy
    machine allows frames far slower than the program's; a step planned
    at those would run for minutes. Where the program slows further, a
    verdict its step cannot tell is untold; no allowance grows with a
    plan."""
    slowest = program.slowest_frame_ms()
    allowed = run.floor.allowed_ms()
    return allowed if slowest is None else min(allowed, 2 * slowest)
