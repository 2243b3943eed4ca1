/*
 * Drains the queue with PeekMessageA, translating and dispatching each message, and keeps the
 * window invalid while idle.
 */
#include "MessageLoop.h"

int RunMessageLoop(HWND window)
{
    MSG message = {};
    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                return static_cast<int>(message.wParam);
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        } else {
            // FALSE skips erasing the background before each frame.
            InvalidateRect(window, nullptr, FALSE);
        }
    }
}
