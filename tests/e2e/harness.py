"""The real program under Wine, seen from both sides: started, probed, sent
keys, photographed, measured against the floor, ended.

Every wait here waits for what it judges (a window, a frame, a settled
picture, an exit); the longest waits only bound failures. Whatever Wine's own
abort cuts short (Wine 10's Vulkan back end ends the program after some
hundreds of frames) is a skip that names it; everything the program did
before it is judged in full.
"""
import contextlib
import math
import os
import re
import signal
import subprocess
import time
from pathlib import Path
from typing import NamedTuple

import numpy
import pytest
from PIL import Image

import verdicts
import xdisplay

TITLE = "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)"
CLASS_NAME = "Trelvik_D3D11"
FLOOR_TITLE = "Clear and present floor"

# The camera as the program starts: in the cell of row 5, column 1, looking
# along +X, its yaw -pi/2 rounded to a float.
START_STATE = (-1.5707963705062866, 2.0, -10.0)

# While a turn is followed, the time between two looks.
TRACKED_LOOK_SECONDS = 0.125

# Wine's spans of frames measured of the floor, and of the program before its
# frame times are held to the floor's.
FLOOR_SPANS = 3


class Settings(NamedTuple):
    """What ctest tells a test: the tree, its programs, the configuration."""
    tree: Path
    program: Path
    probe: Path
    floor: Path
    bitmaps: Path
    judge_library: Path
    dxvk: bool
    wine_d3d_config: str
    settle_seconds: float
    start_seconds: float
    exit_seconds: float

    @staticmethod
    def from_environment():
        environ = os.environ
        tree = Path(environ["E2E_TREE"])
        return Settings(
            tree=tree,
            program=Path(environ["E2E_PROGRAM"]),
            probe=Path(environ["E2E_PROBE"]),
            floor=Path(environ["E2E_FLOOR"]),
            bitmaps=Path(environ["E2E_BITMAPS"]),
            judge_library=Path(environ["E2E_JUDGE_LIBRARY"]),
            dxvk=environ.get("E2E_D3D", "") == "dxvk",
            wine_d3d_config=environ.get("WINE_D3D_CONFIG", ""),
            # The longest waits: for a picture to settle (and 40 frame times
            # at the least), for the window to appear (Wine's start took over
            # 30 s on a busy machine), for the program to end once told to.
            settle_seconds=float(environ.get("E2E_SETTLE_SECONDS", "30")),
            start_seconds=float(environ.get("E2E_START_SECONDS", "120")),
            exit_seconds=float(environ.get("E2E_EXIT_SECONDS", "60")),
        )


class Wine:
    """A build tree's Wine: its prefix and environment (wine-env, or
    wine-env-dxvk for DXVK's Direct3D 11 in place of Wine's)."""

    def __init__(self, tree, dxvk, display_name):
        self.tree = Path(tree)
        self.dxvk = dxvk
        suffix = "-dxvk" if dxvk else ""
        self.run_script = self.tree / f"wine-run{suffix}"
        base = {k: v for k, v in os.environ.items() if k not in ("WINEDEBUG", "DXVK_LOG_PATH", "DXVK_LOG_LEVEL")}
        base["DISPLAY"] = display_name
        sourced = subprocess.run(
            ["bash", "-c", 'source "$1" >/dev/null && echo "D3D_IMPLEMENTATION=$D3D_IMPLEMENTATION" && env -0',
             "wine-env", str(self.tree / f"wine-env{suffix}")],
            env=base, stdin=subprocess.DEVNULL, capture_output=True)
        if sourced.returncode != 0:
            pytest.fail(f"the tree's Wine environment wine-env{suffix} could not be read: "
                        f"{sourced.stderr.decode(errors='replace').strip()}")
        printed = sourced.stdout
        first, _, rest = printed.partition(b"\n")
        self.implementation = first.decode().split("=", 1)[1]
        self.env = dict(item.split("=", 1) for item in rest.decode(errors="replace").split("\0") if "=" in item)
        self.loader = self.env["WINELOADER"]
        self.server = self.env["WINESERVER"]

    def prepare(self, seconds):
        """Makes the prefix where it is missing, furnishes it (DXVK's DLLs),
        and starts Wine's server and services, which outlive each program by
        a few seconds: the prefix's own wrapper, once per test."""
        try:
            result = subprocess.run([str(self.run_script), "cmd", "/c", "exit"], env=self.env, timeout=seconds,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        except subprocess.TimeoutExpired:
            pytest.fail(f"Wine's prefix was not ready within {seconds:.0f} s ({self.run_script} cmd /c exit)")
        if result.returncode != 0:
            pytest.fail(f"Wine's prefix could not be prepared ({self.run_script}): "
                        f"{result.stderr.decode(errors='replace').strip()}")

    def stop_server(self):
        subprocess.run([self.server, "-k"], env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)


class Picture(NamedTuple):
    """A settled screenshot, and what Wine had counted when it was taken."""
    name: str
    pixels: numpy.ndarray
    frames: int
    abort: str | None


class Hold(NamedTuple):
    key: str
    shortest_ms: int
    longest_ms: int
    spans_before: int
    spans_after: int


class Floor(NamedTuple):
    rates: list
    median_ms: float
    slowest_ms: int


class Program:
    """One program started under Wine, with its log (WINEDEBUG=fps)."""

    def __init__(self, command, env, log_path, name):
        self.name = name
        self.log_path = Path(log_path)
        self.log_file = open(log_path, "wb")
        self.process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=self.log_file)

    def alive(self):
        return self.process.poll() is None

    def log(self):
        return self.log_path.read_bytes().decode("latin-1")

    def rates(self):
        return verdicts.frame_rates(self.log())

    def abort_line(self):
        return verdicts.wine_abort_line(self.log())

    def frames_counted(self):
        return verdicts.frames_counted(self.rates())

    def end(self, screen=None):
        """Ends the program, where it still runs: its process, those below
        it, and those that own its windows on the display (one started
        through Wine's start runs apart from it). The prefix's server and
        services are shared, and left alone."""
        if self.alive():
            ours = {self.process.pid}
            candidates = set(_descendants(self.process.pid))
            if screen is not None:
                for window in screen.windows_titled(TITLE.split(" (")[0], visible=False):
                    pid = screen.window_pid(window)
                    if pid:
                        candidates.add(pid)
            for pid in candidates:
                if self.name.lower() in _command_line(pid).lower():
                    ours.add(pid)
            _signal_all(ours, signal.SIGTERM)
            deadline = time.monotonic() + 5
            while time.monotonic() < deadline and any(_exists(pid) for pid in ours):
                time.sleep(0.1)
            _signal_all(ours, signal.SIGKILL)
            with contextlib.suppress(subprocess.TimeoutExpired):
                self.process.wait(10)
        self.log_file.close()


