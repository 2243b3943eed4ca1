/*
 * Holds the pipeline objects, builds them one by one through the device that InitRenderer created,
 * then binds them all to the immediate context. Each creator fills a description with small
 * helpers and calls the device once. Its HRESULT is dropped, so a failed object stays null and
 * BindPipeline binds null in its place. The creators need device set. BindPipeline needs every
 * creator, the viewport, and the render-target and depth views done first.
 */
#include "Pipeline.h"

#include "CellMesh.h"
#include "ConstantBuffers.h"
#include "Renderer.h"
#include "ShaderBytecode.h"

ID3D11Buffer* vertexBuffer = nullptr;
UINT vertexStride = sizeof(Vertex);
UINT vertexOffset = 0;
ID3D11InputLayout* inputLayout = nullptr;
ID3D11Buffer* constantBuffers[2] = {nullptr, nullptr};
// References, not copies: assigning through constBufferConst or constBufferVar writes the array
// slot that VSSetConstantBuffers binds.
ID3D11Buffer*& constBufferConst = constantBuffers[0];
ID3D11Buffer*& constBufferVar = constantBuffers[1];
ID3D11VertexShader* vertexShader = nullptr;
ID3D11PixelShader* pixelShader = nullptr;
ID3D11RasterizerState* rasterizerState = nullptr;
ID3D11SamplerState* samplerState = nullptr;
// Zero-initialised, so a texture that fails to load leaves both its texture and view null.
TextureSlot textures[3] = {};

// Offsets follow Vertex: position fills bytes 0 to 11, normal 12 to 23 and texcoord 24 to 31,
// matching the 32-byte stride.
const D3D11_INPUT_ELEMENT_DESC VERTEX_INPUT_ELEMENTS[3] = {
    {"POSITION", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 0, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"NORMAL", 0, DXGI_FORMAT_R32G32B32_FLOAT, 0, 12, D3D11_INPUT_PER_VERTEX_DATA, 0},
    {"TEXCOORD", 0, DXGI_FORMAT_R32G32_FLOAT, 0, 24, D3D11_INPUT_PER_VERTEX_DATA, 0},
};

namespace {

D3D11_BUFFER_DESC DescribeBuffer(UINT byteWidth, D3D11_USAGE usage, UINT bindFlags, UINT cpuAccessFlags)
{
    D3D11_BUFFER_DESC description = {};
    description.ByteWidth = byteWidth;
    description.Usage = usage;
    description.BindFlags = bindFlags;
    description.CPUAccessFlags = cpuAccessFlags;
    description.MiscFlags = 0;
    description.StructureByteStride = 0;
    return description;
}

// The pitches only matter for textures; these buffers are one-dimensional.
D3D11_SUBRESOURCE_DATA InitialData(const void* bytes)
{
    D3D11_SUBRESOURCE_DATA data = {};
    data.pSysMem = bytes;
    data.SysMemPitch = 0;
    data.SysMemSlicePitch = 0;
    return data;
}

}  // namespace

D3D11_TEXTURE2D_DESC DescribeTexture2D(UINT width, UINT height, DXGI_FORMAT format, UINT bindFlags)
{
    D3D11_TEXTURE2D_DESC description = {};
    description.Width = width;
    description.Height = height;
    description.MipLevels = 1;
    description.ArraySize = 1;
    description.Format = format;
    description.SampleDesc.Count = 1;
    description.SampleDesc.Quality = 0;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = bindFlags;
    description.CPUAccessFlags = 0;
    description.MiscFlags = 0;
    return description;
}

void CreateVertexBuffer()
{
    // The whole mesh, 48 vertices of 32 bytes or 1536 bytes, is uploaded once with no processor
    // access afterward.
    const D3D11_BUFFER_DESC description =
        DescribeBuffer(sizeof cellMesh, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0);
    const D3D11_SUBRESOURCE_DATA data = InitialData(cellMesh);
    device->CreateBuffer(&description, &data, &vertexBuffer);
}

void CreateInputLayout()
{
    // The platform checks the layout against the vertex shader's input signature.
    device->CreateInputLayout(VERTEX_INPUT_ELEMENTS, 3, VERTEX_SHADER_BYTECODE, VERTEX_SHADER_BYTECODE_SIZE,
                              &inputLayout);
}

void CreateConstBufferConst()
{
    // The light is white and never changes.
    const VS_CONSTANT_BUFFER_CONST light = {{1.0f, 1.0f, 1.0f, 1.0f}, {0.0f, -0.5f, 1.0f, 0.0f}};
    // IMMUTABLE requires the initial data here; the buffer can never be written again.
    const D3D11_BUFFER_DESC description =
        DescribeBuffer(sizeof light, D3D11_USAGE_IMMUTABLE, D3D11_BIND_CONSTANT_BUFFER, 0);
    const D3D11_SUBRESOURCE_DATA data = InitialData(&light);
    device->CreateBuffer(&description, &data, &constBufferConst);
}

