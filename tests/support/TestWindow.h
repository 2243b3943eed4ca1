#pragma once

#include <windows.h>

// A borderless window of the given client size whose messages go to procedure.
// Only a visible window collects an update region (and showing one costs time).
HWND CreateTestWindow(WNDPROC procedure, int width, int height, bool visible = false);
