#!/usr/bin/env bash
# Wine refuses Direct3D for real: one box with the device text, shown before the
# window; once dismissed the window opens, takes keys, and Escape ends it with 0.
source "$(dirname "$0")/lib.sh"

StartProgram WINE_D3D_CONFIG=renderer=no3d
ProbeInto answer boxes "$START_MS" || ProgramGone "no message box appeared: $answer"
Check "boxes" 1 "$(ProbeValue boxes "$answer")"
Check "box text" "Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!" "$(ProbeValue text "$answer")"
Check "window visible while the box is up" 0 "$(ProbeValue main-visible "$answer")"

ProbeInto answer press || ProgramGone "the box could not be pressed: $answer"
Check "pressed" 1 "$(ProbeValue pressed "$answer")"
ProbeInto answer window "$START_MS" || ProgramGone "the window did not open after the box: $answer"
Check "window title" "$TITLE" "$(ProbeValue title "$answer")"
ProbeInto answer count-boxes || ProgramGone "the boxes could not be counted: $answer"
Check "boxes after dismissing" 0 "$(ProbeValue boxes "$answer")"

HoldProgramKey a 0.3
HoldProgramKey w 0.3
sleep 0.5
ProbeInto answer count-boxes || ProgramGone "the boxes could not be counted after the keys: $answer"
Check "boxes after keys" 0 "$(ProbeValue boxes "$answer")"
ProgramRuns || ProgramGone "the program ended on its own"

SendProgramKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE" exit