def _descendants(pid):
    children = {}
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            parent = int(stat.rsplit(")", 1)[1].split()[1])
            children.setdefault(parent, []).append(int(entry.name))
    found, queue = [], [pid]
    while queue:
        for child in children.get(queue.pop(), []):
            found.append(child)
            queue.append(child)
    return found


def _command_line(pid):
    try:
        return Path(f"/proc/{pid}/cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
    except OSError:
        return ""


def _exists(pid):
    try:
        os.kill(pid, 0)
    except (ProcessLookupError, PermissionError):
        return False
    return Path(f"/proc/{pid}").exists() and "zombie" not in _proc_state(pid)


def _proc_state(pid):
    try:
        return Path(f"/proc/{pid}/status").read_text().split("State:", 1)[1].split("\n", 1)[0].lower()
    except (OSError, IndexError):
        return ""


def _signal_all(pids, number):
    for pid in pids:
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.kill(pid, number)


class Run:
    """One test's dealings with the program: what it starts, what it sees."""

    def __init__(self, settings, screen, wine, pictures, judge):
        self.settings = settings
        self.screen = screen
        self.wine = wine
        self.pictures = Path(pictures)
        self.judge = judge
        self.programs = []
        self.floor = None
        self.floor_measurements = 0
        self.factor = verdicts.floor_factor(wine.implementation, settings.wine_d3d_config)
        self.checked = None
        self.untold = []

    # Starting and ending

    def start(self, log_name, *arguments, program=None, extra=None, command=None):
        """Starts the program (or another), Wine's log in the pictures'
        folder; EXTRA adds to its environment."""
        env = dict(self.wine.env)
        env["WINEDEBUG"] = "fps"
        if self.wine.implementation == "dxvk":
            env["DXVK_LOG_PATH"] = str(self.dxvk_logs())
            env["DXVK_LOG_LEVEL"] = "info"
            for old in self.dxvk_logs().glob("*.log"):
                old.unlink()
        env.update(extra or {})
        program = Path(program or self.settings.program)
        command = command or [self.program_loader(), str(program), *arguments]
        started = Program(command, env, self.pictures / f"{log_name}.log", program.name)
        self.programs.append(started)
        return started

    def program_loader(self):
        """Wine's loader of the programs; E2E_PROGRAM_LOADER may stand in for
        it (tests/tools/aborting_wine.py, which aborts as Wine 10 does)."""
        return os.environ.get("E2E_PROGRAM_LOADER") or self.wine.loader

    @contextlib.contextmanager
    def other_display(self, width, height):
        """The run on a virtual display of WIDTH by HEIGHT for a while. Wine's
        server keeps the desktop of the display it started on, so it is
        stopped before and after."""
        saved = self.screen, self.wine
        self.wine.stop_server()
        display = xdisplay.VirtualDisplay(width, height)
        try:
            self.screen = xdisplay.Screen(display.name)
            self.wine = Wine(self.settings.tree, self.settings.dxvk, display.name)
            self.wine.prepare(self.settings.start_seconds + self.settings.settle_seconds)
            yield
        finally:
            self.end_all()
            self.wine.stop_server()
            self.screen.close()
            display.stop()
            self.screen, self.wine = saved

    def dxvk_logs(self):
        folder = self.pictures / "dxvk-logs"
        folder.mkdir(exist_ok=True)
        return folder

    def end_all(self):
        for program in self.programs:
            program.end(self.screen)

    def end_judged(self):
        """A skip naming what the machine was too slow to tell, once
        everything else has been judged."""
        if self.untold:
            pytest.skip("everything else was judged, but not this: " + "; ".join(self.untold))

    # Failures and skips

    def skip_for_abort(self, program, abort, why):
        count, sample = verdicts.swallowed_exceptions(verdicts.log_before_abort(program.log()))
        if count:
            pytest.fail(f"Wine swallowed {count} exceptions on the program's thread ({sample}) before its own "
                        f"abort ({abort})")
        pytest.skip(f"Wine ended the program by its own abort after about {program.frames_counted()} frames "
                    f"({abort}); {why}")

    def program_gone(self, program, message):
        """Evidence was wanted from the program and it gave none: a skip
        where Wine's abort ended it, else a failure, which says how the
        program ended where it has (its status, and Wine's line on an
        unhandled exception)."""
        abort = program.abort_line()
        if abort:
            self.skip_for_abort(program, abort, f"what needed the program after it is left unjudged: {message}")
        status = program.process.poll()
        if status is not None:
            message += f"; the program ended with status {status}"
            crash = re.search(r"^wine: Unhandled.*$", program.log(), re.M)
            if crash:
                message += f" ({crash.group(0).strip()})"
        pytest.fail(self.with_swallowed(program, message))

    def fail_on(self, program, picture, message):
        """A verdict on a picture failed: a failure, or a skip where the
        picture was taken after Wine's abort."""
        if picture is not None and picture.abort:
            self.skip_for_abort(program, picture.abort,
                                f"what this judges ({picture.name}) came after it, at about {picture.frames} frames "
                                f"counted, and is left unjudged: {message}")
        pytest.fail(self.with_swallowed(program, message))

    @staticmethod
    def with_swallowed(program, message):
        count, sample = verdicts.swallowed_exceptions(program.log())
        if count:
            message += f"; and Wine swallowed {count} exceptions on the program's thread ({sample})"
        return message

    # The Windows side

    def probe(self, program, *arguments):
        """WindowProbe's answer (KEY=VALUE lines) and its status; where the
        program ends while the probe waits, that is judged here."""
        seconds = self.settings.start_seconds + 60
        process = subprocess.Popen([self.wine.loader, str(self.settings.probe), *arguments], env=self.wine.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + seconds
        while process.poll() is None:
            if not program.alive():
                process.kill()
                process.communicate()
                self.program_gone(program, f"the program ended while WindowProbe.exe {' '.join(arguments)} waited "
                                           "for an answer")
            if time.monotonic() > deadline:
                process.kill()
                process.communicate()
                self.program_gone(program, f"WindowProbe.exe {' '.join(arguments)} gave no answer within "
                                           f"{seconds:.0f} s")
            time.sleep(0.1)
        output = process.communicate()[0].decode(errors="replace")
        answer = {}
        for line in output.replace("\r", "").splitlines():
            key, equals, value = line.partition("=")
            if equals and key not in answer:
                answer[key] = value
        return answer, process.returncode

    def window(self, program, what="the window"):
        """The probe's facts of the program's main window, once it takes
        messages."""
        answer, status = self.probe(program, "window", str(int(self.settings.start_seconds * 1000)))
        if status != 0:
            self.program_gone(program, f"{what} did not appear: {answer}")
        return answer

    # The X side

    def program_window(self, program, seconds=30):
        deadline = time.monotonic() + seconds
        while True:
            if not program.alive():
                self.program_gone(program, "the program's window was wanted, but the program has ended")
            windows = self.screen.windows_titled(TITLE)
            if windows:
                return windows[0]
            if time.monotonic() > deadline:
                self.program_gone(program, f"no visible program window within {seconds} s")
            time.sleep(0.1)

    def focus(self, program):
        window = self.program_window(program)
        if not self.screen.focus(window):
            self.program_gone(program, "the program's window did not take the focus within 30 s")

    def send_keys(self, program, *chord):
        self.focus(program)
        self.screen.tap(*chord)

    # Frames

    def frame_ms(self, program):
        """The longest mean frame time of Wine's spans so far (None before
        the first)."""
        return verdicts.slowest_frame_ms(program.rates())

    def wait_for_spans(self, program, count, why):
        deadline = time.monotonic() + self.settings.settle_seconds
        while len(program.rates()) < count:
            if not program.alive():
                self.program_gone(program, f"the program ended before {why}")
            if time.monotonic() > deadline:
                self.program_gone(program, f"Wine measured no {count} spans of the program's frames within "
                                           f"{self.settings.settle_seconds:.0f} s ({why})")
            time.sleep(0.1)

    def settle_allowed(self, program):
        """How long a picture may take to settle, or to change: 40 of the
        longest frame times measured, and the settle time at the least."""
        return max(self.settings.settle_seconds, 40 * (self.frame_ms(program) or 0) / 1000)

    def settled_picture(self, program, name):
        """A screenshot of a picture that has stopped changing: taken again,
        two frame times and more apart, until two in a row are the same pixel
        for pixel with frames presented between them, so that no frame still
        to come can change it. Kept as NAME.png."""
        self.wait_for_spans(program, 1, "it presented frames")
        allowed = self.settle_allowed(program)
        start = time.monotonic()
        changes, changing = 0, 0.0
        before = self.screen.screenshot()
        spans_at_before = len(program.rates())
        while True:
            time.sleep(2 * self.frame_ms(program) / 1000 + 0.05)
            after = self.screen.screenshot()
            rates = program.rates()
            same = numpy.array_equal(before, after)
            aborted = program.abort_line() is not None
            if not same and not aborted:
                changes += 1
                changing = time.monotonic() - start
            step = verdicts.settle_step(same, len(rates) > spans_at_before, aborted, changes, changing,
                                        time.monotonic() - start >= allowed, allowed)
            if step == "settled":
                break
            if step == "changing":
                pytest.fail(f"{name}: the picture did not settle: it changed in {changes} looks in a row, each two "
                            f"frame times and more apart (frames of up to {self.frame_ms(program)} ms), before any "
                            "abort")
            if step == "late":
                pytest.fail(f"{name}: the picture did not settle within {allowed:.0f} s: it still changed "
                            f"{changing:.1f} s on, before any abort")
            if step == "no-frames":
                self.program_gone(program, f"{name}: the program presented no frame within {allowed:.0f} s")
            if step == "unsettled":
                self.program_gone(program, f"{name}: the picture did not settle within {allowed:.0f} s")
            if not program.alive():
                self.program_gone(program, f"the program ended before its picture {name} settled")
            if not same:
                before = after
            spans_at_before = len(rates)
        picture = Picture(name, after, program.frames_counted(), program.abort_line())
        if not program.alive():
            self.program_gone(program, f"the program ended before its picture {name} was taken")
        Image.fromarray(after).save(self.pictures / f"{name}.png")
        return picture

    # The floor

    def measure_floor(self, name="floor"):
        """The platform's floor: the program's kind of window, swap chain
        and message loop, with a frame that only clears and presents and
        none of the program's code in its frames, run on the same display
        under the same Direct3D configuration until Wine has measured
        FLOOR_SPANS spans of its frames; then ended with Escape."""
        self.floor_measurements += 1
        floor = self.start(f"{name}-{self.floor_measurements}", program=self.settings.floor)
        deadline = time.monotonic() + self.settings.start_seconds + self.settings.settle_seconds
        while len(floor.rates()) < FLOOR_SPANS:
            if not floor.alive():
                abort = floor.abort_line()
                if abort:
                    pytest.skip(f"Wine ended the floor by its own abort after about {floor.frames_counted()} frames "
                                f"({abort}), before it had measured them; what needed them is left unjudged")
                pytest.fail(f"the floor ended before Wine measured its frames (its log: {floor.log_path})")
            if time.monotonic() > deadline:
                floor.end(self.screen)
                pytest.fail(f"Wine measured no {FLOOR_SPANS} spans of the floor's frames in time")
            time.sleep(0.2)
        rates = floor.rates()[:FLOOR_SPANS]
        windows = self.screen.windows_titled(FLOOR_TITLE)
        if not windows or not self.screen.focus(windows[0]):
            floor.end(self.screen)
            pytest.fail("the floor's window is not to be seen, or did not take the focus")
        self.screen.tap("Escape")
        try:
            floor.process.wait(self.settings.exit_seconds)
        except subprocess.TimeoutExpired:
            floor.end(self.screen)
            pytest.fail(f"the floor did not end within {self.settings.exit_seconds:.0f} s of Escape")
        floor.end()
        self.floor = Floor(rates, verdicts.median([1000 / r for r in rates]), verdicts.slowest_frame_ms(rates))
        print(f"the floor presented at {rates} frames a second: a median frame of {self.floor.median_ms:.2f} ms, "
              f"{self.floor.slowest_ms} ms in its slowest span")
        return self.floor

    def check_floor(self, program, held_ms=None, held_rates=""):
        """The program's median frame time over Wine's spans so far is at
        most the configuration's factor times the floor's, and HELD_MS, the
        slowest span across a hold, at most as many times the floor's slowest
        span. Where either is more, the floor is measured once more, there
        and then, beside the program (the machine may have grown busier);
        only where the program is over that floor's too does it fail. The
        floor beside it shares the processor with the program's drawing, not
        with a program that sleeps in its frames."""
        if self.floor is None:
            pytest.fail("the program's frame times were wanted, but no floor was measured to hold them to")
        self.wait_for_spans(program, FLOOR_SPANS, f"Wine measured {FLOOR_SPANS} spans of its frames")
        rates = program.rates()
        if self.checked == (program, len(rates), held_ms):
            return
        self.checked = (program, len(rates), held_ms)
        verdict = verdicts.frame_time_against_floor(rates, self.floor.rates, self.factor, held_ms,
                                                    self.floor.slowest_ms)
        earlier = ""
        if verdict.status in ("beyond", "hold-beyond"):
            earlier = f"{self.floor.median_ms:.2f} ms, {self.floor.slowest_ms} ms in its slowest span"
            print(f"note: the program's frames (a median of {verdict.program_median_ms} ms"
                  f"{f', {held_ms} ms across the hold' if held_ms else ''}) came over {self.factor:g} times the "
                  f"floor's ({earlier}): the floor is measured again, now")
            self.measure_floor()
            verdict = verdicts.frame_time_against_floor(rates, self.floor.rates, self.factor, held_ms,
                                                        self.floor.slowest_ms)
        beside = "on this machine, display and configuration" + (
            f", measured beside it (before it started: {earlier})" if earlier else "")
        if verdict.status == "beyond":
            pytest.fail(f"the program's median frame took {verdict.program_median_ms} ms (spans at {rates} frames a "
                        f"second), {verdict.ratio} times the {verdict.floor_median_ms} ms of the floor that only "
                        f"clears and presents, {beside}: more than {self.factor:g} times is the program's own "
                        "slowness, not the machine's")
        if verdict.status == "hold-beyond":
            pytest.fail(f"the program's frames took up to {held_ms} ms across the hold ({held_rates}), more than "
                        f"{self.factor:g} times the {self.floor.slowest_ms} ms of the slowest span of the floor that "
                        f"only clears and presents, {beside}: the program's own slowness, not the machine's")
        if verdict.status == "none":
            pytest.fail(f"no frame times to hold against the floor: the program's spans {rates}, the floor's "
                        f"{self.floor.rates}")
        print(f"ok: a median frame of {verdict.program_median_ms} ms, {verdict.ratio} times the floor's "
              f"{verdict.floor_median_ms} ms, within {self.factor:g} times"
              + (f"; {held_ms} ms across the hold, within {verdict.allowed_ms} ms" if held_ms else ""))

    def floor_allowed_ms(self):
        """The slowest frames of a span that the floor allows the program."""
        return int(self.factor * self.floor.slowest_ms)

    # Keys held

    def hold(self, program, key, seconds, look=None):
        """Holds KEY for about SECONDS in the program's window, from the
        start of a span of Wine's that holds nothing of what came before
        (the judge's work on the last picture slows the program's frames);
        LOOK, where given, is called every TRACKED_LOOK_SECONDS while the key
        is down."""
        spans = len(program.rates())
        if spans:
            self.wait_for_spans(program, spans + 1, f"{key} was held")
        self.focus(program)
        spans_before = len(program.rates())
        shortest, longest = self.screen.hold(key, seconds, look, TRACKED_LOOK_SECONDS)
        return Hold(key, shortest, longest, spans_before, len(program.rates()))

    def held_frames(self, program, hold):
        """The longest mean frame time of the spans across HOLD alone (from
        the first written after the press to the first after the release,
        which it waits for), and their rates for the record."""
        self.wait_for_spans(program, hold.spans_after + 1, "Wine measured the frames of the hold")
        rates = program.rates()[hold.spans_before:hold.spans_after + 1]
        return verdicts.slowest_frame_ms(rates), verdicts.rate_range(rates)

    def held_bounds(self, program, hold, turn):
        """The band of HOLD's count (held_key_bounds) at the frames across
        it, once they have passed the floor's check."""
        frame_ms, rates = self.held_frames(program, hold)
        self.check_floor(program, frame_ms, rates)
        bounds = verdicts.held_key_bounds(hold.shortest_ms, hold.longest_ms, frame_ms,
                                          verdicts.HALF_TURN_MS if turn else None)
        return bounds, frame_ms, rates

    def fit_range(self, program, hold, sign, turn):
        bounds = self.held_bounds(program, hold, turn)[0]
        return (bounds.fit_from, bounds.fit_to) if sign > 0 else (-bounds.fit_to, -bounds.fit_from)

    def judge_held(self, program, picture, hold, fitted_ms, sign, turn, factor=False, description=""):
        """The time that a fit found the program to have counted lies within
        the band of HOLD (SIGN -1 for a key that counts backwards: D against
        A, S against W). What the frames were too slow to tell (a speed off by
        a factor of two, where FACTOR asks it; a turn's way) is noted as
        untold, for the test's end."""
        bounds, frame_ms, rates = self.held_bounds(program, hold, turn)
        low, high = (bounds.low, bounds.high) if sign > 0 else (-bounds.high, -bounds.low)
        if not verdicts.count_within_band(fitted_ms, sign, bounds.low, bounds.high, bounds.way_told):
            self.fail_on(program, picture,
                         f"{description}: the program counted {fitted_ms:.2f} ms; the key was held "
                         f"{hold.shortest_ms} to {hold.longest_ms} ms, which allows {low} to {high} ms at frames of "
                         f"up to {frame_ms} ms ({rates})")
        print(f"ok: {description}: counted {fitted_ms:.2f} ms, held {hold.shortest_ms} to {hold.longest_ms} ms, "
              f"within {low} to {high} ms (frames of up to {frame_ms} ms: {rates})")
        untold = []
        if not bounds.way_told:
            untold.append(f"its band, {low} to {high} ms, reaches half a turn, {verdicts.HALF_TURN_MS} ms, so a turn "
                          "the wrong way would count as one the right way")
        if factor and not bounds.factor_told:
            untold.append(f"half the speed would count up to {bounds.half_most} ms and twice the speed from "
                          f"{bounds.twice_least} ms, not both outside {low} to {high} ms, so a speed off by a factor "
                          "of two cannot be told")
        for why in untold:
            self.untold.append(
                f"{description}: held {hold.shortest_ms} to {hold.longest_ms} ms against frames of up to {frame_ms} "
                f"ms ({rates}): {why}; the floor allows frames of up to {self.floor_allowed_ms()} ms, "
                f"{self.factor:g} times its slowest span of {self.floor.slowest_ms} ms: the machine is too slow "
                "to tell")
        return bounds

    def turn(self, program, name, key, start, sign, description):
        """A held turn key, judged with a speed off by a factor of two and
        its way told at the slowest frames that the floor allows. A picture
        tells a heading only within half a turn, and a hold within that tells
        a factor of two only at frames under about 120 ms
        (verdicts.hold_tells): so the key is held for sixteen such frames,
        and the turn followed through screenshots taken while it is down,
        each a small step from the last; the settled picture is fitted within
        half a turn of where they lead, and the count judged as a walk's is,
        with no turn's doubt. Returns the picture, the fitted time and the
        state."""
        allowed = self.floor_allowed_ms()
        looks = []
        hold = self.hold(program, key, verdicts.hold_seconds(0.45, 600, allowed), self.looker(looks))
        # The frames across the hold first: the steps below are judged
        # against them.
        self.held_bounds(program, hold, turn=False)
        followed, _ = self.follow_turn(program, looks, start, allowed,
                                       lambda previous, taken: sign * (taken - previous) * 1000,
                                       f"{description} (followed while held)")
        print(f"followed through {len(looks)} looks while {key} was held, to {followed:.0f} ms")
        # The count ended a look's interval, and a few frames, beyond the
        # last look: within half a turn of it, where one heading is told.
        half = verdicts.HALF_TURN_MS - 1
        picture, fitted, state = self.judge_frame(program, name, "turn", start, (followed - half, followed + half))
        self.judge_held(program, picture, hold, fitted, sign, turn=False, factor=True, description=description)
        return picture, fitted, state

    def follow_turn(self, program, looks, start, allowed, right_ms, description):
        """follow_looks, its notes printed, a look at the edge of its window
        failed or noted as untold. Returns the last heading, and each
        look's (when it was taken, its heading)."""
        followed = follow_looks(self.judge, looks, start, allowed, right_ms)
        for note in followed.notes:
            print(f"note: {description}: {note}")
        if followed.failure:
            self.fail_on(program, None, f"{description}: {followed.failure}")
        for why in followed.untold:
            self.untold.append(f"{description}: {why}; the looks came too far apart to follow: the machine is too "
                               "slow to tell")
        return followed.last, followed.headings

    # Keys together

    def play(self, program, steps, look=None):
        """Plays STEPS in the program's window, each (seconds after the
        first, what): ("down", KEY), ("up", KEY), or ("stop",) and
        ("continue",), SIGSTOP and SIGCONT of the program's process; LOOK is
        called every TRACKED_LOOK_SECONDS in between. From the start of a
        span of Wine's that holds nothing of what came before. Returns each
        step's clock readings (before, after), the slowest frame across the
        play, and its spans for the record; the span that holds a stop is
        left out of both, as its frame is the stop."""
        spans = len(program.rates())
        if spans:
            self.wait_for_spans(program, spans + 1, "keys were pressed")
        window = self.program_window(program)
        pid = self.screen.window_pid(window)
        if not pid:
            self.program_gone(program, "the program's window names no process to stop")
        self.focus(program)
        spans_before = len(program.rates())
        stop_spans = []

        def act(what):
            if what[0] == "down":
                return lambda: self.screen.key_down(what[1])
            if what[0] == "up":
                return lambda: self.screen.key_up(what[1])
            if what[0] == "stop":
                return lambda: self.stop_process(program, pid)
            # The span that holds the stop is the next one written: while
            # the program is stopped it writes nothing.
            return lambda: (stop_spans.append(len(program.rates())), os.kill(pid, signal.SIGCONT))

        try:
            times = self.screen.play([(at, act(what)) for at, what in steps], look, TRACKED_LOOK_SECONDS)
        finally:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)
        spans_after = len(program.rates())
        self.wait_for_spans(program, spans_after + 1, "Wine measured the frames of the keys played")
        kept = [rate for number, rate in enumerate(program.rates()[:spans_after + 1])
                if number >= spans_before and number not in stop_spans]
        frame_ms, rates = verdicts.slowest_frame_ms(kept), verdicts.rate_range(kept)
        self.check_floor(program, frame_ms, rates)
        return times, frame_ms, rates

    def stop_process(self, program, pid):
        """SIGSTOP of the program's process, once every thread of it has
        stopped."""
        os.kill(pid, signal.SIGSTOP)
        deadline = time.monotonic() + self.settings.exit_seconds
        while True:
            # Each thread's state, read as its own task: stopped (T), or one
            # that has ended (Z, X, or gone).
            states = [Path(f"/proc/{pid}/task/{task.name}/stat").read_text().rsplit(")", 1)[1].split()[0]
                      if (task / "stat").exists() else "X" for task in Path(f"/proc/{pid}/task").iterdir()]
            if all(state in "TtZX" for state in states):
                return
            if time.monotonic() > deadline:
                self.program_gone(program, f"the program's process {pid} did not stop on SIGSTOP: its threads "
                                           f"are in the states {''.join(states)}")
            time.sleep(0.01)

    def looker(self, looks):
        """A LOOK for play or hold: a 320-wide sample of the screen, with
        when it was taken, added to LOOKS: midway between the clock readings
        before and after the screenshot, which on a starved machine may
        itself take a while."""
        step = max(1, self.screen.width // 320)

        def look():
            before = time.monotonic()
            pixels = numpy.ascontiguousarray(self.screen.screenshot()[::step, ::step])
            looks.append(((before + time.monotonic()) / 2, pixels))
        return look

    def walk_with_a_turn(self, program, name, start, before_s, turn_s, after_s, stopped=False):
        """W held throughout; A pressed BEFORE_S on and let go TURN_S later;
        W let go AFTER_S after that; where STOPPED, the program stopped
        (SIGSTOP, then SIGCONT) within the walk before the turn, as
        verdicts.stop_in_walk places it at the frames of stop_frame_ms: its
        clock counts the stop as one long frame; where the turn key came
        too soon after it, a path other than this one is a skip.
        While W is held after A is let go, the walk goes on: no picture
        stays for as long as a frame may take (still_limit_ms). The settled picture is fitted as
        the walk, the walk while turning and the walk after it, from START,
        each part within its band at the frames across the play; the turn
        sought from half its band to twice it, and the picture is that
        arc's reference frame. Returns the picture, the three times and the
        state."""
        steps = [(0, ("down", "w"))]
        stop = None
        if stopped:
            planned_ms = verdicts.stop_frame_ms(before_s, self.frame_ms(program))
            stop = verdicts.stop_in_walk(before_s, planned_ms)
            if stop is None:
                self.untold.append(f"{name}: the program stopped while W was held: a stop that tells a frame capped "
                                   f"at a second does not fit in the {before_s:.2f} s of the walk before the turn at "
                                   f"frames of {planned_ms} ms, twice the program's slowest so far: the machine is "
                                   "too slow")
            else:
                steps += [(stop.at_s, ("stop",)), (stop.at_s + stop.length_s, ("continue",))]
        steps += [(before_s, ("down", "a")), (before_s + turn_s, ("up", "a")),
                  (before_s + turn_s + after_s, ("up", "w"))]
        looks = []
        times, frame_ms, rates = self.play(program, steps, self.looker(looks))
        w_down, a_down, a_up, w_up = times[0], times[-3], times[-2], times[-1]
        turn_untold = None
        if stop is not None:
            # The stop as it was played, at the frames measured across it.
            untold = verdicts.stop_untold(times[1], times[2], a_down, frame_ms, verdicts.between_ms(w_down, a_down))
            for kind, why in untold:
                if kind == "turn":
                    turn_untold = (f"{name}: not judged: {why} (the stop planned at frames of {planned_ms} ms): the "
                                   "program may have read A before it counted the stop, and turned for the whole "
                                   "stop; the machine drew slower than planned, or played the steps late")
                else:
                    self.untold.append(f"{name}: whether a frame's time is counted whole: {why}: the machine is too "
                                       "slow")
            print(f"{name}: stopped {times[2][0] - times[1][1]:.2f} s, from {times[1][1] - w_down[0]:.2f} s into "
                  f"the walk; A pressed {a_down[0] - times[2][1]:.2f} s after SIGCONT")

        # From four frames after A's release until W's: a program that
        # walks keeps no picture for longer than a frame may take, however
        # its frames come; one that forgot W keeps one throughout.
        allowed = verdicts.still_limit_ms(self.floor_allowed_ms(), frame_ms)
        window = [(taken, pixels) for taken, pixels in looks
                  if a_up[1] + verdicts.KEY_LATE_FRAMES * frame_ms / 1000 <= taken <= w_up[0]]
        if len(window) < 2 or window[-1][0] - window[0][0] <= allowed / 1000:
            self.untold.append(f"{name}: whether the walk went on after A was let go: the looks while W was still "
                               f"held ({len(window)} of {len(looks)}, taken at "
                               f"{[round(taken - w_down[0], 2) for taken, _ in looks]} s; the steps at "
                               f"{[round(step[0] - w_down[0], 2) for step in times]} s) span no more than the "
                               f"{allowed} ms a frame may take (frames of up to {frame_ms} ms): the machine was too "
                               "slow to look")
        else:
            still = verdicts.longest_still_s(
                [(taken, number > 0 and numpy.array_equal(pixels, window[number - 1][1]))
                 for number, (taken, pixels) in enumerate(window)])
            if still >= allowed / 1000:
                self.fail_on(program, None, f"{name}: the view stood still for {still:.2f} s while W was held after "
                                            f"A was let go, as long as the {allowed} ms that a frame may take at "
                                            f"the most (frames of up to {frame_ms} ms: {rates})")
            print(f"ok: {name}: the walk went on after A was let go: {len(window)} looks over "
                  f"{window[-1][0] - window[0][0]:.2f} s, none the same for {allowed} ms (at most {still:.2f} s)")

        parts = [("the walk before the turn", verdicts.between_ms(w_down, a_down)),
                 ("the turn while walking", verdicts.between_ms(a_down, a_up)),
                 ("the walk after it", verdicts.between_ms(a_up, w_up))]
        search = verdicts.arc_search([held for _, held in parts], frame_ms)
        bounds = search.bands
        picture = self.settled_picture(program, name)
        fitted, state, judgement = fit_arc_sought(self.judge, picture.pixels, start, search)
        Image.fromarray(judgement.reference).save(self.pictures / f"{name}-reference.png")
        figures = (f"fitted {fitted[0]:.1f} + {fitted[1]:.1f} + {fitted[2]:.1f} ms, state={state[0]:.6f} "
                   f"{state[1]:.6f} {state[2]:.6f} {judgement.describe()}")
        # Where the program may have read A before the stop's long frame, a
        # path that is not this one is untold, not a failure.
        fail = (lambda why: pytest.skip(f"{turn_untold}; {why}")) if turn_untold else (
            lambda why: self.fail_on(program, picture, why))
        if not judgement.matches:
            if not verdicts.arc_tells(frame_ms):
                pytest.skip(f"{name}: not judged: at frames of up to {frame_ms} ms ({rates}) the walk with a turn is "
                            f"a few straight steps, which may fit no arc (told at frames of up to "
                            f"{verdicts.ARC_FRAMES_MOST_MS} ms): the machine is too slow; {figures}")
            fail(f"{name}: the picture is not the reference frame of the walk with a turn held {parts} at frames of "
                 f"up to {frame_ms} ms ({rates}): {figures}")
        for (what, (shortest, longest)), band, ms in zip(parts, bounds, fitted):
            if not band.low <= ms <= band.high:
                fail(f"{name}: {what}: the program counted {ms:.1f} ms; held {shortest} to {longest} ms, which allows "
                     f"{band.low} to {band.high} ms at frames of up to {frame_ms} ms ({rates}); {figures}")
        print(f"ok: {name}: {figures}; within {[(band.low, band.high) for band in bounds]} ms")
        return picture, fitted, state

    def turn_against_a_turn(self, program, name, start, first_s, both_s, after_s):
        """A held; D pressed FIRST_S on and let go BOTH_S later, A let go
        AFTER_S after that; followed while A is held. While both are down
        the turns cancel: the view stands still; after D is let go it turns
        again. The settled picture is fitted as one turn of A's time alone
        less D's, within half a turn of where the looks lead, and held to
        the band of that time. Returns the picture, the time and the
        state."""
        steps = [(0, ("down", "a")), (first_s, ("down", "d")), (first_s + both_s, ("up", "d")),
                 (first_s + both_s + after_s, ("up", "a"))]
        looks = []
        times, frame_ms, rates = self.play(program, steps, self.looker(looks))
        a_down, d_down, d_up, a_up = times
        allowed = self.floor_allowed_ms()
        # A's turn goes on at its speed but while D is down.
        d_held = ((d_down[0] + d_down[1]) / 2, (d_up[0] + d_up[1]) / 2)
        last, followed = self.follow_turn(program, looks, start, allowed,
                                          lambda previous, taken: verdicts.time_alone_ms((previous, taken), d_held),
                                          f"{name} (followed while held)")
        frames = verdicts.KEY_LATE_FRAMES * frame_ms / 1000
        both = verdicts.headings_between(followed, d_down[1] + frames, d_up[0])
        again = verdicts.headings_between(followed, d_up[1] + frames, a_up[0])
        for looked, what in ((both, "while both keys were down"), (again, "after D was let go")):
            if looked is None:
                self.untold.append(f"{name}: the view {what}: fewer than two looks from four frames (of up to "
                                   f"{frame_ms} ms) after the key ({len(looks)} looks in all): the machine was too "
                                   "slow to look")
        if both is not None and not verdicts.stood_still(both[0]):
            self.fail_on(program, None, f"{name}: the view turned while A and D were both down: {both[2]} looks over "
                                        f"{both[3]:.2f} s spread over {both[0]:.1f} ms of turn (at most "
                                        f"{verdicts.STILL_MS} ms), the last {both[1]:+.1f} ms from the first")
        if again is not None and not verdicts.turned_on(again[1], again[3], frame_ms):
            self.fail_on(program, None, f"{name}: after D was let go, with A still down, the view turned "
                                        f"{again[1]:+.1f} ms over {again[2]} looks in {again[3]:.2f} s: A's turn did "
                                        "not go on")
        if both is not None and again is not None:
            print(f"ok: {name}: still while both were down ({both[2]} looks within {both[0]:.1f} ms), turning again "
                  f"after ({again[1]:.0f} ms over {again[2]} looks)")
        a_short, a_long = verdicts.between_ms(a_down, a_up)
        d_short, d_long = verdicts.between_ms(d_down, d_up)
        bounds = verdicts.cancelled_bounds((a_short, a_long), (d_short, d_long), frame_ms)
        half = verdicts.HALF_TURN_MS - 1
        picture, fitted, state = self.judge_frame(program, name, "turn", start, (last - half, last + half))
        if not bounds.low <= fitted <= bounds.high:
            self.fail_on(program, picture, f"{name}: the program counted {fitted:.2f} ms; A was held {a_short} to "
                                           f"{a_long} ms and D within it {d_short} to {d_long} ms, which allows "
                                           f"{bounds.low} to {bounds.high} ms at frames of up to {frame_ms} ms ({rates})")
        print(f"ok: {name}: counted {fitted:.2f} ms, A's time alone within {bounds.low} to {bounds.high} ms")
        return picture, fitted, state

    # Whole frames

    def judge_frame(self, program, name, kind="compare", start=START_STATE, fit=None, either_way=False):
        """A settled screenshot judged whole against the reference frame: of
        the state START (compare), or of the turn or walk from START that
        fits it best over the times FIT (from, to). Returns the picture, the
        fitted time (None for compare) and the state compared with."""
        picture = self.settled_picture(program, name)
        fitted = None
        state = start
        if kind != "compare":
            fitted, state = self.judge.fit(picture.pixels, kind, start, fit[0], fit[1], either_way)
        judgement = self.judge.compare(picture.pixels, state)
        Image.fromarray(judgement.reference).save(self.pictures / f"{name}-reference.png")
        figures = (f"{f'fitted={kind} for {fitted:.2f} ms ' if fitted is not None else ''}"
                   f"state={state[0]:.6f} {state[1]:.6f} {state[2]:.6f} {judgement.describe()}")
        if not judgement.matches:
            self.fail_on(program, picture, f"{name}: the picture is not the reference frame: {figures}")
        print(f"ok: {name}: {figures}")
        return picture, fitted, state

    # The end

    def wait_exit(self, program):
        """The program's exit code, once it has ended (a skip where Wine's
        abort ended it); and Wine swallowed no exception on its thread."""
        try:
            code = program.process.wait(self.settings.exit_seconds)
        except subprocess.TimeoutExpired:
            self.program_gone(program, f"the program did not end within {self.settings.exit_seconds:.0f} s")
        abort = program.abort_line()
        count, sample = verdicts.swallowed_exceptions(verdicts.log_before_abort(program.log()))
        assert count == 0, f"Wine swallowed {count} exceptions on the program's thread ({sample})"
        if abort:
            self.skip_for_abort(program, abort, f"its exit code ({code}) is left unjudged")
        return code

    def check_back_end(self, program):
        """The frames went through the Direct3D back end asked for: Wine's
        OpenGL or Vulkan (its frame-rate lines name the present), or DXVK."""
        if self.wine.implementation == "dxvk":
            self.check_drawn_by_dxvk(program)
            return
        vulkan = "renderer=vulkan" in self.settings.wine_d3d_config
        lines = re.findall(r"trace:fps:\S*(?:wglSwapBuffers|vkQueuePresentKHR)[^\n]*", program.log())
        assert lines, "Wine reported no frames"
        present = "vkQueuePresentKHR" if vulkan else "wglSwapBuffers"
        assert present in lines[-1], f"frames were not drawn through {'Vulkan' if vulkan else 'OpenGL'}: {lines[-1]}"
        print(f"ok: drawn through {'Vulkan' if vulkan else 'OpenGL'} ({lines[-1].strip()})")

    def check_drawn_by_dxvk(self, program):
        """DXVK's log names its version and the swap chain it presented
        through, and Wine's own Direct3D presented nothing: had Wine's
        d3d11.dll been loaded, there would be no DXVK log at all."""
        stem = Path(program.name).stem
        log = self.dxvk_logs() / f"{stem}_d3d11.log"
        assert log.exists() and log.stat().st_size, "DXVK wrote no log: the program's Direct3D 11 was not DXVK's"
        text = "".join(p.read_text(errors="replace") for p in sorted(self.dxvk_logs().glob(f"{stem}_*.log")))
        version = re.search(r"DXVK: v?[0-9][0-9.]*", text)
        assert version, "DXVK's logs name no version"
        assert "Presenter: Actual swapchain properties" in log.read_text(errors="replace"), \
            "DXVK made no swap chain to present through"
        assert "trace:fps:wined3d" not in program.log(), "Wine's own Direct3D (wined3d) presented frames"
        device = re.search(r"^info: *Device *: *(.*)$", log.read_text(errors="replace"), re.M)
        print(f"ok: drawn through {version.group(0)} on {device.group(1) if device else 'an unnamed device'}")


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


def follow_looks(judge, looks, start, allowed, right_ms):
    """The turn, in ms of a held turn key, that LOOKS (each the clock reading
    when it was taken, and a 320-wide sample of the screen) show from START:
    each fitted within follow_window_ms of where RIGHT_MS(from, to), the turn
    at the right speed between two clock readings, leads from the last, a
    window that a turn at the right speed, at frames of up to ALLOWED ms,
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
        window = verdicts.follow_window_ms(step, allowed)
        led = last + step
        heading, _ = judge.fit(look, "turn", start, led - window, led + window)
        if abs(heading - led) >= window - 1:
            # A frame held up by a busy machine makes one look late and the
            # next catch up: sought again in the widest window, and held to
            # twice the speed over the two intervals.
            caught, _ = judge.fit(look, "turn", start, led - wide, led + wide)
            before_taken, before_heading = headings[-2] if len(headings) > 1 else headings[-1]
            two_step = right_ms(before_taken, taken)
            two = verdicts.follow_window_ms(two_step, allowed)
            if abs(caught - led) < wide - 1 and abs(caught - before_heading - two_step) < two - 1:
                notes.append(f"look {number} caught up a late one: {caught - before_heading:.0f} ms on from the one "
                             f"before it, where the right speed leads {two_step:.0f} ms, within {two:.0f} ms")
                heading = caught
            else:
                why = (f"look {number} of {len(looks)}, {(taken - previous) * 1000:.0f} ms after the last, found the "
                       f"turn {heading - last:.0f} ms on, {heading - led:+.0f} ms from where the right speed leads, "
                       f"at the edge of the {window:.0f} ms that twice the speed reaches at frames of up to "
                       f"{allowed} ms")
                if window < wide:
                    return Followed(last, headings[1:], notes, why, untold)
                untold.append(why)
        last, previous = heading, taken
        headings.append((taken, heading))
    return Followed(last, headings[1:], notes, None, untold)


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
