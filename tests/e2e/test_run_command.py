"""scripts/run on a tree already built (MAZEWALKER_BUILT=1: no install, no
build): the program it chooses for each kind of host, its start on a
display, and its walk without one, every picture of which is judged against
the reference frame of its stop; and that it leaves nothing running.

Every process that scripts/run starts inherits a mark in its environment
(E2E_RUN_MARK), by which the test finds whatever of it is left."""
import contextlib
import json
import math
import os
import signal
import subprocess
import time
import uuid
from pathlib import Path

import numpy
import pytest
from PIL import Image

import verdicts
import xdisplay
from judging import START_STATE
from waiting import wait_until
from wine import TITLE, Wine

ROOT = Path(__file__).resolve().parents[2]
RUN = ROOT / "scripts" / "run"

# The walk's route as scripts/run walks it: each step's key and the stop's
# picture (None: no picture).
ROUTE = [("w", "corner-ahead"), ("w", None), ("a", "up-the-column"), ("w", None), ("a", "along-the-top-row"),
         ("a", "back-down-the-column")]
# How far a walk goes in a ms of W (tests/reference/FrameFit.h): a walk
# before a turn is fitted through the states it reaches.
WALK_PER_MS = 0.002


# The program chosen for each kind of host

# Which program the functions that scripts/run calls choose, with the
# kernel's answer and whether a private namespace for qemu-user could be made
# played by stand-ins: the tree (32 or 64), and whether through qemu-user.
HOSTS = {
    "runs 32-bit code": (dict(kernel=True), 32, False),
    "runs 32-bit code, emulation asked for": (dict(kernel=True, emulate="1", namespace=True), 32, False),
    "runs no 32-bit code": (dict(kernel=False, namespace=True), 64, False),
    "runs no 32-bit code, emulation asked for": (dict(kernel=False, emulate="1", namespace=True), 32, True),
    "runs no 32-bit code, emulation asked for, no namespace": (dict(kernel=False, emulate="1", namespace=False),
                                                              64, False),
    "runs 32-bit code, 64-bit build asked for": (dict(kernel=True, only64="1"), 64, False),
}

CHOICE = r'''
source "$1/scripts/lib/common.sh"
KernelRuns32BitCode() { [[ "$STAND_IN_KERNEL" == 1 ]]; }
Has32BitLoader() { true; }
CanMakeEmulationNamespace() { [[ "$STAND_IN_NAMESPACE" == 1 ]] || { WHY_NOT_EMULATED="no namespace"; return 1; }; }
ChooseEmulation() {
    EMULATES_32BIT=0
    CanMakeEmulationNamespace || return 0
    EMULATES_32BIT=1 QEMU_VERSION=10.0.0 QEMU_ORIGIN="a stand-in"
}
UseBuild() { BUILD="$1"; PROGRAM="$BUILD/app/MazeWalker.exe"; }
UseRunnableBuild
echo "BUILD=$BUILD"
RunsThroughQemu && echo "QEMU=1" || echo "QEMU=0"
'''


@pytest.mark.parametrize("host", HOSTS)
def test_program_chosen_for_the_host(host):
    stand_in, bits, through_qemu = HOSTS[host]
    env = {key: value for key, value in os.environ.items() if not key.startswith("MAZEWALKER_")}
    env.update(STAND_IN_KERNEL="1" if stand_in["kernel"] else "0",
               STAND_IN_NAMESPACE="1" if stand_in.get("namespace") else "0",
               MAZEWALKER_EMULATE_32BIT=stand_in.get("emulate", "0"), MAZEWALKER_64BIT_ONLY=stand_in.get("only64", "0"))
    result = subprocess.run(["bash", "-c", CHOICE, "choice", str(ROOT)], env=env, stdin=subprocess.DEVNULL,
                            capture_output=True, text=True)
    assert result.returncode == 0, result.stderr
    answer = dict(line.split("=", 1) for line in result.stdout.splitlines() if "=" in line and " " not in line)
    tree = ROOT / ("build" if bits == 32 else "build-x64")
    print(result.stdout.strip())
    assert answer["BUILD"] == str(tree), f"a host that {host} should run {tree}'s program: {result.stdout}"
    assert answer["QEMU"] == ("1" if through_qemu else "0"), \
        f"a host that {host} should run it {'through' if through_qemu else 'without'} qemu-user: {result.stdout}"


