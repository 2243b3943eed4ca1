#!/usr/bin/env bash
# The real program in a virtual display: one borderless window covering the
# screen with the right title and class; Escape and Alt+F4 both end it with 0.
source "$(dirname "$0")/lib.sh"

StartProgram
ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear: $answer"
desktop="$(ProbeValue desktop "$answer")"
Check "title" "$TITLE" "$(ProbeValue title "$answer")"
Check "class" "Trelvik_D3D11" "$(ProbeValue class "$answer")"
Check "window rectangle" "0,0,$desktop" "$(ProbeValue rect "$answer")"
Check "client size" "$desktop" "$(ProbeValue client "$answer")"
Check "style (WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS)" "0x94000000" "$(ProbeValue style "$answer")"
Check "extended style" "0x00000000" "$(ProbeValue exstyle "$answer")"

# The same seen from X: at the top-left corner, as large as the screen.
ProgramWindowInto xWindow
screen="$(xwininfo -root | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')"
geometry="$(xwininfo -id "$xWindow" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x "," y " " w "x" h}')"
Check "X geometry" "0,0 $screen" "$geometry"
Check "X title" "\"$TITLE\"" "$(xprop -id "$xWindow" WM_NAME | sed 's/^WM_NAME([A-Z_]*) = //')"

SendProgramKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE" exit

StartProgram
ProbeInto answer window "$START_MS" || ProgramGone "the window did not appear the second time: $answer"
SendProgramKeys alt+F4
WaitForExit
Check "exit code after Alt+F4" 0 "$EXIT_CODE" exit
