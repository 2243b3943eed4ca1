"""Wine and the programs it runs: the build tree's prefix and environment,
each program's process and its log (WINEDEBUG=fps), how a program ended,
and what its log says of the back end that drew its frames.

Whatever Wine's own abort cuts short (Wine 10's Vulkan back end ends the
program after some hundreds of frames) is a skip that names it; everything
the program did before it is judged in full. Any other way a program fails
to give what a test wants of it is the program's failure.
"""
import contextlib
import os
import re
import signal
import subprocess
from pathlib import Path
from typing import NamedTuple

import pytest

import verdicts
from waiting import wait_until

TITLE = "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)"
CLASS_NAME = "Trelvik_D3D11"
FLOOR_TITLE = "Clear and present floor"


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
        first, _, rest = sourced.stdout.partition(b"\n")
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
        """Wine's spans of the program's frames so far, in frames a second."""
        return verdicts.frame_rates(self.log())

    def slowest_frame_ms(self):
        """The longest mean frame time of Wine's spans so far (None before
        the first)."""
        return verdicts.slowest_frame_ms(self.rates())

    def abort_line(self):
        return verdicts.wine_abort_line(self.log())

    def frames_counted(self):
        return verdicts.frames_counted(self.rates())

    def end(self, screen=None):
        """Ends the program, where it still runs: its process, those below
        it, and those that own its windows on SCREEN (one started through
        Wine's start runs apart from it). The prefix's server and services
        are shared, and left alone."""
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
            wait_until(lambda: not any(_exists(pid) for pid in ours), 5)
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


def thread_states(pid):
    """Each thread's state letter, read as its own task: X for one gone."""
    states = []
    for task in Path(f"/proc/{pid}/task").iterdir():
        try:
            states.append((task / "stat").read_text().rsplit(")", 1)[1].split()[0])
        except OSError:
            states.append("X")
    return "".join(states)


# How a program ended, or failed to give what was wanted of it

def with_swallowed(program, message):
    """MESSAGE, with the exceptions on the program's thread that Wine
    swallowed, where there were any."""
    count, sample = verdicts.swallowed_exceptions(program.log())
    if count:
        message += f"; and Wine swallowed {count} exceptions on the program's thread ({sample})"
    return message


def skip_for_abort(program, abort, why):
    """Wine's own abort ended the program: a skip, unless Wine swallowed
    exceptions of the program's before it."""
    count, sample = verdicts.swallowed_exceptions(verdicts.log_before_abort(program.log()))
    if count:
        pytest.fail(f"Wine swallowed {count} exceptions on the program's thread ({sample}) before its own "
                    f"abort ({abort})")
    pytest.skip(f"Wine ended the program by its own abort after about {program.frames_counted()} frames "
                f"({abort}); {why}")


def program_gone(program, message):
    """Evidence was wanted from the program and it gave none: a skip where
    Wine's abort ended it, else a failure, which says how the program ended
    where it has (its status, and Wine's line on an unhandled exception)."""
    abort = program.abort_line()
    if abort:
        skip_for_abort(program, abort, f"what needed the program after it is left unjudged: {message}")
    status = program.process.poll()
    if status is not None:
        message += f"; the program ended with status {status}"
        crash = re.search(r"^wine: Unhandled.*$", program.log(), re.M)
        if crash:
            message += f" ({crash.group(0).strip()})"
    pytest.fail(with_swallowed(program, message))


def fail_on(program, picture, message):
    """A verdict on a picture failed: a failure, or a skip where the picture
    was taken after Wine's abort."""
    if picture is not None and picture.abort:
        skip_for_abort(program, picture.abort,
                       f"what this judges ({picture.name}) came after it, at about {picture.frames} frames "
                       f"counted, and is left unjudged: {message}")
    pytest.fail(with_swallowed(program, message))


def exit_code(program, seconds):
    """The program's exit code, once it has ended (a skip where Wine's abort
    ended it); and Wine swallowed no exception on its thread."""
    try:
        code = program.process.wait(seconds)
    except subprocess.TimeoutExpired:
        program_gone(program, f"the program did not end within {seconds:.0f} s")
    abort = program.abort_line()
    count, sample = verdicts.swallowed_exceptions(verdicts.log_before_abort(program.log()))
    assert count == 0, f"Wine swallowed {count} exceptions on the program's thread ({sample})"
    if abort:
        skip_for_abort(program, abort, f"its exit code ({code}) is left unjudged")
    return code


# The back end that drew the frames

def present_lines(program):
    """Wine's frame-rate lines of the program, which name the present."""
    return re.findall(r"trace:fps:\S*(?:wglSwapBuffers|vkQueuePresentKHR)[^\n]*", program.log())


def dxvk_evidence(program, logs_folder):
    """What DXVK's logs in LOGS_FOLDER say of the program's frames: whether
    it wrote one for the program's Direct3D 11, the version it names,
    whether it made a swap chain, the device; and whether Wine's own
    Direct3D presented any frame (had Wine's d3d11.dll been loaded, there
    would be no DXVK log at all)."""
    stem = Path(program.name).stem
    log = logs_folder / f"{stem}_d3d11.log"
    wrote = log.exists() and log.stat().st_size > 0
    text = "".join(p.read_text(errors="replace") for p in sorted(logs_folder.glob(f"{stem}_*.log")))
    own = log.read_text(errors="replace") if wrote else ""
    version = re.search(r"DXVK: v?[0-9][0-9.]*", text)
    device = re.search(r"^info: *Device *: *(.*)$", own, re.M)
    return {
        "wrote": wrote,
        "version": version.group(0) if version else None,
        "swap chain": "Presenter: Actual swapchain properties" in own,
        "device": device.group(1) if device else "an unnamed device",
        "wined3d presented": "trace:fps:wined3d" in program.log(),
    }
