"""Keys played in the program's window, turns followed while they are held,
and what the program counted for them.

Keys are pressed and released from this process (xdisplay), which times
them. While keys are down the screen is looked at, 320 wide: often near
each key, where the frame in progress at the key is measured, and every
TRACKED_LOOK_SECONDS between, where a turn is followed. Each step returns
what it found (the settled picture judged, the fitted times, the bands they
are held to, what the machine was too slow to tell), and the tests assert
on it.
"""
import contextlib
import hashlib
import math
import os
import signal
import time
from typing import NamedTuple

import numpy

import verdicts
from floor import check_floor, planned_frame_ms
from judging import expect_match, fit_arc_sought, judge_frame, judged, settled_picture
from wine import program_gone

# While a turn is followed, the time between two looks; near a key, where
# the frame in progress at it is measured, the time between two looks and
# how near.
TRACKED_LOOK_SECONDS = 0.125
NEAR_LOOK_SECONDS = 0.03
NEAR_KEY_SECONDS = 0.4


class Look(NamedTuple):
    """A 320-wide sample of the screen, the clock readings around its
    screenshot, and a digest that is the same for the same picture."""
    before: float
    after: float
    pixels: numpy.ndarray
    seen: bytes

    @property
    def taken(self):
        """Midway across the screenshot, which a starved machine may slow."""
        return (self.before + self.after) / 2


def take_look(run):
    step = max(1, run.screen.width // 320)
    before = time.monotonic()
    pixels = numpy.ascontiguousarray(run.screen.screenshot()[::step, ::step])
    after = time.monotonic()
    return Look(before, after, pixels, hashlib.blake2b(pixels.tobytes(), digest_size=16).digest())


def look_interval(since_key_s, to_key_s):
    near = since_key_s < NEAR_KEY_SECONDS or to_key_s < NEAR_KEY_SECONDS
    return NEAR_LOOK_SECONDS if near else TRACKED_LOOK_SECONDS


class Played(NamedTuple):
    """Keys as they were played: each step's clock readings (before, after)
    in s, the looks (the first taken before the first step), and the
    slowest span of Wine's across the play, with its spans for the
    record."""
    times: list
    looks: list
    frame_ms: int
    rates: str

    def between_ms(self, first, second):
        return verdicts.between_ms(self.times[first], self.times[second])

    def looks_while(self, first, second):
        """The looks taken from step FIRST to step SECOND."""
        return [look for look in self.looks if self.times[first][1] <= look.before and look.after <= self.times[second][0]]


def play(run, program, steps):
    """Plays STEPS in the program's window, each (seconds after the first,
    what): ("down", KEY), ("up", KEY), or ("stop",) and ("continue",),
    SIGSTOP and SIGCONT of the program's process; looking all along. From
    the start of a span of Wine's that holds nothing of what came before
    (the judge's work on the last picture slows the program's frames). The
    span that holds a stop is left out of the frames across the play, as its
    frame is the stop; those frames must pass the floor's check."""
    spans = len(program.rates())
    if spans:
        run.wait_for_spans(program, spans + 1, "keys were pressed")
    pid = None
    if any(what[0] == "stop" for _, what in steps):
        pid = run.screen.window_pid(run.program_window(program))
        if not pid:
            program_gone(program, "the program's window names no process to stop")
    run.focus(program)
    spans_before = len(program.rates())
    stop_spans = []

    def act(what):
        if what[0] == "down":
            return lambda: run.screen.key_down(what[1])
        if what[0] == "up":
            return lambda: run.screen.key_up(what[1])
        if what[0] == "stop":
            return lambda: run.stop_process(program, pid)
        # The span that holds the stop is the next one written: while the
        # program is stopped it writes nothing.
        return lambda: (stop_spans.append(len(program.rates())), os.kill(pid, signal.SIGCONT))

    looks = [take_look(run)]
    try:
        times = run.screen.play([(at, act(what)) for at, what in steps], lambda: looks.append(take_look(run)),
                                look_interval)
    finally:
        if pid:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)
    spans_after = len(program.rates())
    run.wait_for_spans(program, spans_after + 1, "Wine measured the frames of the keys played")
    kept = [rate for number, rate in enumerate(program.rates()[:spans_after + 1])
            if number >= spans_before and number not in stop_spans]
    played = Played(times, looks, verdicts.slowest_frame_ms(kept), verdicts.rate_range(kept))
    check_floor(run, program, played.frame_ms, played.rates)
    return played


