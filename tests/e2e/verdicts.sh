# The end-to-end verdicts' readings of Wine's log and their arithmetic, apart
# from lib.sh so that their table tests source them without starting anything.
# Each sets variables; none prints, none fails the test.

# ReadFrameRates LOG: sets FRAME_RATE_LIST to Wine's frame rates of the
# program in LOG so far, one a line: every 1.5 s or so Wine's X11 driver (and
# wined3d) writes the rate of the frames presented since its last line
# ("@ approx N fps", under WINEDEBUG=fps); the first line of each counts none.
ReadFrameRates()
{
    FRAME_RATE_LIST=""
    [[ -f "$1" ]] || return 0
    FRAME_RATE_LIST="$({ grep -a 'trace:fps:' "$1" || true; } |
        sed -n 's/.*@ approx \([0-9.]*\)fps.*/\1/p' | awk '$1 > 0')"
}

# CountFrames LOG: sets FRAMES_COUNTED to about how many frames Wine counted
# in LOG: each rate covers about 1.5 s.
CountFrames()
{
    ReadFrameRates "$1"
    FRAMES_COUNTED="$(awk '{ frames += $1 * 1.5 } END { printf "%d\n", frames }' <<<"$FRAME_RATE_LIST")"
}

# WineAbortLine LOG: sets WINE_ABORT to the line of LOG where Wine's Vulkan
# back end ended the program by its own assertion (winevulkan's
# "vkAllocateDescriptorSets", after some hundreds of frames under Wine 10), or
# to nothing where it did not. Wine writes it as the C runtime's
#   Assertion failed: !status && "vkAllocateDescriptorSets", file dlls/winevulkan/loader_thunks.c, line 80
# or, on Debian 13 and with no such line, as its own error message
#   015c:err:msvcrt:_wassert (L"!status && \"vkAllocateDescriptorSets\"",L"dlls/winevulkan/loader_thunks.c",80)
WineAbortLine()
{
    WINE_ABORT=""
    [[ -n "$1" && -f "$1" ]] || return 0
    WINE_ABORT="$(grep -a -m1 -E \
        'Assertion failed: .*vkAllocateDescriptorSets|:err:msvcrt:_wassert \(L".*vkAllocateDescriptorSets' "$1" |
        tr -d '\r' || true)"
}

