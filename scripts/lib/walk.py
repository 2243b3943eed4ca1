#!/usr/bin/env python3
"""scripts/run without a display: the program on a virtual display walks a
short route, a picture is saved at every stop, and the whole walk is written
as an animated GIF in real time.

    walk.py --pictures DIR [--window-seconds S] [--settle-seconds S] -- COMMAND...

COMMAND starts the program (Wine's loader and the .exe, in the caller's
environment: DISPLAY, WINE_D3D_CONFIG). Keys go through XTEST and screenshots
are one GetImage each, from this process: the X side of the end-to-end tests
(tests/e2e/xdisplay.py), which this imports. Beside the pictures, walk.json
records each stop's key, how long it was really held (shortest and longest,
in ms), the slowest of Wine's frame spans across the hold, the picture, and
the walk's real length, so that a test can judge every picture.
"""
import argparse
import hashlib
import json
import os
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy
from PIL import GifImagePlugin, Image

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tests" / "e2e"))
import verdicts  # noqa: E402
import xdisplay  # noqa: E402
from waiting import wait_until  # noqa: E402

# The program's window title begins so (app/, and scripts/lib/x11.sh).
TITLE_PREFIX = "Zadanie 13 - Brovanta"

# The route: each step holds one key for a while, then saves a picture unless
# it has no name. A quarter turn takes a second and a cell a second; a held
# key counts in whole frames, so a stop may end a little off, and the route
# keeps every picture inside an open cell, looking along a corridor. East
# along row 5 to the corner, a quarter turn left up column 6 to row 1, a
# quarter turn left along row 1, and one more to look back down column 6.
ROUTE = [
    ("w", 4.0, "corner-ahead"),
    ("w", 1.0, None),
    ("a", 1.0, "up-the-column"),
    ("w", 4.0, None),
    ("a", 1.0, "along-the-top-row"),
    ("a", 1.0, "back-down-the-column"),
]

# A frame of the animation about every tenth of a second, in 64 colours.
FRAME_SECONDS = 0.1
COLOURS = 64


class WalkFailed(Exception):
    pass


