#!/usr/bin/env bash
# Wine refuses Direct3D for real: one box with the device text, shown before the
# window; once dismissed the window opens, takes keys, and Escape ends it with 0.
source "$(dirname "$0")/lib.sh"

StartProgram WINE_D3D_CONFIG=renderer=no3d
answer="$(Probe boxes "$START_MS")" || Fail "no message box appeared"
Check "boxes" 1 "$(ProbeValue boxes "$answer")"
Check "box text" "Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!" "$(ProbeValue text "$answer")"
Check "window visible while the box is up" 0 "$(ProbeValue main-visible "$answer")"

Check "pressed" 1 "$(ProbeValue pressed "$(Probe press)")"
answer="$(Probe window "$START_MS")" || Fail "the window did not open after the box"
Check "window title" "$TITLE" "$(ProbeValue title "$answer")"
Check "boxes after dismissing" 0 "$(ProbeValue boxes "$(Probe count-boxes)")"

HoldKey a 0.3
HoldKey w 0.3
sleep 0.5
Check "boxes after keys" 0 "$(ProbeValue boxes "$(Probe count-boxes)")"
kill -0 "$PROGRAM_PID" || Fail "the program ended on its own"

SendKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE"