void CreateConstBufferVar()
{
    // Rewritten in full before every draw; these first contents are never drawn with.
    VS_CONSTANT_BUFFER_VAR draw = {};
    const Matrix4 identity = IdentityMatrix();
    StoreTransposed(identity, draw.matWorldView);
    StoreTransposed(identity, draw.matView);
    StoreTransposed(identity, draw.matWorldViewProj);
    for (float& channel : draw.colMaterial) {
        channel = 1.0f;
    }
    // DYNAMIC usage with processor write access is what lets UploadCellConstants map it with
    // WRITE_DISCARD for each draw.
    const D3D11_BUFFER_DESC description =
        DescribeBuffer(sizeof draw, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE);
    const D3D11_SUBRESOURCE_DATA data = InitialData(&draw);
    device->CreateBuffer(&description, &data, &constBufferVar);
}

void CreateRasterizerState()
{
    // Clockwise triangles are front faces; back faces are culled.
    D3D11_RASTERIZER_DESC description = {};
    description.FillMode = D3D11_FILL_SOLID;
    description.CullMode = D3D11_CULL_BACK;
    description.FrontCounterClockwise = FALSE;
    description.DepthBias = 0;
    description.DepthBiasClamp = 0.0f;
    description.SlopeScaledDepthBias = 0.0f;
    description.DepthClipEnable = TRUE;
    description.ScissorEnable = FALSE;
    description.MultisampleEnable = FALSE;
    description.AntialiasedLineEnable = FALSE;
    device->CreateRasterizerState(&description, &rasterizerState);
}

void CreateVertexShader()
{
    // The same bytecode also validates the input layout, so the two always describe the same
    // shader.
    device->CreateVertexShader(VERTEX_SHADER_BYTECODE, VERTEX_SHADER_BYTECODE_SIZE, nullptr, &vertexShader);
}

void CreatePixelShader()
{
    device->CreatePixelShader(PIXEL_SHADER_BYTECODE, PIXEL_SHADER_BYTECODE_SIZE, nullptr, &pixelShader);
}

void LoadTextures(HINSTANCE instance, HWND window)
{
    // Resource 5001 becomes the ceiling, 5002 the floor and 5003 the wall, matching the slot order
    // RenderFrame draws with.
    LoadTextureFromBitmap(instance, window, 5001, &textures[0].texture, &textures[0].view);
    LoadTextureFromBitmap(instance, window, 5002, &textures[1].texture, &textures[1].view);
    LoadTextureFromBitmap(instance, window, 5003, &textures[2].texture, &textures[2].view);
}

void CreateSamplerState()
{
    D3D11_SAMPLER_DESC description = {};
    // Trilinear filtering with wrap addressing, so coordinates beyond 0 to 1 repeat the image; the
    // comparison function and border colour have no effect with these modes.
    description.Filter = D3D11_FILTER_MIN_MAG_MIP_LINEAR;
    description.AddressU = D3D11_TEXTURE_ADDRESS_WRAP;
    description.AddressV = D3D11_TEXTURE_ADDRESS_WRAP;
    description.AddressW = D3D11_TEXTURE_ADDRESS_WRAP;
    description.MipLODBias = 0.0f;
    description.MaxAnisotropy = 1;
    description.ComparisonFunc = D3D11_COMPARISON_ALWAYS;
    for (float& channel : description.BorderColor) {
        channel = 1.0f;
    }
    description.MinLOD = 0.0f;
    // MaxLOD is unbounded so any mip level may be used; these textures have only one.
    description.MaxLOD = D3D11_FLOAT32_MAX;
    device->CreateSamplerState(&description, &samplerState);
}

void BindPipeline()
{
    // Binding a null object is allowed: whatever failed to be created is unbound.
    deviceContext->IASetVertexBuffers(0, 1, &vertexBuffer, &vertexStride, &vertexOffset);
    deviceContext->IASetInputLayout(inputLayout);
    deviceContext->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    // Slots b0 and b1 are bound in one call from the adjacent array.
    deviceContext->VSSetConstantBuffers(0, 2, constantBuffers);
    deviceContext->VSSetShader(vertexShader, nullptr, 0);
    // The viewport comes from FillViewport, so this must run after it.
    deviceContext->RSSetViewports(1, &viewport);
    deviceContext->RSSetState(rasterizerState);
    deviceContext->PSSetShader(pixelShader, nullptr, 0);
    deviceContext->OMSetRenderTargets(1, &renderTargetView, depthStencilView);
    // Texture slot 0 starts with the wall texture; DrawRange rebinds it before every draw.
    deviceContext->PSSetShaderResources(0, 1, &textures[2].view);
    deviceContext->PSSetSamplers(0, 1, &samplerState);
}
