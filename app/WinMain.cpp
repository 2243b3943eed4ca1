/*
 * Entry point: registers a window class bound to WndProc, creates a borderless popup window the
 * size of the desktop, shows it and runs the message loop until it ends. Each failure shows a
 * message box and returns 0, and once registration has succeeded the class is unregistered on
 * every way out.
 */
#include "FailureMessage.h"
#include "MessageLoop.h"
#include "WindowProcedure.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand)
{
    (void)previousInstance;
    (void)commandLine;

    WNDCLASSA windowClass;
    // CS_OWNDC gives the window its own device context; the redraw flags repaint it after any
    // resize.
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = WndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = WINDOW_CLASS_NAME;
    if (RegisterClassA(&windowClass) == 0) {
        ShowFailureMessage("Nie udalo sie zarejestrowac klasy okna!");
        return 0;
    }

    // The window covers the desktop; WM_CREATE runs the whole start-up.
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    // WS_POPUP has no border or title bar, so the client area is exactly the desktop size.
    HWND window = CreateWindowExA(0, WINDOW_CLASS_NAME, WINDOW_TITLE, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT,
        desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr) {
        ShowFailureMessage("Nie udalo sie utworzyc okna!");
        UnregisterClassA(WINDOW_CLASS_NAME, instance);
        return 0;
    }

    ShowWindow(window, showCommand);
    UpdateWindow(window);

    // The code of WM_QUIT: 0, posted when the window is destroyed.
    const int exitCode = RunMessageLoop(window);

    UnregisterClassA(WINDOW_CLASS_NAME, instance);
    return exitCode;
}