# The frame in progress at a key

def begun_in_motion(played, step):
    """How long the frame in progress at step STEP can have run before it,
    in ms, where the picture moved before it (frame_begun_before_ms)."""
    return verdicts.frame_begun_before_ms([(look.before, look.after, look.seen) for look in played.looks],
                                          played.times[step])


def first_change(played, step):
    """The index in PLAYED's looks of the first that changed after step
    STEP, from the picture at rest before it (None where none changed)."""
    rest = [look for look in played.looks if look.after <= played.times[step][0]] or played.looks[:1]
    return verdicts.first_change_after([(look.before, look.after, look.seen) for look in played.looks],
                                       played.times[step], rest[-1].seen)


def begun_at_rest(run, played, step, kind, start, sign):
    """How long the frame in progress at step STEP can have run before it,
    in ms, where the picture stood still at START before it: the turn or
    walk (KIND, the way SIGN) that the first look to change shows, counted
    from that frame's start; None where no look changed, or the first went
    the other way or further than the search reaches."""
    number = first_change(played, step)
    if number is None:
        return None
    most = verdicts.HALF_TURN_MS - 1 if kind == "turn" else 2 * verdicts.HALF_TURN_MS
    ms, _ = run.judge.fit(played.looks[number].pixels, kind, start, 1, most, either_way=True)
    # A look that went the other way, or beyond the search, measures
    # nothing: the program's own fault must not widen its band.
    if ms * sign <= 0 or abs(ms) >= most - 1:
        return None
    return abs(ms) + verdicts.STILL_MS


def described_ends(ends):
    return ", ".join("unmeasured" if end is None else f"{end:.0f} ms" for end in ends)


# A held key's count

class HeldCount(NamedTuple):
    """What the program counted for a key held between SHORTEST and LONGEST
    ms (COUNTED, fitted from the settled picture; SIGN -1 for a key that
    counts backwards), at frames of up to FRAME_MS, with what was measured
    of the frames in progress at the keys that bound it (ENDS), and the band
    that allows (BOUNDS); ALLOWED_MS the slowest frames the floor allows."""
    what: str
    shortest: int
    longest: int
    sign: int
    frame_ms: int
    rates: str
    ends: tuple
    bounds: verdicts.HeldBounds
    counted: float
    allowed_ms: int

    @property
    def band(self):
        return (self.bounds.low, self.bounds.high) if self.sign > 0 else (-self.bounds.high, -self.bounds.low)

    @property
    def fit_range(self):
        fit = self.bounds.fit_from, self.bounds.fit_to
        return fit if self.sign > 0 else (-fit[1], -fit[0])

    @property
    def within(self):
        return verdicts.count_within_band(self.counted, self.sign, self.bounds.low, self.bounds.high,
                                          self.bounds.way_told)

    def describe(self):
        low, high = self.band
        return (f"{self.what}: the program counted {self.counted:.2f} ms; held {self.shortest} to {self.longest} ms, "
                f"which allows {low} to {high} ms at frames of up to {self.frame_ms} ms ({self.rates}; the frames "
                f"in progress at its ends ran up to {described_ends(self.ends)} before them)")

    def untold(self):
        """What the frames were too slow to tell: a turn's way, where the
        band reaches half a turn, and a speed off by a factor of two."""
        low, high = self.band
        why = []
        if not self.bounds.way_told:
            why.append(f"its band, {low} to {high} ms, reaches half a turn, {verdicts.HALF_TURN_MS} ms, so a turn "
                       "the wrong way would count as one the right way")
        if not self.bounds.factor_told:
            why.append(f"half the speed would count up to {self.bounds.half_most} ms and twice the speed from "
                       f"{self.bounds.twice_least} ms, not both outside {low} to {high} ms, so a speed off by a "
                       "factor of two cannot be told")
        return [f"{self.what}: held {self.shortest} to {self.longest} ms against frames of up to {self.frame_ms} ms "
                f"({self.rates}): {reason}; the floor allows frames of up to {self.allowed_ms} ms: the machine is "
                "too slow to tell" for reason in why]


