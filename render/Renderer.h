#pragma once

#include <windows.h>

#include <d3d11.h>

#include "TextureLoader.h"

// Renderer state. Each interface pointer holds the one reference its creation
// returned, from WM_CREATE to WM_DESTROY.
extern HRESULT initResult;
extern ID3D11Device* device;
extern ID3D11DeviceContext* deviceContext;
extern IDXGISwapChain* swapChain;
extern ID3D11Texture2D* backBuffer;
extern ID3D11RenderTargetView* renderTargetView;
extern ID3D11Texture2D* depthBuffer;
extern ID3D11DepthStencilView* depthStencilView;
extern RECT clientRect;
extern D3D11_VIEWPORT viewport;

extern ID3D11Buffer* vertexBuffer;
extern UINT vertexStride;
extern UINT vertexOffset;
extern ID3D11InputLayout* inputLayout;
// constBufferConst and constBufferVar side by side, so one call binds both.
extern ID3D11Buffer* constantBuffers[2];
extern ID3D11Buffer*& constBufferConst;
extern ID3D11Buffer*& constBufferVar;
extern ID3D11VertexShader* vertexShader;
extern ID3D11PixelShader* pixelShader;
extern ID3D11RasterizerState* rasterizerState;
extern ID3D11SamplerState* samplerState;
// 0 ceiling, 1 floor, 2 wall.
extern TextureSlot textures[3];

// The windowed one-buffer swap chain of a client area of width x height pixels.
DXGI_SWAP_CHAIN_DESC DescribeSwapChain(HWND window, UINT width, UINT height);

// Builds the device, swap chain, render targets and the whole pipeline. A
// failure of the device, back buffer or render-target view is shown, stays in
// initResult and leaves the program running without drawing.
void InitRenderer(HWND window, HINSTANCE instance);

// Releases every renderer object that exists, in a fixed order.
void ReleaseRenderer();

// Draws one frame of the maze and presents it at once.
void RenderFrame(HWND window);
