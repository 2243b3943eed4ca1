#!/usr/bin/env bash
# Alt+Enter, then Escape: DXGI's own Alt+Enter puts the swap chain in
# full-screen mode, and the program must leave that mode before it releases
# the swap chain. The window takes wined3d's full-screen styles, the picture
# is still the start view, Escape ends the program with 0, Wine's DXGI saw
# the swap chain go full screen and come back to windowed mode before its
# last reference went, and Wine's log holds no error.
#   usage: alt_enter_test.sh PROGRAM PROBE WINE_RUN FRAME_CHECK BITMAPS
source "$(dirname "$0")/lib.sh"
FRAME_CHECK="$4"
BITMAPS="$5"

UsePictures "${ALT_ENTER_PICTURES:-}"
PROGRAM_LOG="$pictures/program.log"
# trace+dxgi: Wine's DXGI says when the swap chain's state changes and when
# its last reference goes; warn+dxgi adds its warnings to the errors.
StartProgram WINEDEBUG=fps,warn+dxgi,trace+dxgi
ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear: $answer"
Check "extended style before Alt+Enter" "0x00000000" "$(ProbeValue exstyle "$answer")"
JudgeFrame start compare "${START_STATE[@]}"

# Full screen, as wined3d makes a window: WS_SYSMENU added to the style,
# WS_EX_TOPMOST to the extended style. Waited for, as long as a picture may
# take to settle.
SendProgramKeys alt+Return
SettleSeconds
deadline=$((SECONDS + SETTLE_ALLOWED))
while ProbeInto answer window "$START_MS" || ProgramGone "the window went away after Alt+Enter: $answer"
    [[ "$(ProbeValue exstyle "$answer")" != 0x00000008 ]]; do
    ((SECONDS < deadline)) || Fail "Alt+Enter did not make the window full screen: $(tr '\n' ' ' <<<"$answer")"
    sleep 0.1
done
Check "style in full-screen mode (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_SYSMENU)" "0x94080000" \
    "$(ProbeValue style "$answer")"
CheckClientFillsScreen "$answer"
JudgeFrame full-screen compare "${START_STATE[@]}"

SendProgramKeys Escape
WaitForExit
Check "exit code after Alt+Enter and Escape" 0 "$EXIT_CODE" exit
CheckBackEnd

# Full screen after Alt+Enter ("windowed 0"), and windowed again ("windowed
# 1") before the swap chain's last reference went. Without the switch back,
# Wine releases the full-screen swap chain without a word of warning: only
# this order tells.
states="$(grep -a -o -E 'd3d11_swapchain_windowed_state_changed parent [0-9A-Fa-f]+, windowed [01]|d3d11_swapchain_Release [0-9A-Fa-f]+ decreasing refcount to 0' "$PROGRAM_LOG" |
    sed -E 's/.*(windowed [01])$/\1/; s/.*refcount to 0$/released/' | paste -s -d, || true)"
Check "the swap chain's states as Wine's DXGI saw them" "windowed 0,windowed 1,released" "$states" exit

# Wine's errors, but for its diagnostic notes ("err:winediag:"), one line of
# wined3d's OpenGL back end, which comes in most runs, Alt+Enter or not, as the
# window is destroyed: its command thread takes the window of a swap chain
# already freed (the "window" it names is a heap address); and, under Wine 10's
# Vulkan back end, wined3d's check of its own state tables as it makes the
# device, before the program draws anything ("validate_state_table State
# STATE_RENDER(WINED3D_RS_LIGHTING) (0x89) should have a representative").
errors="$(grep -a -E ':(err|warn):' "$PROGRAM_LOG" | grep -a -v -E ':err:winediag:|:err:d3d:wined3d_context_gl_update_window Failed to get a device context for window|:err:d3d:validate_state_table State .* should have a representative' || true)"
[[ -z "$errors" ]] || Fail "Wine's log holds errors or DXGI warnings: $(head -n5 <<<"$errors" | tr '\n' ' ')"
echo "ok: no error in Wine's log"