def held_count(run, played, what, sign, ends, held=None):
    """The band of a key held from step 0 to step 1 of PLAYED (or HELD,
    shortest and longest), ENDS measured at its two keys; its count still to
    be fitted. A turn is followed while held, so its way is never in doubt."""
    shortest, longest = held or played.between_ms(0, 1)
    bounds = verdicts.held_key_bounds(shortest, longest, played.frame_ms, press_ms=ends[0] or 0,
                                      release_ms=ends[-1] or 0)
    return HeldCount(what, shortest, longest, sign, played.frame_ms, played.rates, ends, bounds, float("nan"),
                     run.floor.allowed_ms())


# The steps

class HeldWalk(NamedTuple):
    count: HeldCount
    judged: object
    played: Played


def held_walk(run, program, name, key, seconds, start, sign, what):
    """KEY (W, or S for SIGN -1) held SECONDS from START: the settled
    picture fitted as a walk over a range that leaves out zero (where a key
    that did nothing would fit) and reaches twice the band (where a speed
    off by a factor is found), and must match it: the next steps start from
    the state it shows."""
    played = play(run, program, [(0, ("down", key)), (seconds, ("up", key))])
    ends = (begun_at_rest(run, played, 0, "walk", start, sign), begun_in_motion(played, 1))
    count = held_count(run, played, what, sign, ends)
    judgement = expect_match(program, judge_frame(run, program, name, "walk", start, count.fit_range), what)
    return HeldWalk(count._replace(counted=judgement.fitted), judgement, played)


class Followed(NamedTuple):
    """What follow_looks found: the last look's heading, each look's (when
    it was taken, its heading), notes of late looks caught up, why the turn
    fails (a look at the edge of a window short of the widest), and why it
    is untold (one at the edge of the widest)."""
    last: float
    headings: list
    notes: list
    failure: str | None
    untold: list


def follow_looks(judge, looks, start, allowed_ms, right_ms):
    """The turn, in ms of a held turn key, that LOOKS (each the clock reading
    when it was taken, and a 320-wide sample of the screen) show from START:
    each fitted within follow_window_ms of where RIGHT_MS(from, to), the turn
    at the right speed between two clock readings, leads from the last, a
    window that a turn at the right speed, at frames of up to ALLOWED_MS,
    never reaches the edge of. Only near: facing a wall one unit away looks
    the same as facing its neighbour a quarter turn on, and down a corridor
    each way alike. A look at the edge is a turn more than twice as fast,
    unless the look before was late (a frame held up) and this one is
    within twice the speed of the one before it; where the window had to
    stop short (the looks came too far apart), the turn is untold."""
    wide = verdicts.FOLLOW_WINDOW_MOST_MS
    last, previous = 0.0, looks[0][0] if looks else 0.0
    headings, notes, untold = [(previous, 0.0)], [], []
    for number, (taken, look) in enumerate(looks, 1):
        step = right_ms(previous, taken)
        window = verdicts.follow_window_ms(step, allowed_ms)
        led = last + step
        heading, _ = judge.fit(look, "turn", start, led - window, led + window)
        if abs(heading - led) >= window - 1:
            # A frame held up by a busy machine makes one look late and the
            # next catch up: sought again in the widest window, and held to
            # twice the speed over the two intervals.
            caught, _ = judge.fit(look, "turn", start, led - wide, led + wide)
            before_taken, before_heading = headings[-2] if len(headings) > 1 else headings[-1]
            two_step = right_ms(before_taken, taken)
            two = verdicts.follow_window_ms(two_step, allowed_ms)
            if abs(caught - led) < wide - 1 and abs(caught - before_heading - two_step) < two - 1:
                notes.append(f"look {number} caught up a late one: {caught - before_heading:.0f} ms on from the one "
                             f"before it, where the right speed leads {two_step:.0f} ms, within {two:.0f} ms")
                heading = caught
            else:
                why = (f"look {number} of {len(looks)}, {(taken - previous) * 1000:.0f} ms after the last, found the "
                       f"turn {heading - last:.0f} ms on, {heading - led:+.0f} ms from where the right speed leads, "
                       f"at the edge of the {window:.0f} ms that twice the speed reaches at frames of up to "
                       f"{allowed_ms} ms")
                if window < wide:
                    return Followed(last, headings[1:], notes, why, untold)
                untold.append(why)
        last, previous = heading, taken
        headings.append((taken, heading))
    return Followed(last, headings[1:], notes, None, untold)


