"""The program's window, seen from both sides, and the ways to end it."""
from wine import TITLE


def test_window_and_its_endings(run):
    """One borderless window covering the screen, with the program's title
    and class (WindowProbe finds it by both, so its answer is that verdict);
    Escape and Alt+F4 both end the program with 0."""
    program = run.start("program")
    window = run.window(program)
    desktop = window["desktop"]
    assert window["rect"] == f"0,0,{desktop}"
    assert window["client"] == desktop
    assert window["style"] == "0x94000000", "not WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS"
    assert window["exstyle"] == "0x00000000"

    # The same seen from X, found by the program's process: the one window
    # shown, at the top-left corner, as large as the screen, and its title.
    run.program_window(program)
    shown = [w for w in run.screen.windows_titled("") if run.screen.window_pid(w) == program.process.pid]
    assert len(shown) == 1, f"the program shows {len(shown)} windows on X"
    assert run.screen.window_geometry(shown[0]) == (0, 0, run.screen.width, run.screen.height)
    assert run.screen.window_title(shown[0]) == TITLE

    assert run.end_by_keys(program, "Escape") == 0, "exit code after Escape"

    program = run.start("program-alt-f4")
    run.window(program, "the window, the second time,")
    assert run.end_by_keys(program, "Alt_L", "F4") == 0, "exit code after Alt+F4"