class Animation:
    """A looping GIF written frame by frame as the walk goes, each frame a
    whole screenshot shown until the next one that differs was taken. GIF
    delays count hundredths of a second: each frame's delay is the
    difference of the rounded times of its start and of the next, so that
    the delays add up to the walk's length."""

    def __init__(self, path, first, taken):
        self.file = open(path, "wb")
        self.palette = Image.fromarray(first).quantize(COLOURS, method=Image.Quantize.MEDIANCUT,
                                                        dither=Image.Dither.NONE)
        colours = self.palette.getpalette()[:3 * COLOURS]
        entries = 2
        while entries < len(colours) // 3:
            entries *= 2
        table = bytes(colours) + bytes(3 * entries - len(colours))
        height, width = first.shape[:2]
        self.file.write(b"GIF89a" + width.to_bytes(2, "little") + height.to_bytes(2, "little")
                        + bytes([0x80 | (entries.bit_length() - 2), 0, 0]) + table
                        # Looping for ever (NETSCAPE2.0, 0 loops).
                        + b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00")
        self.started = taken
        self.pending = None
        self.frames = 0
        self.shots = 0
        self.add(first, taken)

    def _hundredths(self, taken):
        return round((taken - self.started) * 100)

    def _write(self, ended):
        pixels, taken = self.pending
        delay = self._hundredths(ended) - self._hundredths(taken)
        frame = Image.fromarray(pixels).quantize(palette=self.palette, dither=Image.Dither.NONE)
        # Pillow takes the delay in ms and writes it in hundredths.
        for chunk in GifImagePlugin.getdata(frame, (0, 0), duration=delay * 10):
            self.file.write(chunk)
        self.frames += 1

    def add(self, pixels, taken):
        self.shots += 1
        if self.pending is not None:
            if numpy.array_equal(self.pending[0], pixels):
                return
            self._write(taken)
        self.pending = (pixels, taken)

    def close(self, ended):
        """Ends the last frame at ENDED; returns the walk's length in s."""
        self._write(ended)
        self.file.write(b"\x3b")
        self.file.close()
        return ended - self.started


class Walk:
    """The program on the display, its Wine log (WINEDEBUG=fps, whose spans
    tell its frame times), and the animation while it is recorded."""

    def __init__(self, screen, command, log_path, settle_seconds):
        self.screen = screen
        self.settle_seconds = settle_seconds
        self.log_path = Path(log_path)
        self.log_file = open(log_path, "wb")
        self.process = subprocess.Popen(command, env={**os.environ, "WINEDEBUG": "fps"}, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.log_file)
        self.animation = None
        self.last_shot = 0.0
        self.looks = []

    def rates(self):
        return verdicts.frame_rates(self.log_path.read_bytes().decode("latin-1"))

    def check_running(self, what):
        if self.process.poll() is not None:
            raise WalkFailed(f"the program ended with status {self.process.returncode} {what}")

    def window(self, seconds):
        windows = wait_until(lambda: self.screen.windows_titled(TITLE_PREFIX), seconds,
                             check=lambda: self.check_running("before its window appeared"))
        if not windows:
            raise WalkFailed(f"no visible program window within {seconds:.0f} s")
        return windows[0]

    def focus(self):
        if not self.screen.focus(self.window(30)):
            raise WalkFailed("the program's window did not take the focus within 30 s")

    def shot(self):
        """A screenshot, and a frame of the animation where it is recorded."""
        before = time.monotonic()
        pixels = self.screen.screenshot()
        after = time.monotonic()
        taken = (before + after) / 2
        self.last_shot = taken
        self.looks.append((before, after, hashlib.blake2b(pixels.tobytes(), digest_size=16).digest()))
        if self.animation is not None:
            self.animation.add(pixels, taken)
        return pixels

    def until_next_shot(self):
        return max(0.0, self.last_shot + FRAME_SECONDS - time.monotonic())

    def settled(self, what):
        """A screenshot that has stopped changing: the same as one taken two
        frame times and more before it, with a span of Wine's written
        between them, so that no frame still to come can change it."""
        frame_ms = verdicts.slowest_frame_ms(self.rates()) or 0
        wait_s = max(self.settle_seconds, 40 * frame_ms / 1000)
        deadline = time.monotonic() + wait_s
        before, since, spans = self.shot(), time.monotonic(), len(self.rates())
        while True:
            time.sleep(self.until_next_shot())
            pixels = self.shot()
            rates = self.rates()
            gap = 2 * (verdicts.slowest_frame_ms(rates) or 0) / 1000 + 0.05
            if not numpy.array_equal(before, pixels):
                before, since, spans = pixels, time.monotonic(), len(rates)
            elif len(rates) > spans and time.monotonic() - since >= gap:
                return pixels
            self.check_running(f"before {what} settled")
            if time.monotonic() > deadline:
                raise WalkFailed(f"{what}: the picture did not settle within {wait_s:.0f} s")

    def hold(self, key, seconds):
        """Holds KEY for about SECONDS, recording all along; returns the
        hold's shortest and longest ms, the spans of Wine's that can hold its
        frames (from the one in progress at the press to the one in progress
        at the release, written after it), and what the screenshots tell of
        the frames in progress at its ends: how long the one at the release
        can have run before it (verdicts.frame_begun_before_ms), and the
        longest frame seen while the key moved the view (the longest one
        picture stayed, and a screenshot's interval), which stands for the
        frame in progress at the press: from rest that frame shows
        nothing."""
        self.focus()
        spans_before = len(self.rates())
        rest = self.looks[-1][2] if self.looks else None
        self.looks = []
        times = self.screen.play([(0, lambda: self.screen.key_down(key)), (seconds, lambda: self.screen.key_up(key))],
                                 self.shot, lambda since, to: self.until_next_shot())
        spans_at_release = len(self.rates())
        looks = [look for look in self.looks if look[0] >= times[0][0]]
        changed = verdicts.first_change_after(looks, times[0], rest)
        moving = looks[changed:] if changed is not None else []
        still_s = verdicts.longest_still_s([(before, number > 0 and seen == moving[number - 1][2])
                                            for number, (before, _, seen) in enumerate(moving)])
        ends = {"moving_frame_ms": int(1000 * (still_s + FRAME_SECONDS) + 0.999) if moving else None,
                "release_ms": verdicts.frame_begun_before_ms(looks, times[1])}
        return verdicts.between_ms(times[0], times[1]), (spans_before, spans_at_release + 1), ends

    def end(self, seconds):
        """Escape, then the program's exit code."""
        self.focus()
        self.screen.tap("Escape")
        try:
            return self.process.wait(seconds)
        except subprocess.TimeoutExpired:
            raise WalkFailed(f"the program did not end within {seconds:.0f} s of Escape") from None

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.log_file.close()


def save(pixels, path):
    Image.fromarray(pixels).save(path)
    print(f"saved {path}", flush=True)


def walk(screen, command, pictures, window_seconds, settle_seconds):
    log = tempfile.NamedTemporaryFile(prefix="walk-wine-", suffix=".log", delete=False)
    log.close()
    walker = Walk(screen, command, log.name, settle_seconds)
    try:
        walker.window(window_seconds)
        record = {"screen": [screen.width, screen.height], "stops": []}
        start = walker.settled("the start")
        path = pictures / "walk-00-start.png"
        save(start, path)
        record["stops"].append({"name": "start", "key": None, "picture": path.name})
        gif = pictures / "walk.gif"
        walker.animation = Animation(gif, start, walker.last_shot)
        number = 1
        for key, seconds, name in ROUTE:
            held, spans, ends = walker.hold(key, seconds)
            pixels = walker.settled(f"the stop after {key} held {seconds} s")
            stop = {"name": name, "key": key, "seconds": seconds, "held_ms": list(held),
                    "frame_ms": verdicts.slowest_frame_ms(walker.rates()[spans[0]:spans[1]]), **ends,
                    "picture": None}
            if name:
                path = pictures / f"walk-{number:02d}-{name}.png"
                save(pixels, path)
                stop["picture"] = path.name
                number += 1
            record["stops"].append(stop)
        # The last frame is shown for one frame's interval of the recording.
        time.sleep(walker.until_next_shot())
        animation, walker.animation = walker.animation, None
        record["seconds"] = animation.close(time.monotonic())
        record["frames"] = animation.frames
        record["shots"] = animation.shots
        (pictures / "walk.json").write_text(json.dumps(record, indent=1) + "\n")
        status = walker.end(window_seconds)
        if status == -signal.SIGKILL:
            # Wine's server kills a process that has ended but is slow to
            # leave, as on a busy machine: its exit code is lost with it.
            print("the program ended; Wine's server killed its process as it left, so its exit code is unknown")
            status = 0
        else:
            print(f"the program ended with exit code {status}")
        print(f"saved {gif} ({animation.frames} frames of {animation.shots} screenshots in "
              f"{record['seconds']:.1f} s, {screen.width}x{screen.height}, {gif.stat().st_size // 1024} KiB)")
        print(f"pictures: {pictures}")
        return status
    finally:
        if walker.animation is not None:
            walker.animation.file.close()
        screen.release_keys()
        walker.stop()
        os.unlink(log.name)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--pictures", required=True, type=Path)
    parser.add_argument("--window-seconds", type=float, default=30)
    parser.add_argument("--settle-seconds", type=float, default=30)
    parser.add_argument("command", nargs="+")
    arguments = parser.parse_args()
    pictures = arguments.pictures
    pictures.mkdir(parents=True, exist_ok=True)
    for old in [*pictures.glob("walk-*.png"), pictures / "walk.gif", pictures / "walk.json"]:
        old.unlink(missing_ok=True)
    screen = xdisplay.Screen(os.environ["DISPLAY"])
    try:
        return walk(screen, arguments.command, pictures, arguments.window_seconds, arguments.settle_seconds)
    except WalkFailed as failure:
        print(f"the walk failed: {failure}", file=sys.stderr)
        return 1
    finally:
        screen.close()


if __name__ == "__main__":
    sys.exit(main())