def followed(run, looks, start, right_ms, what):
    """follow_looks over LOOKS (Look), its notes printed."""
    found = follow_looks(run.judge, [(look.taken, look.pixels) for look in looks], start, run.floor.allowed_ms(),
                         right_ms)
    for note in found.notes:
        print(f"note: {what}: {note}")
    return found._replace(untold=[f"{what}: {why}; the looks came too far apart to follow: the machine is too slow "
                                  "to tell" for why in found.untold])


class FollowedTurn(NamedTuple):
    count: HeldCount
    followed: Followed
    judged: object
    played: Played
    seconds: float


def followed_turn(run, program, name, key, start, sign, what, seconds=None):
    """A held turn key (A, or D for SIGN -1), judged with a speed off by a
    factor of two and its way told at the frames it is planned for
    (floor.planned_frame_ms). A picture tells a heading only within half a turn, and a hold
    within that tells a factor of two only at frames under about 120 ms
    (verdicts.hold_tells): so the key is held for sixteen such frames, and
    the turn followed through the looks while it is down, each a small step
    from the last; the settled picture is fitted within half a turn of where
    they lead, and must match it. SECONDS, where given, is the hold planned
    for a turn before it, which this one is to undo."""
    seconds = seconds or verdicts.hold_seconds(0.45, 600, planned_frame_ms(run, program))
    played = play(run, program, [(0, ("down", key)), (seconds, ("up", key))])
    ends = (begun_at_rest(run, played, 0, "turn", start, sign), begun_in_motion(played, 1))
    count = held_count(run, played, what, sign, ends)
    turn = followed(run, played.looks_while(0, 1), start, lambda previous, taken: sign * (taken - previous) * 1000,
                    f"{what} (followed while held)")
    print(f"followed through {len(turn.headings)} looks while {key} was held, to {turn.last:.0f} ms")
    # The count ended a look's interval, and a few frames, beyond the last
    # look: within half a turn of it, where one heading is told.
    half = verdicts.HALF_TURN_MS - 1
    judgement = expect_match(program, judge_frame(run, program, name, "turn", start, (turn.last - half, turn.last + half)),
                             what)
    return FollowedTurn(count._replace(counted=judgement.fitted), turn, judgement, played, seconds)


class WentOn(NamedTuple):
    """Whether the walk went on once A was let go: the longest that one
    picture stayed among the looks while W was still held, the most a frame
    may take, and why it is untold (None where told)."""
    still_s: float
    limit_ms: int
    looks: int
    seconds: float
    untold: str | None


class WalkWithATurn(NamedTuple):
    """The walk with a turn: each part's (name, shortest, longest) and band,
    the fitted times of the three parts, the judged picture, and whether the
    walk went on after it; why the path is untold (None where told)."""
    parts: list
    bands: tuple
    fitted: tuple
    judged: object
    went_on: WentOn
    frame_ms: int
    rates: str
    path_untold: str | None

    def parts_within(self):
        return [band.low <= ms <= band.high for band, ms in zip(self.bands, self.fitted)]

    def describe(self, part):
        name, shortest, longest = self.parts[part]
        band = self.bands[part]
        return (f"{name}: the program counted {self.fitted[part]:.1f} ms; held {shortest} to {longest} ms, which "
                f"allows {band.low} to {band.high} ms at frames of up to {self.frame_ms} ms ({self.rates}); "
                f"{self.judged.describe()}")


