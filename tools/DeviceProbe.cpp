// Says whether Wine's Direct3D, as configured for this process, gives the
// program what it needs: a hardware device with a swap chain on a window.
// Exits 0 when it does, 1 when it does not. scripts/run asks it before it
// starts the program with a non-default configuration, so that a missing or
// refusing driver means a fallback, not a failure box.
#include "Renderer.h"

#include <cstdio>

int main()
{
    HWND window = CreateWindowExA(0, "STATIC", "Direct3D probe", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    if (window == nullptr) {
        std::puts("no window");
        return 1;
    }
    // The program's own swap-chain description, on a small hidden window.
    DXGI_SWAP_CHAIN_DESC description = DescribeSwapChain(window, 64, 64);

    IDXGISwapChain* swapChain = nullptr;
    ID3D11Device* device = nullptr;
    ID3D11DeviceContext* context = nullptr;
    const HRESULT result = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
                                                         D3D11_CREATE_DEVICE_SINGLETHREADED, nullptr, 0,
                                                         D3D11_SDK_VERSION, &description, &swapChain, &device,
                                                         nullptr, &context);
    if (context != nullptr) {
        context->Release();
    }
    if (device != nullptr) {
        device->Release();
    }
    if (swapChain != nullptr) {
        swapChain->Release();
    }
    DestroyWindow(window);
    std::printf("D3D11CreateDeviceAndSwapChain: 0x%08lX\n", static_cast<unsigned long>(result));
    return result == S_OK ? 0 : 1;
}
