/*
 * Routes window messages into the program's start-up, frame and input steps. WM_CREATE starts the
 * frame clock, clears the key table, places the camera and builds the renderer, in that order.
 * Each WM_PAINT then advances the clock, moves the camera and draws, but draws only if start-up
 * succeeded.
 */
#include "WindowProcedure.h"

#include "Camera.h"
#include "FrameClock.h"
#include "LevelMap.h"
#include "Renderer.h"

#include <cstring>

namespace {

// 256, the number of entries in keyDown; larger virtual-key codes are ignored.
constexpr WPARAM KEY_TABLE_SIZE = sizeof keyDown;

void OnCreate(HWND window, const CREATESTRUCTA* creation)
{
    StartFrameClock();
    std::memset(keyDown, 0, sizeof keyDown);
    FindStartCell();
    InitRenderer(window, creation->hInstance);
}

void OnPaint(HWND window)
{
    TickFrameClock();
    UpdateCamera();
    if (initResult == S_OK) {
        RenderFrame(window);
    }
    // Without validating, the window would stay invalid and the system would keep generating
    // WM_PAINT.
    ValidateRect(window, nullptr);
}

}  // namespace

LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Creation goes on even when the renderer failed: the window still opens.
        OnCreate(window, reinterpret_cast<const CREATESTRUCTA*>(lParam));
        return 0;
    case WM_DESTROY:
        ReleaseRenderer();
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
        } else if (wParam < KEY_TABLE_SIZE) {
            keyDown[wParam] = 1;
        }
        return 0;
    case WM_KEYUP:
        if (wParam < KEY_TABLE_SIZE) {
            keyDown[wParam] = 0;
        }
        return 0;
    case WM_KILLFOCUS:
        // Keys released elsewhere send no WM_KEYUP here: forget them all.
        std::memset(keyDown, 0, sizeof keyDown);
        break;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
