#!/usr/bin/env python3
"""Stands in for Wine's loader in the end-to-end tests, to see how they meet
Wine 10's Vulkan abort on a machine where Wine does not abort: a run of the
program (MazeWalker.exe, also through Wine's start) is ended as winevulkan
ends it once Wine has counted ABORT_AFTER_FRAMES frames in the run's log (its
standard error): the assertion's _wassert line written to the log, and the
program's processes killed. Everything else runs through the real loader
(WINELOADER). With ABORT_ONCE naming a file that does not exist yet, only the
first run of the program is ended so, and the file made. Not part of the
suite, and never of the program: the abort cannot be provoked for real here.
    E2E_PROGRAM_LOADER="$PWD/tests/tools/aborting_wine.py" ABORT_AFTER_FRAMES=300 \\
        ctest --test-dir build-x64 -R e2e_pictures_gl --output-on-failure
"""
import os
import signal
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "e2e"))
import verdicts  # noqa: E402

ABORT_LINE = ('015c:err:msvcrt:_wassert (L"!status && \\"vkAllocateDescriptorSets\\"",'
              'L"dlls/winevulkan/loader_thunks.c",80)')

loader = os.environ["WINELOADER"]
after = int(os.environ["ABORT_AFTER_FRAMES"])
once = os.environ.get("ABORT_ONCE")
arguments = sys.argv[1:]
if "mazewalker.exe" not in " ".join(arguments).lower() or (once and Path(once).exists()):
    os.execv(loader, [loader, *arguments])

log = Path(os.readlink("/proc/self/fd/2"))
run = subprocess.Popen([loader, *arguments])
while run.poll() is None:
    if verdicts.frames_counted(verdicts.frame_rates(log.read_bytes().decode("latin-1"))) >= after:
        if once:
            Path(once).touch()
        sys.stderr.write(ABORT_LINE + "\n")
        sys.stderr.flush()
        # The program's processes: this run's, and those of the prefix that
        # name it (through Wine's start it runs apart).
        prefix = f"WINEPREFIX={os.environ.get('WINEPREFIX', '')}".encode()
        for entry in Path("/proc").iterdir():
            if not entry.name.isdigit() or int(entry.name) == os.getpid():
                continue
            try:
                named = b"mazewalker.exe" in (entry / "cmdline").read_bytes().lower()
                ours = prefix in (entry / "environ").read_bytes().split(b"\0")
            except OSError:
                continue
            if named and ours:
                os.kill(int(entry.name), signal.SIGKILL)
        run.kill()
        run.wait()
        sys.exit(3)
    time.sleep(0.2)
sys.exit(run.returncode)