def walk_with_a_turn(run, program, name, start, before_s, turn_s, after_s):
    """W held throughout; A pressed BEFORE_S on and let go TURN_S later; W
    let go AFTER_S after that. While W is held after A is let go, the walk
    goes on: no picture stays for as long as a frame may take
    (still_limit_ms). The settled picture is fitted as the walk, the walk
    while turning and the walk after it, from START, each part held to its
    band at the frames across the play; the turn sought from half its band
    to twice it."""
    steps = [(0, ("down", "w")), (before_s, ("down", "a")), (before_s + turn_s, ("up", "a")),
             (before_s + turn_s + after_s, ("up", "w"))]
    played = play(run, program, steps)
    times, frame_ms = played.times, played.frame_ms
    w_down, a_down, a_up, w_up = range(4)

    # From the first picture after A's release (the frame in progress there
    # may be a long one) until W's release: a program that walks keeps no
    # picture for longer than a frame may take, however its frames come; one
    # that forgot W with A keeps one throughout. Where no picture changed,
    # the window is all the looks from A's release.
    limit = verdicts.still_limit_ms(run.floor.allowed_ms(), frame_ms)
    changed = first_change(played, a_up)
    window = [look for number, look in enumerate(played.looks)
              if (times[a_up][0] <= look.taken if changed is None else number >= changed)
              and look.taken <= times[w_up][0]]
    seconds = window[-1].taken - window[0].taken if len(window) > 1 else 0.0
    still = verdicts.longest_still_s([(look.taken, number > 0 and look.seen == window[number - 1].seen)
                                      for number, look in enumerate(window)])
    went_on_untold = None
    if len(window) < 2 or seconds <= limit / 1000:
        went_on_untold = (f"whether the walk went on after A was let go: the looks while W was still held "
                          f"({len(window)} of {len(played.looks)}) span {seconds:.2f} s, no more than the {limit} ms a "
                          f"frame may take (frames of up to {frame_ms} ms): the machine was too slow to look")
    went_on = WentOn(still, limit, len(window), seconds, went_on_untold)

    ends = (begun_at_rest(run, played, w_down, "walk", start, 1), begun_in_motion(played, a_down),
            begun_in_motion(played, a_up), begun_in_motion(played, w_up))
    parts = [("the walk before the turn", *played.between_ms(w_down, a_down)),
             ("the turn while walking", *played.between_ms(a_down, a_up)),
             ("the walk after it", *played.between_ms(a_up, w_up))]
    search = verdicts.arc_search([(shortest, longest) for _, shortest, longest in parts], frame_ms,
                                 tuple(end or 0 for end in ends))
    picture = settled_picture(run, program, name)
    fitted, state, judgement = fit_arc_sought(run.judge, picture.pixels, start, search)
    # A picture of one colour (the eye out in the dark, facing away from the
    # maze) is the frame of every path that ends so: it tells none.
    if judgement.matches and int(picture.pixels.max()) - int(picture.pixels.min()) <= 2:
        print(f"{name}: the picture is of one colour, which tells no path")
        judgement = judgement._replace(matches=False)
    arc = judged(run, picture, fitted, state, judgement)
    # A's ends measure how long the picture had stood before each key: a
    # long frame, where the view moved while A was down (from four frames
    # after its press: the frames already under way show the walk before);
    # where it did not, the program stood still, and they excuse nothing.
    held_a = [look for look in played.looks_while(a_down, a_up)
              if look.before >= times[a_down][1] + verdicts.KEY_LATE_FRAMES * frame_ms / 1000]
    moved = len(held_a) < 2 or any(later.seen != earlier.seen for earlier, later in zip(held_a, held_a[1:]))
    a_ends = ends[a_down:a_up + 1] if moved else (None, None)
    path_untold = None
    if not arc.matches and not verdicts.arc_tells(frame_ms, a_ends):
        path_untold = (f"the path round the corner: at frames of up to {frame_ms} ms ({played.rates}), the frames in "
                       f"progress at A's press and release having run up to {described_ends(a_ends)} "
                       f"before them, the walk with a turn has straight steps that may fit no arc (told at frames of "
                       f"up to {verdicts.ARC_FRAMES_MOST_MS} ms, and up to {verdicts.ARC_END_FRAME_MOST_MS} ms at "
                       f"A's keys): the machine is too slow; {arc.describe()}")
    print(f"{name}: the frames in progress at W's press, A's press and release and W's release ran up to "
          f"{described_ends(ends)} before them")
    return WalkWithATurn(parts, search.bands, fitted, arc, went_on, frame_ms, played.rates, path_untold)


