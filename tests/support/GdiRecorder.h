#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// Records the program's own window-manager and GDI calls used to read bitmaps
// (through its import table; each call still reaches the platform) and keeps
// track of the objects they create and free.
struct GdiRecording {
    std::vector<std::string> calls;  // a run of GetPixel calls is logged once
    size_t pixelReads = 0;
    std::set<HBITMAP> liveBitmaps;
    std::set<HDC> liveMemoryDcs;
    std::set<HDC> heldWindowDcs;
};

extern GdiRecording gdiRecording;

// Patches the imports on first use and clears the record.
void StartGdiRecording();
