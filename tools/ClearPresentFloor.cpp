// The floor a frame of the maze is measured against: the same kind of window,
// swap chain and never-waiting message loop as the program, but a frame that
// only clears (to grey, so that its first frame can be seen) and presents.
// Nothing that runs in its frames is the program's code (a copy of the loop,
// no frame clock): a slowness of the program must not reach the floor that
// its frame times are measured against.
#include "Renderer.h"

namespace {

// The program's own renderer state (swapChain, device, ...) holds the floor's
// objects; only the creation and the frame differ.
void CreateDevice(HWND window)
{
    RECT client;
    GetClientRect(window, &client);
    DXGI_SWAP_CHAIN_DESC description = DescribeSwapChain(window, static_cast<UINT>(client.right - client.left),
                                                         static_cast<UINT>(client.bottom - client.top));
    if (D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, D3D11_CREATE_DEVICE_SINGLETHREADED,
                                      nullptr, 0, D3D11_SDK_VERSION, &description, &swapChain, &device, nullptr,
                                      &deviceContext) != S_OK) {
        return;
    }
    swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backBuffer));
    device->CreateRenderTargetView(backBuffer, nullptr, &renderTargetView);
}

LRESULT CALLBACK FloorProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        CreateDevice(window);
        return 0;
    case WM_PAINT:
        if (renderTargetView != nullptr) {
            const float grey[4] = {0.25f, 0.25f, 0.25f, 1.0f};
            deviceContext->ClearRenderTargetView(renderTargetView, grey);
            swapChain->Present(0, 0);
        }
        ValidateRect(window, nullptr);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) {
            DestroyWindow(window);
        }
        return 0;
    case WM_DESTROY:
        ReleaseRenderer();
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// The program's message loop, copied: whenever the queue is empty the window
// is invalidated, and the paint message that follows is the next frame.
int RunFloorLoop(HWND window)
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
            InvalidateRect(window, nullptr, FALSE);
        }
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_VREDRAW | CS_HREDRAW | CS_OWNDC;
    windowClass.lpfnWndProc = FloorProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "ClearPresentFloor";
    RegisterClassA(&windowClass);
    RECT desktop;
    GetClientRect(GetDesktopWindow(), &desktop);
    HWND window = CreateWindowExA(0, "ClearPresentFloor", "Clear and present floor", WS_POPUP, CW_USEDEFAULT,
                                  CW_USEDEFAULT, desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr,
                                  nullptr, instance, nullptr);
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    const int exitCode = RunFloorLoop(window);
    UnregisterClassA("ClearPresentFloor", instance);
    return exitCode;
}
