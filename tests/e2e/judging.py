"""Settled screenshots of the program, judged whole against the reference
frame (judge.py): of a known state, or of the turn, walk or walk with a turn
that fits the picture best. A picture that does not match is kept with its
reference frame and a picture of their difference, and the failure names
all three."""
import math
import time
from pathlib import Path
from typing import NamedTuple

import numpy
import pytest
from PIL import Image

import verdicts
from judge import Judgement
from wine import fail_on, program_gone

# The camera as the program starts: in the cell of row 5, column 1, looking
# along +X, its yaw -pi/2 rounded to a float.
START_STATE = (-1.5707963705062866, 2.0, -10.0)


class Picture(NamedTuple):
    """A settled screenshot, and what Wine had counted when it was taken."""
    name: str
    pixels: numpy.ndarray
    frames: int
    abort: str | None


class Judged(NamedTuple):
    """A picture against the reference frame of STATE, which a fit found
    after FITTED (ms of a turn or walk; None where the state was given)."""
    picture: Picture
    fitted: float | tuple | None
    state: tuple
    judgement: Judgement
    kept: tuple[Path, ...]

    @property
    def matches(self):
        return self.judgement.matches

    def describe(self):
        fitted = ""
        if isinstance(self.fitted, tuple):
            fitted = "fitted " + " + ".join(f"{ms:.1f}" for ms in self.fitted) + " ms, "
        elif self.fitted is not None:
            fitted = f"fitted {self.fitted:.2f} ms, "
        kept = f"; kept: {', '.join(str(path) for path in self.kept)}" if not self.matches else ""
        return (f"{self.picture.name}: {fitted}state={self.state[0]:.6f} {self.state[1]:.6f} {self.state[2]:.6f} "
                f"{self.judgement.describe()}{kept}")


def settle_seconds(run, program):
    """How long a picture may take to settle, or to change: 40 of the
    longest frame times measured, and the settle time at the least."""
    return max(run.settings.settle_seconds, 40 * (program.slowest_frame_ms() or 0) / 1000)


def settled_picture(run, program, name):
    """A screenshot of a picture that has stopped changing: taken again, two
    frame times and more apart, until two in a row are the same pixel for
    pixel with frames presented between them, so that no frame still to
    come can change it. Kept as NAME.png."""
    run.wait_for_spans(program, 1, "it presented frames")
    seconds = settle_seconds(run, program)
    begun = time.monotonic()
    changes, changing = 0, 0.0
    before = run.screen.screenshot()
    spans_at_before = len(program.rates())
    while True:
        time.sleep(2 * program.slowest_frame_ms() / 1000 + 0.05)
        after = run.screen.screenshot()
        rates = program.rates()
        same = numpy.array_equal(before, after)
        aborted = program.abort_line() is not None
        if not same and not aborted:
            changes += 1
            changing = time.monotonic() - begun
        step = verdicts.settle_step(same, len(rates) > spans_at_before, aborted, changes, changing,
                                    time.monotonic() - begun >= seconds, seconds)
        if step == "settled":
            break
        if step == "changing":
            pytest.fail(f"{name}: the picture did not settle: it changed in {changes} looks in a row, each two "
                        f"frame times and more apart (frames of up to {program.slowest_frame_ms()} ms), before any "
                        "abort")
        if step == "late":
            pytest.fail(f"{name}: the picture did not settle within {seconds:.0f} s: it still changed "
                        f"{changing:.1f} s on, before any abort")
        if step == "no-frames":
            program_gone(program, f"{name}: the program presented no frame within {seconds:.0f} s")
        if step == "unsettled":
            program_gone(program, f"{name}: the picture did not settle within {seconds:.0f} s")
        if not program.alive():
            program_gone(program, f"the program ended before its picture {name} settled")
        if not same:
            before = after
        spans_at_before = len(rates)
    picture = Picture(name, after, program.frames_counted(), program.abort_line())
    if not program.alive():
        program_gone(program, f"the program ended before its picture {name} was taken")
    Image.fromarray(after).save(run.pictures / f"{name}.png")
    return picture


