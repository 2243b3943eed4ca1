"""The X side: a virtual display, keys through XTEST, screenshots into arrays.

Keys are pressed and released from this process, which times them, and a
screenshot is one GetImage request: no process is started for either.
"""
import os
import subprocess
import time

import numpy
from Xlib import X, XK, display as xdisplay, error as xerror
from Xlib.ext import xtest

from waiting import wait_until

# Keys that a test may hold; a test cut short may have left one down on a
# display that never resets.
HELD_KEYS = ("w", "a", "s", "d", "Alt_L", "Alt_R")


class VirtualDisplay:
    """Xvfb on a free display number of its own choice. It never resets: by
    default it resets when its last client leaves, and a client that connects
    meanwhile (the next program, as the last one's Wine ends) is refused."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as numbers:
            number = numbers.readline().strip()
        if not number:
            self.process.kill()
            raise RuntimeError("Xvfb gave no display number")
        self.name = f":{number}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Screen:
    """A connection to an X display: windows, focus, keys, screenshots."""

    def __init__(self, name):
        self.name = name
        self.x = xdisplay.Display(name)
        self.root = self.x.screen().root
        geometry = self.root.get_geometry()
        self.width, self.height = geometry.width, geometry.height
        self._net_wm_pid = self.x.intern_atom("_NET_WM_PID")
        self._net_wm_name = self.x.intern_atom("_NET_WM_NAME")
        self._utf8 = self.x.intern_atom("UTF8_STRING")

    def close(self):
        self.x.close()

    # Windows

    def window_title(self, window):
        try:
            name = window.get_full_property(self._net_wm_name, self._utf8)
            if name is not None:
                return name.value.decode("utf-8", "replace")
            name = window.get_wm_name()
            return name.decode("latin-1") if isinstance(name, bytes) else (name or "")
        except xerror.XError:
            return ""

    def windows_titled(self, prefix, visible=True):
        """Top-level windows (and their children, as Wine nests none deeper
        than that) whose title begins with PREFIX."""
        found = []
        stack = [self.root]
        while stack:
            window = stack.pop()
            try:
                children = window.query_tree().children
            except xerror.XError:
                continue
            for child in children:
                if self.window_title(child).startswith(prefix):
                    try:
                        viewable = child.get_attributes().map_state == X.IsViewable
                    except xerror.XError:
                        continue
                    if viewable or not visible:
                        found.append(child)
                stack.append(child)
        return found

    def window_pid(self, window):
        try:
            pid = window.get_full_property(self._net_wm_pid, X.AnyPropertyType)
        except xerror.XError:
            return None
        return int(pid.value[0]) if pid is not None and len(pid.value) else None

    def window_geometry(self, window):
        """(x, y, width, height) on the screen."""
        geometry = window.get_geometry()
        origin = window.translate_coords(self.root, 0, 0)
        return (-origin.x, -origin.y, geometry.width, geometry.height)

    def focus(self, window, seconds=30):
        """Gives WINDOW the focus and waits until it has it; False where it
        never takes it."""
        def taken():
            window.set_input_focus(X.RevertToParent, X.CurrentTime)
            self.x.sync()
            return self.x.get_input_focus().focus == window

        try:
            return bool(wait_until(taken, seconds, interval=0.05))
        except xerror.XError:
            return False

    # Keys

    def keycode(self, name):
        keysym = XK.string_to_keysym(name)
        code = self.x.keysym_to_keycode(keysym) if keysym else 0
        if not code:
            raise ValueError(f"no key {name!r} on this display")
        return code

    def key_down(self, name):
        xtest.fake_input(self.x, X.KeyPress, self.keycode(name))
        self.x.sync()

    def key_up(self, name):
        xtest.fake_input(self.x, X.KeyRelease, self.keycode(name))
        self.x.sync()

    def tap(self, *names, pause=0.05):
        """Presses NAMES in order and releases them in reverse: a chord such
        as ("Alt_L", "F4"), or one key."""
        for name in names:
            self.key_down(name)
            time.sleep(pause)
        for name in reversed(names):
            self.key_up(name)
            time.sleep(pause)

    def release_keys(self, names=HELD_KEYS):
        for name in names:
            self.key_up(name)

    def hold(self, name, seconds):
        """Holds NAME for about SECONDS."""
        self.play([(0, lambda: self.key_down(name)), (seconds, lambda: self.key_up(name))])

    def play(self, steps, every=None, interval=None):
        """Plays STEPS, each (seconds after the first, action), an action
        being a callable; calls EVERY between them, where given, waiting
        INTERVAL(seconds since the last step, seconds to the next) after
        each call. Returns, for each step, the clock readings (time.monotonic)
        before and after it: a key request is done by the server once sync
        returns. Any key that a step pressed is released should a step
        fail."""
        begun = time.monotonic()
        last = begun
        times = []
        try:
            for at, action in steps:
                due = begun + at
                while every is not None and time.monotonic() < due:
                    every()
                    now = time.monotonic()
                    time.sleep(max(0.0, min(interval(now - last, due - now), due - now)))
                time.sleep(max(0.0, due - time.monotonic()))
                before = time.monotonic()
                action()
                last = time.monotonic()
                times.append((before, last))
        finally:
            if len(times) < len(steps):
                self.release_keys()
        return times

    # Pictures

    def screenshot(self):
        """The whole screen as an array of rows of red, green, blue bytes."""
        image = self.root.get_image(0, 0, self.width, self.height, X.ZPixmap, 0xFFFFFFFF)
        pixels = numpy.frombuffer(image.data, dtype=numpy.uint8).reshape(self.height, self.width, 4)
        return numpy.ascontiguousarray(pixels[:, :, 2::-1])
