#pragma once

#include <windows.h>

// The built program (PROGRAM_PATH, a Unix path given by the build), opened for
// its resources only. Null when it cannot be opened.
HMODULE OpenProgramResources();
