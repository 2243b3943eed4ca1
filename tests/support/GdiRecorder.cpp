/*
 * Wraps nine user32 and gdi32 calls through this executable's import table, so a test can see what
 * the program did with bitmaps and device contexts. Each wrapper calls the original through its
 * saved pointer and records into gdiRecording: a call log, the bitmaps and memory DCs created and
 * not yet deleted, the window DCs held, and a pixel-read count. StartGdiRecording installs the
 * wrappers once and clears the record on every call.
 */
#include "GdiRecorder.h"

#include "ImportPatch.h"

#include <cstdio>
#include <cstdlib>

GdiRecording gdiRecording;

namespace {

decltype(&LoadBitmapA) originalLoadBitmapA;
decltype(&GetDC) originalGetDC;
decltype(&ReleaseDC) originalReleaseDC;
decltype(&CreateCompatibleDC) originalCreateCompatibleDC;
decltype(&SelectObject) originalSelectObject;
decltype(&GetObjectA) originalGetObjectA;
decltype(&GetPixel) originalGetPixel;
decltype(&DeleteDC) originalDeleteDC;
decltype(&DeleteObject) originalDeleteObject;

void Log(const std::string& call)
{
    gdiRecording.calls.push_back(call);
}

HBITMAP WINAPI RecordLoadBitmapA(HINSTANCE instance, LPCSTR name)
{
    HBITMAP bitmap = originalLoadBitmapA(instance, name);
    // The name is logged as its integer value, which for a resource given by number is that
    // number; a failed load is logged and tracks nothing.
    Log("LoadBitmapA " + std::to_string(reinterpret_cast<uintptr_t>(name)) + (bitmap ? "" : " -> failed"));
    if (bitmap) {
        gdiRecording.liveBitmaps.insert(bitmap);
    }
    return bitmap;
}

HDC WINAPI RecordGetDC(HWND window)
{
    HDC dc = originalGetDC(window);
    Log("GetDC");
    gdiRecording.heldWindowDcs.insert(dc);
    return dc;
}

int WINAPI RecordReleaseDC(HWND window, HDC dc)
{
    Log("ReleaseDC");
    // Erased before the real release, so the DC no longer counts as held even if that call fails.
    gdiRecording.heldWindowDcs.erase(dc);
    return originalReleaseDC(window, dc);
}

HDC WINAPI RecordCreateCompatibleDC(HDC dc)
{
    HDC memoryDc = originalCreateCompatibleDC(dc);
    Log("CreateCompatibleDC");
    gdiRecording.liveMemoryDcs.insert(memoryDc);
    return memoryDc;
}

HGDIOBJ WINAPI RecordSelectObject(HDC dc, HGDIOBJ object)
{
    Log("SelectObject");
    return originalSelectObject(dc, object);
}

int WINAPI RecordGetObjectA(HANDLE object, int size, LPVOID buffer)
{
    Log("GetObjectA " + std::to_string(size));
    return originalGetObjectA(object, size, buffer);
}

COLORREF WINAPI RecordGetPixel(HDC dc, int x, int y)
{
    // A run of reads logs one GetPixel entry but counts each: three reads in a row add one entry
    // and 3 to pixelReads.
    if (gdiRecording.calls.empty() || gdiRecording.calls.back() != "GetPixel") {
        Log("GetPixel");
    }
    ++gdiRecording.pixelReads;
    return originalGetPixel(dc, x, y);
}

BOOL WINAPI RecordDeleteDC(HDC dc)
{
    Log("DeleteDC");
    gdiRecording.liveMemoryDcs.erase(dc);
    return originalDeleteDC(dc);
}

BOOL WINAPI RecordDeleteObject(HGDIOBJ object)
{
    Log("DeleteObject");
    // Every deleted handle is erased from liveBitmaps, whatever kind of object it is.
    gdiRecording.liveBitmaps.erase(static_cast<HBITMAP>(object));
    return originalDeleteObject(object);
}

template <typename Function>
void Patch(const char* dll, const char* name, Function replacement, Function& original)
{
    // PatchImport's result is taken as the function replaced; null means the import is missing,
    // and the process stops rather than later call through null.
    original = reinterpret_cast<Function>(PatchImport(dll, name, reinterpret_cast<void*>(replacement)));
    if (original == nullptr) {
        std::fprintf(stderr, "this executable does not import %s from %s\n", name, dll);
        std::abort();
    }
}

}  // namespace

void StartGdiRecording()
{
    // originalLoadBitmapA serves as the installed flag, so repeated calls patch once but each one
    // starts a fresh recording.
    if (originalLoadBitmapA == nullptr) {
        Patch("user32.dll", "LoadBitmapA", &RecordLoadBitmapA, originalLoadBitmapA);
        Patch("user32.dll", "GetDC", &RecordGetDC, originalGetDC);
        Patch("user32.dll", "ReleaseDC", &RecordReleaseDC, originalReleaseDC);
        Patch("gdi32.dll", "CreateCompatibleDC", &RecordCreateCompatibleDC, originalCreateCompatibleDC);
        Patch("gdi32.dll", "SelectObject", &RecordSelectObject, originalSelectObject);
        Patch("gdi32.dll", "GetObjectA", &RecordGetObjectA, originalGetObjectA);
        Patch("gdi32.dll", "GetPixel", &RecordGetPixel, originalGetPixel);
        Patch("gdi32.dll", "DeleteDC", &RecordDeleteDC, originalDeleteDC);
        Patch("gdi32.dll", "DeleteObject", &RecordDeleteObject, originalDeleteObject);
    }
    gdiRecording = GdiRecording{};
}
