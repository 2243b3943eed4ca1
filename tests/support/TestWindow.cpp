#include "TestWindow.h"

#include <string>

HWND CreateTestWindow(WNDPROC procedure, int width, int height, bool visible)
{
    // One class per procedure: a class keeps the procedure it was registered with.
    const std::string className = "TestWindow" + std::to_string(reinterpret_cast<uintptr_t>(procedure));
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = className.c_str();
    RegisterClassA(&windowClass);
    return CreateWindowExA(0, className.c_str(), "test", WS_POPUP | (visible ? WS_VISIBLE : 0), 0, 0, width, height, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}
