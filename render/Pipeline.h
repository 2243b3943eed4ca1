#pragma once

#include <windows.h>

#include <d3d11.h>

// The input layout of Vertex: position, normal and texture coordinate from
// slot 0 at byte offsets 0, 12 and 24.
extern const D3D11_INPUT_ELEMENT_DESC VERTEX_INPUT_ELEMENTS[3];

// A single-level, unsampled 2-D texture in default usage, as both the depth
// buffer and the bitmap textures are made.
D3D11_TEXTURE2D_DESC DescribeTexture2D(UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags);

// The pipeline's creation steps and its binding, in the order InitRenderer runs
// them. None of their results is examined: what fails stays null.
void CreateVertexBuffer();
void CreateInputLayout();
void CreateConstBufferConst();
void CreateConstBufferVar();
void CreateRasterizerState();
void CreateVertexShader();
void CreatePixelShader();
void LoadTextures(HINSTANCE instance, HWND window);
void CreateSamplerState();
void BindPipeline();
