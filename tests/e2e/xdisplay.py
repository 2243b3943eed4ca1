"""The X side: a virtual display, a window manager with its taskbar on it,
keys through XTEST, screenshots into arrays.

Keys are pressed and released from this process, which times them, and a
screenshot is one GetImage request: no process is started for either.
"""
import contextlib
import os
import shutil
import signal
import subprocess
import tempfile
import time
from pathlib import Path

import numpy
from Xlib import X, XK, Xutil, display as xdisplay, error as xerror
from Xlib.ext import xtest
from Xlib.protocol import event as xevent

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


class WindowManager:
    """IceWM with its taskbar on a display: icewm itself, not icewm-session,
    so that no background, tray or startup helper comes with it; from
    preferences of its own (ICEWM_PRIVCFG), which keep the taskbar and drop
    its applets. In a process group of its own, ended whole."""

    PREFERENCES = """ShowTaskBar=1
TaskBarAutoHide=0
Splash=""
TaskBarShowClock=0
TaskBarShowCPUStatus=0
TaskBarShowMEMStatus=0
TaskBarShowNetStatus=0
TaskBarShowMailboxStatus=0
TaskBarShowAPMStatus=0
TaskBarShowAPMAuto=0
TaskBarEnableSystemTray=0
"""

    def __init__(self, screen, seconds):
        """Starts IceWM on SCREEN and waits until it manages the screen and
        its taskbar has made the work area smaller than the screen."""
        self.folder = Path(tempfile.mkdtemp(prefix="icewm-"))
        (self.folder / "preferences").write_text(self.PREFERENCES)
        self.log_path = self.folder / "icewm.log"
        env = dict(os.environ, DISPLAY=screen.name, ICEWM_PRIVCFG=str(self.folder))
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen(["icewm"], env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                            start_new_session=True)

        def ready():
            if self.process.poll() is not None:
                return "ended"
            area = screen.work_area()
            smaller = area is not None and (area[2], area[3]) != (screen.width, screen.height)
            return screen.window_manager_name() and smaller and "ready"

        state = wait_until(ready, seconds)
        if state != "ready":
            why = "ended" if state == "ended" else f"did not reserve its taskbar's strip within {seconds:.0f} s"
            log = self.log_path.read_text(errors="replace").strip()
            self.stop()
            raise RuntimeError(f"IceWM {why} (work area {screen.work_area()}, its log: {log!r})")

    def stop(self):
        """Ends IceWM and anything it started, and waits until they are gone."""
        group = self.process.pid
        with contextlib.suppress(ProcessLookupError):
            os.killpg(group, signal.SIGTERM)
        if not wait_until(lambda: not _group_alive(group), 10, interval=0.05):
            with contextlib.suppress(ProcessLookupError):
                os.killpg(group, signal.SIGKILL)
        with contextlib.suppress(subprocess.TimeoutExpired):
            self.process.wait(10)
        shutil.rmtree(self.folder, ignore_errors=True)


