#pragma once

#include "Renderer.h"

// Puts the renderer's module state back to its program-start values: every
// pointer null, initResult 0.
inline void ResetRendererState()
{
    initResult = S_OK;
    device = nullptr;
    deviceContext = nullptr;
    swapChain = nullptr;
    backBuffer = nullptr;
    renderTargetView = nullptr;
    depthBuffer = nullptr;
    depthStencilView = nullptr;
    clientRect = RECT{};
    viewport = D3D11_VIEWPORT{};
    vertexBuffer = nullptr;
    inputLayout = nullptr;
    constBufferConst = nullptr;
    constBufferVar = nullptr;
    vertexShader = nullptr;
    pixelShader = nullptr;
    rasterizerState = nullptr;
    samplerState = nullptr;
    for (TextureSlot& slot : textures) {
        slot = TextureSlot{nullptr, nullptr};
    }
}
