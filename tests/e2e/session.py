"""One test's dealings with the real program: the programs it starts under
the tree's Wine, WindowProbe's answers from the Windows side, the window and
its focus and keys from the X side, the exit. Every program started is ended
with the session."""
import contextlib
import os
import re
import signal
import subprocess
from pathlib import Path

import wine as wine_room
import xdisplay
from waiting import wait_until
from wine import TITLE, Program, Wine, program_gone


class Run:
    """The display, the tree's Wine, the folder of pictures and logs, the
    judge, and the floor once measured (floor.py)."""

    def __init__(self, settings, screen, wine, pictures, judge):
        self.settings = settings
        self.screen = screen
        self.wine = wine
        self.pictures = Path(pictures)
        self.judge = judge
        self.programs = []
        self.floor = None
        self.floor_measurements = 0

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

    def wait_exit(self, program):
        """The program's Unix exit status once it has ended (wine.exit_code)."""
        return wine_room.exit_code(program, self.settings.exit_seconds)

    def end_by_keys(self, program, *chord):
        """Ends the program by CHORD (Escape, Alt+F4) and returns its exit
        code as Windows gives it: WindowProbe holds the program's process
        before the keys go and reads the code once it has ended. Wine's
        server kills a process that has ended but is slow to leave (a busy
        machine, a 32-bit process): its Unix status is then SIGKILL's, and
        must otherwise be the same code."""
        seconds = self.settings.exit_seconds
        watcher = subprocess.Popen([self.wine.loader, str(self.settings.probe), "exit", str(int(seconds * 1000))],
                                   env=self.wine.env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=subprocess.DEVNULL, text=True)
        holding = watcher.stdout.readline()
        if not holding.startswith("holding="):
            rest = watcher.communicate()[0]
            program_gone(program, f"WindowProbe could not hold the program's process: {holding}{rest}".strip())
        self.send_keys(program, *chord)
        try:
            answer = watcher.communicate(timeout=seconds + self.settings.start_seconds)[0]
        except subprocess.TimeoutExpired:
            watcher.kill()
            answer = watcher.communicate()[0]
        status = wine_room.exit_code(program, seconds)
        found = re.search(r"^exit=(\d+)$", answer, re.M)
        if found is None:
            program_gone(program, f"WindowProbe saw the program's process not end: {answer.strip()}")
        code = int(found.group(1))
        assert status in (code & 0xFF, -signal.SIGKILL), \
            f"the program's exit code was {code} on the Windows side, but its process ended with status {status}"
        return code

    # The Windows side

    def probe(self, program, *arguments):
        """WindowProbe's answer (KEY=VALUE lines) and its status; where the
        program ends while the probe waits, that is judged here."""
        seconds = self.settings.start_seconds + 60
        process = subprocess.Popen([self.wine.loader, str(self.settings.probe), *arguments], env=self.wine.env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)

        def program_still_runs():
            if not program.alive():
                process.kill()
                process.communicate()
                program_gone(program, f"the program ended while WindowProbe.exe {' '.join(arguments)} waited for "
                                      "an answer")

        if not wait_until(lambda: process.poll() is not None, seconds, check=program_still_runs):
            process.kill()
            process.communicate()
            program_gone(program, f"WindowProbe.exe {' '.join(arguments)} gave no answer within {seconds:.0f} s")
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
            program_gone(program, f"{what} did not appear: {answer}")
        return answer

    # The X side

    def program_window(self, program, seconds=30):
        def still_runs():
            if not program.alive():
                program_gone(program, "the program's window was wanted, but the program has ended")

        windows = wait_until(lambda: self.screen.windows_titled(TITLE), seconds, check=still_runs)
        if not windows:
            program_gone(program, f"no visible program window within {seconds} s")
        return windows[0]

    def focus(self, program):
        window = self.program_window(program)
        if not self.screen.focus(window):
            program_gone(program, "the program's window did not take the focus within 30 s")

    def send_keys(self, program, *chord):
        self.focus(program)
        self.screen.tap(*chord)

    # Frames

    def wait_for_spans(self, program, count, why):
        """Waits until Wine has measured COUNT spans of the program's frames."""
        def still_runs():
            if not program.alive():
                program_gone(program, f"the program ended before {why}")

        if not wait_until(lambda: len(program.rates()) >= count, self.settings.settle_seconds, check=still_runs):
            program_gone(program, f"Wine measured no {count} spans of the program's frames within "
                                  f"{self.settings.settle_seconds:.0f} s ({why})")

    def check_back_end(self, program):
        """The frames went through the Direct3D back end asked for: Wine's
        OpenGL or Vulkan (its frame-rate lines name the present), or DXVK
        (its log names its version and the swap chain it presented through,
        and Wine's own Direct3D presented nothing)."""
        if self.wine.implementation == "dxvk":
            dxvk = wine_room.dxvk_evidence(program, self.dxvk_logs())
            assert dxvk["wrote"], "DXVK wrote no log: the program's Direct3D 11 was not DXVK's"
            assert dxvk["version"], "DXVK's logs name no version"
            assert dxvk["swap chain"], "DXVK made no swap chain to present through"
            assert not dxvk["wined3d presented"], "Wine's own Direct3D (wined3d) presented frames"
            print(f"ok: drawn through {dxvk['version']} on {dxvk['device']}")
            return
        vulkan = "renderer=vulkan" in self.settings.wine_d3d_config
        lines = wine_room.present_lines(program)
        assert lines, "Wine reported no frames"
        present = "vkQueuePresentKHR" if vulkan else "wglSwapBuffers"
        assert present in lines[-1], f"frames were not drawn through {'Vulkan' if vulkan else 'OpenGL'}: {lines[-1]}"
        print(f"ok: drawn through {'Vulkan' if vulkan else 'OpenGL'} ({lines[-1].strip()})")

    def stop_process(self, program, pid):
        """SIGSTOP of the program's process, once every thread of it has
        stopped (or ended)."""
        os.kill(pid, signal.SIGSTOP)
        if not wait_until(lambda: all(state in "TtZX" for state in wine_room.thread_states(pid)),
                          self.settings.exit_seconds, interval=0.01):
            program_gone(program, f"the program's process {pid} did not stop on SIGSTOP: its threads are in the "
                                  f"states {wine_room.thread_states(pid)}")

