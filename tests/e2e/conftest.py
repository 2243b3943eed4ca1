"""Fixtures of the end-to-end tests: the display, the tree's Wine, the
pictures' folder, the judge, and the run that ties them together and ends
whatever it started.

ctest runs each test on its own and reads a skip as its exit code 77.
"""
import os
import shutil
import sys
import tempfile
from pathlib import Path

import pytest

import harness
import judge as frame_judge
import xdisplay


@pytest.hookimpl(hookwrapper=True)
def pytest_runtest_makereport(item, call):
    outcome = yield
    report = outcome.get_result()
    setattr(item, f"report_{report.when}", report)


def pytest_sessionfinish(session, exitstatus):
    """A run whose tests were skipped and none passed or failed is ctest's
    skip."""
    reporter = session.config.pluginmanager.get_plugin("terminalreporter")
    if reporter is None or exitstatus != 0:
        return
    if reporter.stats.get("skipped") and not reporter.stats.get("passed"):
        session.exitstatus = 77


@pytest.fixture
def settings():
    return harness.Settings.from_environment()


@pytest.fixture
def screen():
    """The display: the one the test was given, or a virtual one of its own.
    A test cut short on the shared display may have left a key held: the
    keys that tests hold are released first."""
    own = None
    name = os.environ.get("DISPLAY", "")
    if not name:
        own = xdisplay.VirtualDisplay(1280, 720)
        name = own.name
    try:
        connection = xdisplay.Screen(name)
        connection.owned = own is not None
        connection.release_keys()
        yield connection
        connection.close()
    finally:
        if own is not None:
            own.stop()


@pytest.fixture
def pictures(request, settings):
    """The folder of the test's pictures and logs: E2E_PICTURES/<test> where
    that is set, kept always; else a temporary one, kept where the test
    failed or was skipped, and the test says where."""
    keep = os.environ.get("E2E_PICTURES")
    if keep:
        folder = Path(keep) / request.node.name
        folder.mkdir(parents=True, exist_ok=True)
    else:
        folder = Path(tempfile.mkdtemp(prefix=f"{request.node.name}-", dir=settings.tree))
    yield folder
    call = getattr(request.node, "report_call", None)
    if keep:
        return
    if call is None or not call.passed:
        print(f"the pictures and logs are kept in {folder}", file=sys.__stderr__)
    else:
        shutil.rmtree(folder, ignore_errors=True)


@pytest.fixture
def judge(settings):
    return frame_judge.Judge(str(settings.judge_library), str(settings.bitmaps))


@pytest.fixture
def run(settings, screen, pictures, judge):
    """The tree's Wine on the display, prepared once; every program started
    is ended as the test ends."""
    wine = harness.Wine(settings.tree, settings.dxvk, screen.name)
    wine.prepare(settings.start_seconds + settings.settle_seconds)
    session = harness.Run(settings, screen, wine, pictures, judge)
    yield session
    session.end_all()
    # Wine's server keeps the desktop of the display it started on: it goes
    # with a display of the test's own.
    if screen.owned:
        session.wine.stop_server()

