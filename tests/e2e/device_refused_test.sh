#!/usr/bin/env bash
# Wine refuses Direct3D for real: one box with the device text, shown before the
# window; once dismissed the window opens, takes keys, and Escape ends it with 0.
source "$(dirname "$0")/lib.sh"

# Wine's key channel writes, among others, a line for each key-down that the
# program's loop translates (TranslateMessage: "Translating key VK_X (0058)").
StartProgram WINE_D3D_CONFIG=renderer=no3d WINEDEBUG=+key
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
# Evidence, not a pause, that the held keys have been through the window
# procedure: without a device there are no frames to count (Wine's fps lines
# come from presents), and the window's paint messages leave no trace outside.
# So one more key, X, which the program ignores, is sent after them, and the
# test waits for the loop's TranslateMessage of it in Wine's key channel. The
# program's input comes out of its queue in the order it went in, and the loop
# passes each message to the window procedure before it takes the next: once X
# is translated, every message of A and W, W's key-up the last of them, has
# been handled, and a box that one of them raised is up. (A modal box's own
# loop translates too, and then the count below sees the box.)
SendProgramKeys x
deadline=$((SECONDS + SETTLE_SECONDS))
until grep -aq 'Translating key [^ ]* (0058)' "$PROGRAM_LOG"; do
    ProgramRuns || ProgramGone "the program ended on its own while it took the held keys"
    ((SECONDS < deadline)) || Fail "the program's loop took no key sent after the held ones within $SETTLE_SECONDS s"
    sleep 0.1
done
echo "ok: the loop took the key sent after the held ones"
ProbeInto answer count-boxes || ProgramGone "the boxes could not be counted after the keys: $answer"
Check "boxes after keys" 0 "$(ProbeValue boxes "$answer")"
ProgramRuns || ProgramGone "the program ended on its own"

SendProgramKeys Escape
WaitForExit
Check "exit code after Escape" 0 "$EXIT_CODE" exit
