"""Wine refuses Direct3D for real."""
import re

from waiting import wait_until
from wine import program_gone


def test_device_refused(run):
    """One box with the device text, shown before the window; once dismissed
    the window opens, takes keys without another box, and Escape ends the
    program with 0."""
    # Wine's key channel writes a line for each key-down that the program's
    # loop translates ("Translating key VK_X (0058)").
    program = run.start("program", extra={"WINE_D3D_CONFIG": "renderer=no3d", "WINEDEBUG": "+key"})
    answer, status = run.probe(program, "boxes", str(int(run.settings.start_seconds * 1000)))
    if status != 0:
        program_gone(program, f"no message box appeared: {answer}")
    assert answer.get("boxes") == "1", answer
    assert answer.get("text") == "Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!", answer
    assert answer.get("main-visible") == "0", f"the window is visible while the box is up: {answer}"

    answer, status = run.probe(program, "press")
    assert status == 0 and answer.get("pressed") == "1", answer
    run.window(program, "the window, after the box,")
    assert run.probe(program, "count-boxes")[0].get("boxes") == "0", "a box after the first was dismissed"

    run.focus(program)
    run.screen.hold("a", 0.3)
    run.screen.hold("w", 0.3)
    # Evidence, not a pause, that the held keys have been through the window
    # procedure: without a device there are no frames to count. One more key,
    # X, which the program ignores, follows them; the loop passes each message
    # to the window procedure before it takes the next, so once X is
    # translated every message of A and W has been handled, and a box that one
    # of them raised is up.
    run.send_keys(program, "x")
    def still_runs():
        if not program.alive():
            program_gone(program, "the program ended on its own while it took the held keys")

    assert wait_until(lambda: re.search(r"Translating key \S* \(0058\)", program.log()), run.settings.settle_seconds,
                      check=still_runs), \
        f"the program's loop took no key sent after the held ones within {run.settings.settle_seconds:.0f} s"
    assert run.probe(program, "count-boxes")[0].get("boxes") == "0", "a box after the keys"
    assert program.alive(), "the program ended on its own"

    assert run.end_by_keys(program, "Escape") == 0, "exit code after Escape"
