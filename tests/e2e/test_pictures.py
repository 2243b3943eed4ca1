"""What each Direct3D configuration adds to the program's own behaviour: its
pictures at rest and after motion, judged whole against the reference frame
(so every configuration draws the same pictures), its exit, its log, and that
the frames went through the back end asked for. The keys' speeds and ways
are judged once, in test_keys.py.
"""
import os
import re

import numpy

from judging import START_STATE, expect_match, judge_frame, picture_difference, settle_seconds
from waiting import wait_until
from wine import program_gone


def hold_until_changed(run, program, key):
    """Holds KEY from a settled picture (the last one judged) until the screen shows another,
    however long a frame takes: a fixed short hold could begin and end
    between two frames."""
    before = run.screen.screenshot()
    seconds = settle_seconds(run, program)
    run.focus(program)
    run.screen.key_down(key)

    def still_runs():
        if not program.alive():
            program_gone(program, f"the program ended while {key} was held")

    try:
        changed = wait_until(lambda: not numpy.array_equal(before, run.screen.screenshot()), seconds, interval=0.01,
                             check=still_runs)
    finally:
        run.screen.key_up(key)
    if not changed:
        program_gone(program, f"holding {key} changed nothing on the screen within {seconds:.0f} s")


def test_pictures_at_rest_and_after_motion(run):
    alt_enter = os.environ.get("E2E_ALT_ENTER") == "1"
    # trace+dxgi: Wine's DXGI says when the swap chain's state changes and
    # when its last reference goes; warn+dxgi adds its warnings to the errors.
    extra = {"WINEDEBUG": "fps,warn+dxgi,trace+dxgi"} if alt_enter else {}
    program = run.start("program", extra=extra)
    window = run.window(program)
    assert window["client"] == f"{run.screen.width},{run.screen.height}", "the client area does not fill the screen"
    assert window["exstyle"] == "0x00000000"
    start = expect_match(program, judge_frame(run, program, "start"), "the start view")
    # Every configuration draws the same start view, pixel by pixel within a
    # small tolerance: a mean of 0.1 levels, and 0.1 % of the channels more
    # than 2 levels off the reference frame (the whole frame's limits are
    # looser, for ties along edges, which the start view has none of).
    mean, share = picture_difference(start.picture.pixels, start.judgement.reference)
    assert mean <= 0.1 and share <= 0.1, \
        f"the start view is not the reference: mean {mean:.3f} levels, {share:.3f} % of channels more than 2 off"

    # A turn from the start, fitted over a whole turn either way: a picture of
    # the turn's path (its speed and way are test_keys.py's).
    hold_until_changed(run, program, "a")
    turned = expect_match(program, judge_frame(run, program, "turned", "turn", START_STATE, (1, 2000), either_way=True),
                          "a turn from the start").state

    if alt_enter:
        alt_enter_then_escape(run, program, turned)
        return
    assert run.end_by_keys(program, "Escape") == 0, "exit code after Escape"
    run.check_back_end(program)


def alt_enter_then_escape(run, program, state):
    """DXGI's own Alt+Enter puts the swap chain in full-screen mode, and the
    program must leave that mode before it releases the swap chain: the
    window takes wined3d's full-screen styles, the picture is unchanged,
    Escape ends the program with 0, Wine's DXGI saw the swap chain go full
    screen and come back before its last reference went, and Wine's log
    holds no error."""
    run.send_keys(program, "Alt_L", "Return")
    seen = []
    full_screen = wait_until(lambda: seen.append(run.window(program, "the window, after Alt+Enter,")) or
                             seen[-1]["exstyle"] == "0x00000008", settle_seconds(run, program))
    window = seen[-1]
    assert full_screen, f"Alt+Enter did not make the window full screen: {window}"
    assert window["style"] == "0x94080000", "not WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYSMENU"
    assert window["client"] == f"{run.screen.width},{run.screen.height}"
    expect_match(program, judge_frame(run, program, "full-screen", start=state), "full screen")

    assert run.end_by_keys(program, "Escape") == 0, "exit code after Alt+Enter and Escape"
    run.check_back_end(program)
    log = program.log()
    # Full screen after Alt+Enter ("windowed 0"), and windowed again
    # ("windowed 1") before the swap chain's last reference went: without the
    # switch back, Wine releases the full-screen swap chain without a word.
    states = [m.group(1) or "released" for m in re.finditer(
        r"d3d11_swapchain_windowed_state_changed parent [0-9A-Fa-f]+, (windowed [01])"
        r"|d3d11_swapchain_Release [0-9A-Fa-f]+ decreasing refcount to 0", log)]
    assert states == ["windowed 0", "windowed 1", "released"], "the swap chain's states as Wine's DXGI saw them"
    # Wine's errors, but for its diagnostic notes; one line of wined3d's
    # OpenGL back end, which comes in most runs as the window is destroyed
    # (its command thread takes the window of a swap chain already freed);
    # and, under Wine 10's Vulkan back end, wined3d's check of its own state
    # tables as it makes the device.
    errors = [line for line in log.splitlines() if re.search(r":(err|warn):", line) and not re.search(
        r":err:winediag:|:err:d3d:wined3d_context_gl_update_window Failed to get a device context for window"
        r"|:err:d3d:validate_state_table State .* should have a representative", line)]
    assert not errors, f"Wine's log holds errors or DXGI warnings: {errors[:5]}"


def test_start_view_on_a_screen_of_another_shape(run):
    """A 4:3 screen, four fifths as wide as the 16:9 one: the client area
    fills it, and the start view is that screen's reference frame."""
    width = run.screen.width * 4 // 5
    height = width * 3 // 4
    with run.other_display(width, height):
        program = run.start("program")
        assert run.window(program)["client"] == f"{width},{height}"
        expect_match(program, judge_frame(run, program, f"start-{width}x{height}"), "the start view")
        assert run.end_by_keys(program, "Escape") == 0, "exit code after Escape"
        run.check_back_end(program)
