#include "FailureMessage.h"
#include "Pipeline.h"
#include "Renderer.h"

HRESULT initResult = S_OK;
ID3D11Device* device = nullptr;
ID3D11DeviceContext* deviceContext = nullptr;
IDXGISwapChain* swapChain = nullptr;
ID3D11Texture2D* backBuffer = nullptr;
ID3D11RenderTargetView* renderTargetView = nullptr;
ID3D11Texture2D* depthBuffer = nullptr;
ID3D11DepthStencilView* depthStencilView = nullptr;
RECT clientRect = {};
D3D11_VIEWPORT viewport = {};

namespace {

// Received from device creation; nothing reads it.
D3D_FEATURE_LEVEL featureLevel;

}  // namespace

DXGI_SWAP_CHAIN_DESC DescribeSwapChain(HWND window, UINT width, UINT height)
{
    DXGI_SWAP_CHAIN_DESC description = {};
    description.BufferDesc.Width = width;
    description.BufferDesc.Height = height;
    description.BufferDesc.RefreshRate.Numerator = 60;
    description.BufferDesc.RefreshRate.Denominator = 1;
    description.BufferDesc.Format = DXGI_FORMAT_R8G8B8A8_UNORM;
    description.BufferDesc.ScanlineOrdering = DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED;
    description.BufferDesc.Scaling = DXGI_MODE_SCALING_UNSPECIFIED;
    description.SampleDesc.Count = 1;
    description.SampleDesc.Quality = 0;
    description.BufferUsage = DXGI_USAGE_RENDER_TARGET_OUTPUT;
    description.BufferCount = 1;
    description.OutputWindow = window;
    description.Windowed = TRUE;
    description.SwapEffect = DXGI_SWAP_EFFECT_DISCARD;
    description.Flags = 0;
    return description;
}

namespace {

void FillViewport(UINT width, UINT height)
{
    viewport.TopLeftX = 0.0f;
    viewport.TopLeftY = 0.0f;
    viewport.Width = static_cast<float>(width);
    viewport.Height = static_cast<float>(height);
    viewport.MinDepth = 0.0f;
    viewport.MaxDepth = 1.0f;
}

void CreateDepthBuffer(UINT width, UINT height)
{
    const D3D11_TEXTURE2D_DESC description =
        DescribeTexture2D(width, height, DXGI_FORMAT_D32_FLOAT, D3D11_BIND_DEPTH_STENCIL);
    device->CreateTexture2D(&description, nullptr, &depthBuffer);
}

template <typename Interface>
void ReleaseIfCreated(Interface* object)
{
    if (object != nullptr) {
        object->Release();
    }
}

}  // namespace

void InitRenderer(HWND window, HINSTANCE instance)
{
    // 1. The client area sizes the swap chain, the depth buffer and the viewport.
    GetClientRect(window, &clientRect);
    const UINT width = static_cast<UINT>(clientRect.right - clientRect.left);
    const UINT height = static_cast<UINT>(clientRect.bottom - clientRect.top);

    // 2. Swap chain description.
    DXGI_SWAP_CHAIN_DESC swapChainDescription = DescribeSwapChain(window, width, height);

    // 3. Device, immediate context and swap chain.
    initResult = D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr,
        D3D11_CREATE_DEVICE_SINGLETHREADED, nullptr, 0, D3D11_SDK_VERSION, &swapChainDescription,
        &swapChain, &device, &featureLevel, &deviceContext);
    if (initResult != S_OK) {
        ShowFailureMessage("Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!");
        return;
    }

    // 4. The back buffer.
    initResult = swapChain->GetBuffer(0, IID_ID3D11Texture2D, reinterpret_cast<void**>(&backBuffer));
    if (initResult != S_OK) {
        ShowFailureMessage("Nie udalo sie wywolac metody IDXGISwapChain::GetBuffer!");
        return;
    }

    // 5. Its render-target view.
    initResult = device->CreateRenderTargetView(backBuffer, nullptr, &renderTargetView);
    if (initResult != S_OK) {
        ShowFailureMessage("Nie udalo sie wywolac metody ID3D11Device::CreateRenderTargetView!");
        return;
    }

    // 6 to 12. Mesh, input layout, constant buffers, rasterizer state, shaders.
    CreateVertexBuffer();
    CreateInputLayout();
    CreateConstBufferConst();
    CreateConstBufferVar();
    CreateRasterizerState();
    CreateVertexShader();
    CreatePixelShader();

    // 13. Viewport and depth buffer.
    FillViewport(width, height);
    CreateDepthBuffer(width, height);

    // 14. Depth-stencil view, when there is a depth buffer to view.
    if (depthBuffer != nullptr) {
        device->CreateDepthStencilView(depthBuffer, nullptr, &depthStencilView);
    }

    // 15 to 17. Textures, sampler, and the whole pipeline bound.
    LoadTextures(instance, window);
    CreateSamplerState();
    BindPipeline();
}

void ReleaseRenderer()
{
    for (TextureSlot& slot : textures) {
        ReleaseIfCreated(slot.view);
        ReleaseIfCreated(slot.texture);
    }
    ReleaseIfCreated(samplerState);
    ReleaseIfCreated(constBufferConst);
    ReleaseIfCreated(constBufferVar);
    ReleaseIfCreated(rasterizerState);
    ReleaseIfCreated(depthBuffer);
    ReleaseIfCreated(depthStencilView);
    ReleaseIfCreated(vertexBuffer);
    ReleaseIfCreated(inputLayout);
    ReleaseIfCreated(vertexShader);
    ReleaseIfCreated(pixelShader);
    ReleaseIfCreated(renderTargetView);
    // The back buffer goes with its view, before the swap chain that owns it.
    ReleaseIfCreated(backBuffer);
    // Alt+Enter may have put the swap chain in full-screen mode, and DXGI may
    // not release it there: "Before releasing a swap chain, first switch to
    // windowed mode (using IDXGISwapChain::SetFullscreenState( FALSE, NULL ))"
    // (DXGI overview, "Destroying a Swap Chain"). A windowed one is left as it is.
    if (swapChain != nullptr) {
        swapChain->SetFullscreenState(FALSE, nullptr);
    }
    ReleaseIfCreated(swapChain);
    ReleaseIfCreated(deviceContext);
    ReleaseIfCreated(device);
}
