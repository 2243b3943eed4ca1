#include "Renderer.h"

void RenderFrame(HWND window)
{
    (void)window;
    const float opaqueBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    deviceContext->ClearRenderTargetView(renderTargetView, opaqueBlack);
    deviceContext->ClearDepthStencilView(depthStencilView, D3D11_CLEAR_DEPTH, 1.0f, 0);
    swapChain->Present(0, 0);
}