# scripts/run itself

def run_environment(display=None, pictures=None):
    """scripts/run's environment: built, marked; this tree's program (the
    64-bit tree's only where the 64-bit build is asked for)."""
    env = {key: value for key, value in os.environ.items() if not key.startswith(("MAZEWALKER_", "E2E_RUN_MARK"))}
    env.pop("DISPLAY", None)
    if display:
        env["DISPLAY"] = display
    env["MAZEWALKER_BUILT"] = "1"
    if os.environ.get("E2E_64BIT_ONLY"):
        env["MAZEWALKER_64BIT_ONLY"] = "1"
    if pictures:
        env["MAZEWALKER_PICTURES"] = str(pictures)
    env["E2E_RUN_MARK"] = uuid.uuid4().hex
    return env


def marked(mark):
    """The processes whose environment holds MARK, with their commands."""
    found = {}
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit() or int(entry.name) == os.getpid():
            continue
        try:
            if f"E2E_RUN_MARK={mark}".encode() in (entry / "environ").read_bytes().split(b"\0"):
                found[int(entry.name)] = (entry / "cmdline").read_bytes().replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            continue
    return found


def nothing_left(settings, mark):
    """Waits until no process of the run is left (Wine's server ends its
    linger after the last program: wine-env's WINE_SERVER_LINGER); returns
    what is left then."""
    linger = float(subprocess.run(["bash", "-c", 'source "$1" && echo "$WINE_SERVER_LINGER"', "env",
                                   str(settings.tree / "wine-env")], capture_output=True, text=True).stdout or 10)
    wait_until(lambda: not marked(mark), linger + settings.exit_seconds, interval=0.2)
    return marked(mark)


def chosen_program(output):
    """The program that scripts/run says it runs."""
    for line in output.splitlines():
        if line.startswith("running the "):
            return line.rsplit(": ", 1)[1]
    return None


def end_marked(mark):
    """Ends whatever of the run is still left, once it has been judged."""
    for pid in marked(mark):
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.kill(pid, signal.SIGKILL)


def runs_32bit_code():
    """Whether this host's kernel runs 32-bit code, as scripts/run asks it."""
    return subprocess.run(["bash", "-c", 'source "$1" && Has32BitLoader && KernelRuns32BitCode', "host",
                           str(ROOT / "scripts" / "lib" / "host.sh")], stdin=subprocess.DEVNULL).returncode == 0


def expect_this_tree(settings, output):
    """scripts/run started this tree's program, and on a host that runs
    32-bit code not through qemu-user. A tree built elsewhere than the
    presets' folders is not the one scripts/run starts: a skip that says
    so."""
    chosen = chosen_program(output)
    assert chosen is not None, f"scripts/run did not say which program it runs: {output}"
    if settings.tree not in (ROOT / "build", ROOT / "build-x64"):
        pytest.skip(f"this tree, {settings.tree}, is not in a folder that scripts/run starts programs from")
    assert Path(chosen) == settings.program, f"scripts/run started {chosen}, not this tree's {settings.program}"
    if runs_32bit_code():
        assert "qemu" not in output, f"scripts/run ran the program through qemu-user on a host that runs 32-bit code: {output}"


