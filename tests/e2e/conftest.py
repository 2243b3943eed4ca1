"""Fixtures of the end-to-end tests: the display, the tree's Wine, the
pictures' folder, the judge, the run that ties them together and ends
whatever it started, and the verdicts the machine was too slow to tell.

A test records such a verdict as untold and goes on; once every other
verdict of it has passed, it ends as a skip that names them. ctest runs
each file (or test) on its own and reads a skip as its exit code 77: a run
with any skip and no failure is ctest's skip, so that every skip shows in
ctest's summary.
"""
import contextlib
import os
import shutil
import sys
import tempfile
from pathlib import Path

import pytest

import judge as frame_judge
import session
import xdisplay
from wine import Settings, Wine


class Untold:
    """The verdicts of one test that the machine could not tell, and why."""

    def __init__(self):
        self.reasons = []

    def add(self, *reasons):
        self.reasons.extend(reason for reason in reasons if reason)


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    untold = item.funcargs.get("untold") if hasattr(item, "funcargs") else None
    if report.when == "call" and report.passed and untold is not None and untold.reasons:
        report.outcome = "skipped"
        report.longrepr = (str(item.path), item.location[1] or 0,
                           "Skipped: every other verdict of this test passed, but the machine could not tell: "
                           + "; ".join(untold.reasons))
    if not report.passed:
        item.parent.keep_pictures = True
    setattr(item, f"report_{report.when}", report)


def pytest_sessionfinish(session, exitstatus):
    """A run with a skip and no failure is ctest's skip."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or exitstatus != 0:
        return
    if reporter.stats.get("skipped"):
        session.exitstatus = 77


@pytest.fixture
def untold():
    return Untold()


@pytest.fixture(scope="session")
def settings():
    return Settings.from_environment()


@pytest.fixture(scope="session")
def judge(settings):
    return frame_judge.Judge(str(settings.judge_library), str(settings.bitmaps))


@pytest.fixture(scope="module")
def screen():
    """The display: the one the test was given, or a virtual one of its own."""
    own = None
    name = os.environ.get("DISPLAY", "")
    if not name:
        own = xdisplay.VirtualDisplay(1280, 720)
        name = own.name
    try:
        connection = xdisplay.Screen(name)
        connection.owned = own is not None
        yield connection
        connection.close()
    finally:
        if own is not None:
            own.stop()


@pytest.fixture(scope="module")
def desktop(settings):
    """A virtual display of the test's own with a desktop on it: IceWM and
    its taskbar, which reserves a strip of the screen. Started before Wine's
    server, which reads the work area when it starts."""
    display = xdisplay.VirtualDisplay(1280, 720)
    connection = manager = None
    try:
        connection = xdisplay.Screen(display.name)
        connection.owned = True
        try:
            manager = xdisplay.WindowManager(connection, settings.start_seconds)
        except RuntimeError as why:
            pytest.fail(str(why))
        yield connection
    finally:
        if manager is not None:
            manager.stop()
        if connection is not None:
            connection.close()
        display.stop()


@contextlib.contextmanager
def pictures_folder(name, settings, kept):
    """The folder of pictures and logs: E2E_PICTURES/NAME where that is set,
    kept always; else a temporary one, kept where KEPT() says so (a failure
    or skip), and the test says where."""
    keep = os.environ.get("E2E_PICTURES")
    if keep:
        folder = Path(keep) / name
        folder.mkdir(parents=True, exist_ok=True)
    else:
        folder = Path(tempfile.mkdtemp(prefix=f"{name}-", dir=settings.tree))
    yield folder
    if keep:
        return
    if kept():
        print(f"the pictures and logs are kept in {folder}", file=sys.__stderr__)
    else:
        shutil.rmtree(folder, ignore_errors=True)


@contextlib.contextmanager
def running(settings, screen, folder, judge, fresh_server=False):
    """The tree's Wine on the display, prepared once; every program started
    is ended at the end. A test cut short on the shared display may have
    left a key held: the keys that tests hold are released first. Where
    FRESH_SERVER, a server of the tree's left from before is stopped first:
    the desktop and work area are those of the display a server starts on."""
    screen.release_keys()
    wine = Wine(settings.tree, settings.dxvk, screen.name)
    if fresh_server:
        wine.stop_server()
    wine.prepare(settings.start_seconds + settings.settle_seconds)
    run = session.Run(settings, screen, wine, folder, judge)
    try:
        yield run
    finally:
        run.end_all()
        # Wine's server keeps the desktop of the display it started on: it
        # goes with a display of the test's own.
        if screen.owned:
            run.wine.stop_server()


@pytest.fixture
def run(request, settings, screen, judge):
    """One test's run, with a folder of its own."""
    def kept():
        call = getattr(request.node, "report_call", None)
        return call is None or not call.passed

    with pictures_folder(request.node.name, settings, kept) as folder:
        with running(settings, screen, folder, judge) as session_run:
            yield session_run


@pytest.fixture(scope="module")
def module_run(request, settings, screen, judge):
    """One run for the tests of a file that continue from one another's
    state, with one folder for all of them."""
    name = Path(request.node.name).stem
    with pictures_folder(name, settings, lambda: getattr(request.node, "keep_pictures", False)) as folder:
        with running(settings, screen, folder, judge) as session_run:
            yield session_run


@pytest.fixture(scope="module")
def desktop_run(request, settings, desktop, judge):
    """module_run on the desktop: Wine's server started afresh on it, after
    the window manager, and stopped before it."""
    name = Path(request.node.name).stem
    with pictures_folder(name, settings, lambda: getattr(request.node, "keep_pictures", False)) as folder:
        with running(settings, desktop, folder, judge, fresh_server=True) as session_run:
            yield session_run