class StoppedTurn(NamedTuple):
    """A turn held while the program was stopped for STOPPED_S: its count,
    the follow through the looks, the judged picture, and why a frame capped
    at a second is untold (None where told)."""
    count: HeldCount
    stopped_s: float
    followed: Followed
    judged: object
    cap_untold: str | None


def stopped_turn(run, program, name, start, what):
    """A held, and the program stopped (SIGSTOP, then SIGCONT) while it is
    down, as verdicts.stop_in_turn plans it at the slowest frames that the
    floor allows: its clock counts the stop as one long frame, and the turn
    goes on by the whole stop. Followed while held, but for the looks while
    the program was stopped and a few frames after; the settled picture is fitted within half a
    turn of where they lead, and must match it."""
    plan = verdicts.stop_in_turn(planned_frame_ms(run, program))
    steps = [(0, ("down", "a")), (plan.at_s, ("stop",)), (plan.at_s + plan.length_s, ("continue",)),
             (plan.hold_s, ("up", "a"))]
    played = play(run, program, steps)
    stopped_s = played.times[2][0] - played.times[1][1]
    # The frame in progress at the stop presents once the program goes on,
    # and the next counts the stop: the looks follow again four frames on.
    resumed = played.times[2][1] + verdicts.KEY_LATE_FRAMES * played.frame_ms / 1000
    looks = [look for look in played.looks
             if played.times[0][1] <= look.before and look.after <= played.times[3][0]
             and (look.after <= played.times[1][0] or look.before >= resumed)]
    ends = (begun_at_rest(run, played, 0, "turn", start, 1), begun_in_motion(played, 3))
    count = held_count(run, played, what, 1, ends, held=played.between_ms(0, 3))
    turn = followed(run, looks, start, lambda previous, taken: (taken - previous) * 1000,
                    f"{what} (followed while held)")
    # Where the right speed leads from the last look to the release.
    last_taken = turn.headings[-1][0] if turn.headings else played.times[0][1]
    led = turn.last + ((played.times[3][0] + played.times[3][1]) / 2 - last_taken) * 1000
    print(f"{name}: stopped {stopped_s:.2f} s from {played.times[1][1] - played.times[0][0]:.2f} s into the turn; "
          f"followed through {len(turn.headings)} looks to {turn.last:.0f} ms, leading to {led:.0f} ms")
    half = verdicts.HALF_TURN_MS - 1
    judgement = expect_match(program, judge_frame(run, program, name, "turn", start, (led - half, led + half)), what)
    low, high = count.band
    return StoppedTurn(count._replace(counted=judgement.fitted), stopped_s, turn, judgement,
                       verdicts.cap_untold(stopped_s, low, high))


class TurnsTogether(NamedTuple):
    """A held with D pressed and let go within: what the looks showed while
    both were down (STILL) and after D was let go (AGAIN), each None where
    too few were taken, with why; the count of A's time alone, and the
    judged picture."""
    still: verdicts.Headings | None
    again: verdicts.Headings | None
    still_untold: str | None
    again_untold: str | None
    count: HeldCount
    followed: Followed
    judged: object