def test_started_on_a_display_escape_ends_it(settings):
    display = xdisplay.VirtualDisplay(1280, 720)
    screen = xdisplay.Screen(display.name)
    env = run_environment(display=display.name)
    process = subprocess.Popen([str(RUN)], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True)
    try:
        windows = wait_until(lambda: screen.windows_titled(TITLE) or process.poll() is not None,
                             settings.start_seconds)
        assert windows and process.poll() is None, \
            f"no program window within {settings.start_seconds:.0f} s; scripts/run: {process.poll()}"
        if runs_32bit_code():
            emulated = {pid: line for pid, line in marked(env["E2E_RUN_MARK"]).items() if "qemu" in line}
            assert not emulated, f"the program runs through qemu-user on a host that runs 32-bit code: {emulated}"
        # The exit code from the Windows side: Wine's server may kill a
        # process that has ended but is slow to leave, and scripts/run, which
        # ends as the program's process, then with it.
        wine = Wine(settings.tree, settings.dxvk, display.name)
        watcher = subprocess.Popen([wine.loader, str(settings.probe), "exit", str(int(settings.exit_seconds * 1000))],
                                   env=wine.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        holding = watcher.stdout.readline()
        assert holding.startswith("holding="), f"WindowProbe could not hold the program's process: {holding}"
        assert screen.focus(windows[0]), "the program's window did not take the focus within 30 s"
        screen.tap("Escape")
        try:
            output = process.communicate(timeout=settings.exit_seconds)[0]
        except subprocess.TimeoutExpired:
            pytest.fail(f"scripts/run did not end within {settings.exit_seconds:.0f} s of Escape")
        answer = watcher.communicate(timeout=settings.exit_seconds)[0]
        assert "exit=0" in answer.split(), f"the program's exit code on the Windows side: {answer.strip()}"
        print(output)
        expect_this_tree(settings, output)
        assert process.returncode in (0, -signal.SIGKILL), f"scripts/run ended with {process.returncode}: {output}"
        left = nothing_left(settings, env["E2E_RUN_MARK"])
        assert not left, f"left running after scripts/run ended: {left}"
    finally:
        if process.poll() is None:
            process.kill()
            process.communicate()
        end_marked(env["E2E_RUN_MARK"])
        screen.close()
        subprocess.run(["bash", "-c", 'source "$1" && "$WINESERVER" -k', "env", str(settings.tree / "wine-env")],
                       stdin=subprocess.DEVNULL, capture_output=True)
        display.stop()


# The walk without a display

def gif_blocks(path):
    """The GIF's logical screen (width, height), and each frame's rectangle
    (left, top, width, height) and delay in hundredths of a second."""
    data = Path(path).read_bytes()
    assert data[:6] in (b"GIF87a", b"GIF89a"), f"{path} is no GIF"
    width, height, flags = int.from_bytes(data[6:8], "little"), int.from_bytes(data[8:10], "little"), data[10]
    at = 13 + (3 * 2 ** ((flags & 7) + 1) if flags & 0x80 else 0)
    frames, delay = [], 0

    def skip_sub_blocks(at):
        while data[at]:
            at += data[at] + 1
        return at + 1

    while data[at] != 0x3B:
        if data[at] == 0x21:
            if data[at + 1] == 0xF9:
                delay = int.from_bytes(data[at + 4:at + 6], "little")
            at = skip_sub_blocks(at + 2)
        elif data[at] == 0x2C:
            rect = tuple(int.from_bytes(data[at + 1 + 2 * i:at + 3 + 2 * i], "little") for i in range(4))
            local = data[at + 9]
            at += 10 + (3 * 2 ** ((local & 7) + 1) if local & 0x80 else 0)
            at = skip_sub_blocks(at + 1)
            frames.append((rect, delay))
            delay = 0
        else:
            raise AssertionError(f"{path}: unknown block {data[at]:#x} at {at}")
    return (width, height), frames


@pytest.fixture(scope="module")
def walked(settings, tmp_path_factory):
    """scripts/run without a display, once: its output, exit code, length
    as the test measured it, its record and folder, and what it left."""
    pictures = tmp_path_factory.mktemp("walk")
    env = run_environment(pictures=pictures)
    begun = time.monotonic()
    result = subprocess.run([str(RUN)], env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True)
    seconds = time.monotonic() - begun
    print(result.stdout, result.stderr)
    record = None
    if (pictures / "walk.json").exists():
        record = json.loads((pictures / "walk.json").read_text())
    left = nothing_left(settings, env["E2E_RUN_MARK"])
    end_marked(env["E2E_RUN_MARK"])
    return {"result": result, "seconds": seconds, "pictures": pictures, "record": record, "left": left, "states": {}}


def test_walk_ends_and_leaves_nothing_running(settings, walked):
    result = walked["result"]
    expect_this_tree(settings, result.stdout)
    assert result.returncode == 0, f"scripts/run ended with {result.returncode}: {result.stdout}{result.stderr}"
    # Its exit code is judged on the display, from the Windows side; here
    # Wine's server may have killed the ended process as it left.
    assert ("the program ended with exit code 0" in result.stdout
            or "Wine's server killed its process as it left" in result.stdout), result.stdout
    assert not walked["left"], f"left running after scripts/run ended: {walked['left']}"


def test_walk_keeps_its_route(walked):
    record = walked["record"]
    assert record is not None, f"no walk.json in {walked['pictures']}"
    stops = record["stops"]
    assert [(stop["key"], stop["name"]) for stop in stops] == [(None, "start")] + ROUTE
    for number, stop in enumerate(stop for stop in stops if stop["name"]):
        assert stop["picture"] == f"walk-{number:02d}-{stop['name']}.png"
        assert (walked["pictures"] / stop["picture"]).exists(), f"no {stop['picture']}"


def test_walk_start_picture(judge, walked):
    record = walked["record"]
    picture = numpy_picture(walked["pictures"] / record["stops"][0]["picture"])
    judgement = judge.compare(picture, START_STATE)
    assert judgement.matches, f"the start: {judgement.describe()}"
    walked["states"][0] = START_STATE


def numpy_picture(path):
    return numpy.asarray(Image.open(path).convert("RGB"))


def walked_state(start, ms):
    yaw, x, z = start
    distance = WALK_PER_MS * ms
    return yaw, x - math.sin(yaw) * distance, z + math.cos(yaw) * distance


def bounds_of(stop, turn):
    """The band of a stop's hold: four of the slowest spans' frames at each
    end, or where that is less, at the release the frame in progress there
    as the walk's screenshots bound it, and at the press the longest frame
    they saw while the key moved the view (the walk carries no judge to fit
    the first of them, as the keys' test does)."""
    shortest, longest = stop["held_ms"]
    return verdicts.held_key_bounds(shortest, longest, stop["frame_ms"], verdicts.HALF_TURN_MS if turn else None,
                                    press_ms=stop.get("moving_frame_ms") or 0, release_ms=stop.get("release_ms") or 0)


def _walk_then_turn_from(judge, picture, start, walk, turn, middle):
    """A walk within the band WALK, then the turn that fits PICTURE best
    within TURN's fit range: the walk by golden section on the mean of the
    best turn's frame, each turn sought near the one first found along
    the walk at MIDDLE."""
    first, _ = judge.fit(picture, "turn", walked_state(start, middle), turn.fit_from, turn.fit_to)

    def best(walk_ms):
        ms, state = judge.fit(picture, "turn", walked_state(start, walk_ms), max(turn.fit_from, first - 150),
                              min(turn.fit_to, first + 150))
        return judge.compare(picture, state).mean, ms, state

    ratio = (math.sqrt(5) - 1) / 2
    low, high = float(walk.low), float(walk.high)
    a, b = high - ratio * (high - low), low + ratio * (high - low)
    fa, fb = best(a), best(b)
    while high - low > 0.5:
        if fa[0] <= fb[0]:
            high, b, fb = b, a, fa
            a = high - ratio * (high - low)
            fa = best(a)
        else:
            low, a, fa = a, b, fb
            b = low + ratio * (high - low)
            fb = best(b)
    walk_ms = a if fa[0] <= fb[0] else b
    _, turn_ms, state = fa if fa[0] <= fb[0] else fb
    return walk_ms, turn_ms, state


def fit_walk_then_turn(judge, picture, start, walk, turn):
    """_walk_then_turn_from the middle of the walk's band; where that path's
    frame does not match, sought again from the band's ends and quarters,
    as the first turn found along a walk off the path may lead the search
    astray. The first that matches is kept, or else the least mean."""
    best = None
    quarter = (walk.high - walk.low) / 4
    for middle in (walk.low + 2 * quarter, walk.low, walk.high, walk.low + quarter, walk.high - quarter):
        walk_ms, turn_ms, state = _walk_then_turn_from(judge, picture, start, walk, turn, middle)
        judgement = judge.compare(picture, state)
        if best is None or (not judgement.matches, judgement.mean) < (not best[3].matches, best[3].mean):
            best = walk_ms, turn_ms, state, judgement
        if judgement.matches:
            break
    return best[:3]


@pytest.mark.parametrize("number", [n for n, (_, name) in enumerate(ROUTE, 1) if name])
def test_walk_stop_picture(judge, walked, number):
    """The picture at a stop is the reference frame of the state that the
    holds since the last picture reach: each count within its hold's band,
    at the slowest frames measured across it."""
    stops = walked["record"]["stops"]
    last = max(n for n in range(number) if stops[n]["name"])
    assert last in walked["states"], f"the stop before it, {stops[last]['name']}, did not match its reference"
    start = walked["states"][last]
    steps = stops[last + 1:number + 1]
    stop = stops[number]
    picture = numpy_picture(walked["pictures"] / stop["picture"])
    turn = stop["key"] == "a"
    bounds = bounds_of(stop, turn)
    if len(steps) == 1:
        counted, state = judge.fit(picture, "turn" if turn else "walk", start, bounds.fit_from, bounds.fit_to)
        counts = [(stop, bounds, counted)]
    else:
        assert [step["key"] for step in steps] == ["w", "a"], f"no fit for the steps {steps}"
        walk_bounds = bounds_of(steps[0], False)
        walk_ms, counted, state = fit_walk_then_turn(judge, picture, start, walk_bounds, bounds)
        counts = [(steps[0], walk_bounds, walk_ms), (stop, bounds, counted)]
    judgement = judge.compare(picture, state)
    described = "; ".join(f"{step['key']} held {step['held_ms'][0]} to {step['held_ms'][1]} ms at frames of up to "
                          f"{step['frame_ms']} ms: counted {ms:.1f} ms, band {band.low} to {band.high} ms"
                          for step, band, ms in counts)
    print(f"{stop['name']}: {described}; {judgement.describe()}")
    assert judgement.matches, f"{stop['name']}: {described}; {judgement.describe()}"
    for step, band, ms in counts:
        assert band.low <= ms <= band.high, f"{stop['name']}: {described}"
    walked["states"][number] = state


def test_walk_gif_delays_add_up_to_the_walk(walked):
    record = walked["record"]
    _, frames = gif_blocks(walked["pictures"] / "walk.gif")
    shown = sum(delay for _, delay in frames) / 100
    held = sum(stop["held_ms"][0] for stop in record["stops"][1:]) / 1000
    print(f"{len(frames)} frames, {shown:.2f} s shown; the walk took {record['seconds']:.2f} s, its holds "
          f"{held:.2f} s at the least, scripts/run {walked['seconds']:.1f} s")
    assert abs(shown - record["seconds"]) <= 0.1, \
        f"the GIF's delays add up to {shown:.2f} s, the walk took {record['seconds']:.2f} s"
    assert held <= record["seconds"] <= walked["seconds"], \
        f"the walk's length, {record['seconds']:.2f} s, is not between its holds' {held:.2f} s and scripts/run's " \
        f"{walked['seconds']:.1f} s"


def test_walk_gif_frames_are_whole_screenshots(walked):
    start = Image.open(walked["pictures"] / walked["record"]["stops"][0]["picture"])
    size, frames = gif_blocks(walked["pictures"] / "walk.gif")
    assert size == start.size, f"the GIF is {size}, the screen {start.size}"
    assert len(frames) > 1
    for number, (rect, _) in enumerate(frames):
        assert rect == (0, 0) + start.size, f"frame {number} covers {rect}, not the screen {start.size}"
