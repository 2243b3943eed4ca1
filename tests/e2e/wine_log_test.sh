#!/usr/bin/env bash
# How the end-to-end tests read a program's Wine log, on logs whose answer is
# known: Wine's Vulkan abort in both of the forms Wine writes it, and logs of
# programs that ended for other reasons, which are no such abort; the frames
# counted; the exceptions that Wine swallowed on the program's thread.
#   usage: wine_log_test.sh
set -euo pipefail
source "$(dirname "$0")/verdicts.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
source "$(dirname "$0")/cases.sh"

# Lines of a run that presented frames, as WINEDEBUG=fps writes them under
# wined3d: the X11 driver's and wined3d's for the same frames.
FRAMES='0024:trace:fps:wglSwapBuffers @ approx 0.00fps, total 0.00fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 0.00fps
0024:trace:fps:wglSwapBuffers @ approx 40.12fps, total 40.12fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 40.12fps
0024:trace:fps:wglSwapBuffers @ approx 38.50fps, total 39.31fps
0024:trace:fps:wined3d_cs_exec_present 00000000003A1BB0 @ approx 38.50fps'
ABORT_ASSERTION='Assertion failed: !status && "vkAllocateDescriptorSets", file dlls/winevulkan/loader_thunks.c, line 80'
ABORT_WASSERT='015c:err:msvcrt:_wassert (L"!status && \"vkAllocateDescriptorSets\"",L"dlls/winevulkan/loader_thunks.c",80)'

# AbortCase DESCRIPTION EXPECTED LOG: WineAbortLine on a log holding LOG must
# set WINE_ABORT to EXPECTED (nothing: no abort).
AbortCase()
{
    local log
    log="$(mktemp "$work/log.XXXX")"
    printf '%s\n' "$3" >"$log"
    WineAbortLine "$log"
    Expect "$1" "${2:-no abort}" "${WINE_ABORT:-no abort}"
}

AbortCase "the C runtime's assertion line" "$ABORT_ASSERTION" "$FRAMES
$ABORT_ASSERTION
"
AbortCase "Wine's own _wassert error, alone (Debian 13)" "$ABORT_WASSERT" "$FRAMES
0024:fixme:vulkan:wine_vkCreateInstance unsupported extension
$ABORT_WASSERT"
AbortCase "both forms: the first is named" "$ABORT_WASSERT" "$FRAMES
$ABORT_WASSERT
$ABORT_ASSERTION"
AbortCase "line ends written as Windows does" "$ABORT_ASSERTION" "$FRAMES
$ABORT_ASSERTION"$'\r'
AbortCase "a page fault" "" "$FRAMES
wine: Unhandled page fault on read access to 0000000000000000 at address 000000014000159A (thread 0024), starting debugger..."
AbortCase "an unrelated assertion, in the runtime's words" "" "$FRAMES
Assertion failed: count < 16, file render/Renderer.cpp, line 42"
AbortCase "an unrelated assertion, in Wine's words" "" "$FRAMES
015c:err:msvcrt:_wassert (L\"count < 16\",L\"render/Renderer.cpp\",42)"
AbortCase "Vulkan's call named outside an assertion" "" "$FRAMES
0024:fixme:vulkan:wine_vkAllocateDescriptorSets returned VK_ERROR_OUT_OF_POOL_MEMORY
0024:err:vulkan:vkAllocateDescriptorSets failed"
AbortCase "a clean exit" "" "$FRAMES"
AbortCase "an empty log" "" ""

# A missing log is no abort.
WineAbortLine "$work/none.log"
Expect "a missing log" "no abort" "${WINE_ABORT:-no abort}"

# CountCase DESCRIPTION EXPECTED_FRAMES EXPECTED_SPANS LOG: the frames counted
# in LOG (each rate covers about 1.5 s, the first line none), and the spans.
CountCase()
{
    printf '%s\n' "$4" >"$work/frames.log"
    CountFrames "$work/frames.log"
    Expect "$1" "$2 frames in $3 spans" "$FRAMES_COUNTED frames in $FRAME_SPANS spans"
}

CountCase "wined3d's lines and the X11 driver's count the same frames once" 117 2 "$FRAMES"
CountCase "Vulkan presents alone" 45 1 "0030:trace:fps:vkQueuePresentKHR @ approx 0.00fps, total 0.00fps
0030:trace:fps:vkQueuePresentKHR @ approx 30.00fps, total 30.00fps"
CountCase "a run that presented nothing" 0 0 "0024:fixme:win:DisableProcessWindowsGhosting : stub"

# The slowest frame time of the first log's rates, rounded up to whole
# milliseconds.
printf '%s\n' "$FRAMES" >"$work/frames.log"
ReadFrameRates "$work/frames.log"
SlowestFrame "$FRAME_RATE_LIST"
Expect "slowest frame" "26 ms, 38.5 to 40.1 frames a second" "$SLOWEST_FRAME_MS ms, $RATE_RANGE"
SlowestFrame ""
Expect "no rates: no slowest frame" "" "$SLOWEST_FRAME_MS$RATE_RANGE"

# SwallowedCase DESCRIPTION EXPECTED_COUNT EXPECTED_SAMPLE LOG
SwallowedCase()
{
    local log
    log="$(mktemp "$work/log.XXXX")"
    printf '%s\n' "$4" >"$log"
    SwallowedExceptions "$log"
    Expect "$1" "$2 swallowed: $3" "$SWALLOWED_COUNT swallowed: $SWALLOWED_SAMPLE"
}

SWALLOWED_WINE8='0024:err:seh:KiUserCallbackDispatcher ignoring exception'
SWALLOWED_WINE10='0024:err:seh:user_callback_handler ignoring exception c0000094'
SwallowedCase "Wine 8's words, three times" 3 "$SWALLOWED_WINE8" "$FRAMES
$SWALLOWED_WINE8
0024:err:dxgi:DXGI: Failed to parse display metadata
$SWALLOWED_WINE8
$SWALLOWED_WINE8"
SwallowedCase "Wine 10's words" 1 "$SWALLOWED_WINE10" "$FRAMES
$SWALLOWED_WINE10"
SwallowedCase "none in a clean run" 0 "" "$FRAMES"
SwallowedCase "an exception that ended the program is not one swallowed" 0 "" "$FRAMES
wine: Unhandled exception 0xc0000094 in thread 24 at address 000000014000159A (thread 0024), starting debugger..."

EndCases