def difference_picture(first, second):
    """Where two pictures differ, each channel's difference four times over:
    black where they agree."""
    difference = numpy.abs(first.astype(numpy.int16) - second.astype(numpy.int16)) * 4
    return numpy.clip(difference, 0, 255).astype(numpy.uint8)


def judged(run, picture, fitted, state, judgement):
    """The judgement, its reference frame kept beside the picture, and
    where they do not match, a picture of their difference too."""
    folder = run.pictures
    Image.fromarray(judgement.reference).save(folder / f"{picture.name}-reference.png")
    kept = (folder / f"{picture.name}.png", folder / f"{picture.name}-reference.png")
    if not judgement.matches:
        Image.fromarray(difference_picture(picture.pixels, judgement.reference)).save(
            folder / f"{picture.name}-difference.png")
        kept += (folder / f"{picture.name}-difference.png",)
    return Judged(picture, fitted, state, judgement, kept)


def judge_frame(run, program, name, kind="compare", start=START_STATE, fit=None, either_way=False):
    """A settled screenshot judged whole against the reference frame: of the
    state START (compare), or of the turn or walk from START that fits it
    best over the times FIT (from, to)."""
    picture = settled_picture(run, program, name)
    fitted, state = None, start
    if kind != "compare":
        fitted, state = run.judge.fit(picture.pixels, kind, start, fit[0], fit[1], either_way)
    return judged(run, picture, fitted, state, run.judge.compare(picture.pixels, state))


def expect_match(program, judgement, what):
    """The judged picture matches its reference frame: else a failure (a skip
    where Wine's abort came first) naming the picture, the reference and
    their difference. Returns the judged picture."""
    if not judgement.matches:
        fail_on(program, judgement.picture, f"{what}: the picture is not the reference frame: "
                                            f"{judgement.describe()}")
    print(f"ok: {judgement.describe()}")
    return judgement


def fit_arc_sought(judge, pixels, start, search):
    """The walk, the walk while turning and the walk after it that PIXELS
    show from START, fitted within SEARCH (verdicts.arc_search) from its
    guess; where that does not match, sought again from each of
    verdicts.arc_restarts in turn until one matches, as the simplex may
    settle where a path within the bands fits better. The best fit is kept:
    one that matches, or else the least mean. Returns the three times, the
    state and the judgement."""
    fitted, state = judge.fit_arc(pixels, start, search.guess, search.low, search.high)
    judgement = judge.compare(pixels, state)
    if not judgement.matches:
        for guess in verdicts.arc_restarts(search):
            again, again_state = judge.fit_arc(pixels, start, guess, search.low, search.high)
            again_judgement = judge.compare(pixels, again_state)
            # A match may have a greater mean than a fit off along a few
            # edges: a match comes first.
            if (not again_judgement.matches, again_judgement.mean) < (not judgement.matches, judgement.mean):
                fitted, state, judgement = again, again_state, again_judgement
            if judgement.matches:
                break
    return fitted, state, judgement


def region_means(picture, region):
    """The mean red, green and blue (0..1) of a region (width, height, x, y),
    which must lie wholly in the picture."""
    width, height, x, y = region
    rows, columns = picture.shape[:2]
    if x < 0 or y < 0 or x + width > columns or y + height > rows or width <= 0 or height <= 0:
        raise ValueError(f"the region {region} is not wholly in a {columns}x{rows} picture")
    means = picture[y:y + height, x:x + width].reshape(-1, 3).mean(axis=0) / 255
    return tuple(float(m) for m in means)


def picture_difference(first, second):
    """The mean difference over all channels, in levels of 255, and the
    share of channels (percent) more than 2 levels apart."""
    if first.shape != second.shape:
        return math.inf, 100.0
    difference = numpy.abs(first.astype(numpy.int16) - second.astype(numpy.int16))
    return float(difference.mean()), float((difference > 2).mean() * 100)