def turns_together(run, program, name, start, first_s, both_s, after_s):
    """A held; D pressed FIRST_S on and let go BOTH_S later, A let go AFTER_S
    after that; followed while A is held. While both are down the turns
    cancel: the view stands still; after D is let go it turns again. The
    settled picture is fitted as one turn of A's time alone less D's, within
    half a turn of where the looks lead, and must match it."""
    steps = [(0, ("down", "a")), (first_s, ("down", "d")), (first_s + both_s, ("up", "d")),
             (first_s + both_s + after_s, ("up", "a"))]
    played = play(run, program, steps)
    a_down, d_down, d_up, a_up = played.times
    frame_ms = played.frame_ms
    # A's turn goes on at its speed but while D is down.
    d_held = ((d_down[0] + d_down[1]) / 2, (d_up[0] + d_up[1]) / 2)
    looks = played.looks_while(0, 3)
    turn = followed(run, looks, start, lambda previous, taken: verdicts.time_alone_ms((previous, taken), d_held),
                    f"{name} (followed while held)")
    late = verdicts.KEY_LATE_FRAMES * frame_ms / 1000
    still = verdicts.headings_between(turn.headings, d_down[1] + late, d_up[0])
    again = verdicts.headings_between(turn.headings, d_up[1] + late, a_up[0])
    untold = [None if seen is not None else
              f"{name}: the view {what}: fewer than two looks from four frames (of up to {frame_ms} ms) after the "
              f"key ({len(looks)} looks in all): the machine was too slow to look"
              for seen, what in ((still, "while both keys were down"), (again, "after D was let go"))]

    # From still, D's release: the first look to turn again, against the
    # last one before it.
    headings = [heading for _, heading in turn.headings]
    resumed = None
    seen_before = [number for number, look in enumerate(looks) if look.after <= d_up[0]]
    if seen_before and len(headings) == len(looks):
        rest = looks[seen_before[-1]].seen
        changed = verdicts.first_change_after([(look.before, look.after, look.seen) for look in looks], d_up, rest)
        if changed is not None:
            resumed = abs(headings[changed] - headings[seen_before[-1]]) + verdicts.STILL_MS
    ends = (begun_at_rest(run, played, 0, "turn", start, 1), begun_in_motion(played, 1), resumed,
            begun_in_motion(played, 3))
    a_held, d_held_ms = played.between_ms(0, 3), played.between_ms(1, 2)
    bounds = verdicts.cancelled_bounds(a_held, d_held_ms, frame_ms, ends)
    count = HeldCount("A's time alone, D held within it", a_held[0] - d_held_ms[1], a_held[1] - d_held_ms[0], 1,
                      frame_ms, played.rates, ends, bounds, float("nan"), run.floor.allowed_ms())
    half = verdicts.HALF_TURN_MS - 1
    judgement = expect_match(program, judge_frame(run, program, name, "turn", start, (turn.last - half, turn.last + half)),
                             name)
    return TurnsTogether(still, again, *untold, count._replace(counted=judgement.fitted), turn, judgement)


class KeysTogether(NamedTuple):
    """Two keys that cancel, held together for HELD_MS: the net walk the
    program counted (fitted from the settled picture), and the band that
    what either key was held alone allows, LOW to HIGH ms."""
    net: float
    low: int
    high: int
    held_ms: int
    frame_ms: int
    rates: str
    ends: tuple
    judged: object

    @property
    def within(self):
        return self.low <= self.net <= self.high

    @property
    def told(self):
        """Whether a program that took either key alone would count outside
        the band."""
        return self.held_ms > self.high and -self.held_ms < self.low

    def describe(self):
        return (f"the program counted a walk of {self.net:.2f} ms; held together {self.held_ms} ms, which allows "
                f"{self.low} to {self.high} ms at frames of up to {self.frame_ms} ms ({self.rates}; the frames in "
                f"progress at W's press and release ran up to {described_ends(self.ends)} before them); "
                f"{self.judged.describe()}")


def walk_keys_together(run, program, name, start, seconds):
    """W and S pressed together, held SECONDS, let go together: only what
    either was held alone counts, W's from its press to S's, S's from W's
    release to its own. The settled picture is fitted as a walk either way
    over twice the hold, where a program that took one key alone would be,
    and must match it."""
    steps = [(0, ("down", "w")), (0, ("down", "s")), (seconds, ("up", "w")), (seconds, ("up", "s"))]
    played = play(run, program, steps)
    w_alone, s_alone = played.between_ms(0, 1), played.between_ms(2, 3)
    ends = (begun_at_rest(run, played, 0, "walk", start, 1), begun_at_rest(run, played, 2, "walk", start, -1))
    late = verdicts.KEY_LATE_FRAMES * played.frame_ms
    low, high = -(s_alone[1] + max(late, ends[1] or 0)), w_alone[1] + max(late, ends[0] or 0)
    reach = 2 * seconds * 1000
    picture = settled_picture(run, program, name)
    net, state = run.judge.fit(picture.pixels, "walk", start, -reach, reach)
    judgement = expect_match(program, judged(run, picture, net, state, run.judge.compare(picture.pixels, state)), name)
    return KeysTogether(net, math.floor(low), math.ceil(high), played.between_ms(1, 2)[0], played.frame_ms, played.rates,
                        ends, judgement)
