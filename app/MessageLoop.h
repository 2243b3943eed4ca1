#pragma once

#include <windows.h>

// Runs the message loop until WM_QUIT and returns its exit code. It never waits:
// whenever the queue is empty it invalidates the window, and the paint message
// that follows is the next frame.
int RunMessageLoop(HWND window);
