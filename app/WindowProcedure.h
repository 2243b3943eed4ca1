#pragma once

#include <windows.h>

constexpr char WINDOW_CLASS_NAME[] = "Trelvik_D3D11";

// The program's one dispatcher: creation runs the start-up, every paint message
// is a frame, key messages keep keyDown, destruction releases the renderer.
LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