def _group_alive(group):
    """Whether a process of process group GROUP is still running (not a
    zombie)."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            fields = (entry / "stat").read_text().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[2]) == group and fields[0] != "Z":
            return True
    return False


class OtherWindow:
    """A small window of the test's own, on its own connection, for the
    window manager to activate in place of the program's; it counts the
    key presses it is sent."""

    def __init__(self, name, title):
        self.x = xdisplay.Display(name)
        screen = self.x.screen()
        self.window = screen.root.create_window(
            40, 40, 320, 200, 0, screen.root_depth, X.InputOutput, X.CopyFromParent,
            background_pixel=screen.white_pixel, event_mask=X.KeyPressMask | X.KeyReleaseMask)
        self.window.set_wm_name(title)
        self.window.set_wm_class("otherwindow", "OtherWindow")
        self.window.set_wm_hints(flags=Xutil.InputHint, input=1)
        self.window.map()
        self.x.sync()
        self.presses = {}

    @property
    def id(self):
        return self.window.id

    def count_presses(self):
        """Reads the events so far; returns the presses of each key code."""
        while self.x.pending_events():
            event = self.x.next_event()
            if event.type == X.KeyPress:
                self.presses[event.detail] = self.presses.get(event.detail, 0) + 1
        return self.presses

    def close(self):
        with contextlib.suppress(xerror.XError):
            self.window.destroy()
            self.x.sync()
        self.x.close()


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
        self._net_workarea = self.x.intern_atom("_NET_WORKAREA")
        self._net_current_desktop = self.x.intern_atom("_NET_CURRENT_DESKTOP")
        self._net_supporting_wm_check = self.x.intern_atom("_NET_SUPPORTING_WM_CHECK")
        self._net_active_window = self.x.intern_atom("_NET_ACTIVE_WINDOW")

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

    # The window manager

    def _root_cardinals(self, atom):
        try:
            found = self.root.get_full_property(atom, X.AnyPropertyType)
        except xerror.XError:
            return None
        return list(found.value) if found is not None else None

    def window_manager_name(self):
        """The name of the window manager that manages the screen, by its
        _NET_SUPPORTING_WM_CHECK window (which names itself); None where
        none does."""
        check = self._root_cardinals(self._net_supporting_wm_check)
        if not check:
            return None
        window = self.x.create_resource_object("window", check[0])
        try:
            itself = window.get_full_property(self._net_supporting_wm_check, X.AnyPropertyType)
        except xerror.XError:
            return None
        if itself is None or not len(itself.value) or itself.value[0] != check[0]:
            return None
        return self.window_title(window) or "unnamed"

    def work_area(self):
        """The current desktop's work area (x, y, width, height) that the
        window manager sets in _NET_WORKAREA: the screen less its panels;
        None where it sets none."""
        areas = self._root_cardinals(self._net_workarea)
        if not areas or len(areas) < 4:
            return None
        desktop = (self._root_cardinals(self._net_current_desktop) or [0])[0]
        if len(areas) < 4 * (desktop + 1):
            desktop = 0
        return tuple(int(value) for value in areas[4 * desktop:4 * desktop + 4])

    def active_window(self):
        """The window that the window manager names active (its id), or 0."""
        active = self._root_cardinals(self._net_active_window)
        return int(active[0]) if active else 0

    def activate(self, window, seconds=30):
        """Asks the window manager to activate WINDOW, as a pager or taskbar
        does (_NET_ACTIVE_WINDOW), and waits until it names it active and it
        holds the input focus; False where that never comes."""
        message = xevent.ClientMessage(window=window, client_type=self._net_active_window,
                                       data=(32, [2, X.CurrentTime, 0, 0, 0]))
        self.root.send_event(message, event_mask=X.SubstructureRedirectMask | X.SubstructureNotifyMask)
        self.x.sync()
        return bool(wait_until(lambda: self.is_active(window), seconds, interval=0.05))

    def is_active(self, window):
        """Whether the window manager names WINDOW active and the input
        focus is on it."""
        window_id = window if isinstance(window, int) else window.id
        if self.active_window() != window_id:
            return False
        focus = self.x.get_input_focus().focus
        return not isinstance(focus, int) and focus.id == window_id

    def keyboard_grabbed(self):
        """Whether another client holds the keyboard grabbed: tried by a
        grab of our own, let go at once where it succeeds."""
        status = self.root.grab_keyboard(False, X.GrabModeAsync, X.GrabModeAsync, X.CurrentTime)
        if status == X.GrabSuccess:
            self.x.ungrab_keyboard(X.CurrentTime)
            self.x.sync()
        return status == X.AlreadyGrabbed

    def switch_window(self, seconds=30):
        """Alt+Tab as a user types it: Alt held until the window manager's
        switcher has grabbed the keyboard (it chooses on Alt's release),
        each step once the one before it has taken effect. False where the
        keyboard was never free, or the switcher never came."""
        if not wait_until(lambda: not self.keyboard_grabbed(), seconds, interval=0.05):
            return False
        self.key_down("Alt_L")
        try:
            self.tap("Tab")
            came = wait_until(self.keyboard_grabbed, seconds, interval=0.05)
        finally:
            self.key_up("Alt_L")
        return bool(came) and bool(wait_until(lambda: not self.keyboard_grabbed(), seconds, interval=0.05))

    def frame_rectangle(self, window):
        """(x, y, width, height) of the window manager's frame around WINDOW,
        its child of the root; WINDOW's own where it has no frame."""
        while True:
            parent = window.query_tree().parent
            if parent is None or parent == 0 or parent.id == self.root.id:
                return self.window_geometry(window)
            window = parent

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

    def auto_repeat(self, on):
        """The X server's auto-repeat of held keys, on or off."""
        self.x.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOn if on else X.AutoRepeatModeOff)
        self.x.sync()

    def lock_on(self, name):
        """Turns the lock key NAME (Num_Lock, say) on where it is off, with
        a press and release; whether its modifier is then set."""
        code = self.keycode(name)
        mask = 0
        for index, codes in enumerate(self.x.get_modifier_mapping()):
            if code in codes:
                mask = 1 << index
        if not mask:
            return False

        def is_on():
            return bool(self.root.query_pointer().mask & mask)

        if not is_on():
            self.tap(name)
        return is_on()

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
