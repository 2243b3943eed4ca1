/*
 * Runs the program's compiled vertex and pixel shaders on a hardware Direct3D 11 device and
 * returns the drawn pixels as floats. The constructor builds the long-lived objects: a SIZE×SIZE
 * float render target with a CPU-readable staging twin, the two shaders, the input layout, a
 * rasteriser state and a sampler. Each Render call builds its own constant buffers, vertex buffer
 * and one-texel texture from a ShaderScene, draws once, copies the target into staging and maps it
 * into a vector. It then clears the context and releases those per-draw objects. If the device
 * cannot be created, the constructor stops early, and Render records a failure and returns a
 * picture filled with -1.
 */
#include "ShaderHarness.h"

#include "ConstantBuffers.h"
#include "Pipeline.h"
#include "ShaderBytecode.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Nulls the pointer after releasing it, so a second call on the same member does nothing.
template <typename Interface>
void Release(Interface*& object)
{
    if (object != nullptr) {
        object->Release();
        object = nullptr;
    }
}

// Either copies the 16 floats of matrix.m in their stored order or hands the matrix to
// StoreTransposed; ShaderTest checks which of the two layouts the vertex shader reads correctly.
void StoreMatrix(const Matrix4& matrix, bool transposed, float (&member)[16])
{
    if (transposed) {
        StoreTransposed(matrix, member);
    } else {
        std::memcpy(member, matrix.m, sizeof member);
    }
}

// A failed creation is recorded as a non-fatal test failure, and the returned pointer may then be
// null.
ID3D11Buffer* CreateBuffer(ID3D11Device* device, UINT bindFlags, const void* data, UINT size)
{
    D3D11_BUFFER_DESC description = {};
    description.ByteWidth = size;
    description.Usage = D3D11_USAGE_DEFAULT;
    description.BindFlags = bindFlags;
    D3D11_SUBRESOURCE_DATA initial = {data, 0, 0};
    ID3D11Buffer* buffer = nullptr;
    EXPECT_EQ(device->CreateBuffer(&description, &initial, &buffer), S_OK);
    return buffer;
}

}  // namespace

// Uses the default adapter, no creation flags and the default list of feature levels.
ShaderHarness::ShaderHarness()
{
    EXPECT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                &device, nullptr, &context),
              S_OK);
    // Every other member stays null here, and the destructor and Render both tolerate that.
    if (device == nullptr) {
        return;
    }
    D3D11_TEXTURE2D_DESC targetDescription = {};
    targetDescription.Width = SIZE;
    targetDescription.Height = SIZE;
    targetDescription.MipLevels = 1;
    targetDescription.ArraySize = 1;
    targetDescription.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    targetDescription.SampleDesc.Count = 1;
    targetDescription.Usage = D3D11_USAGE_DEFAULT;
    targetDescription.BindFlags = D3D11_BIND_RENDER_TARGET;
    device->CreateTexture2D(&targetDescription, nullptr, &target);
    device->CreateRenderTargetView(target, nullptr, &targetView);
    // The staging texture reuses the target's description with only its usage, bind flags and CPU
    // access changed, because CopyResource needs matching size and format.
    targetDescription.Usage = D3D11_USAGE_STAGING;
    targetDescription.BindFlags = 0;
    targetDescription.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
    device->CreateTexture2D(&targetDescription, nullptr, &staging);

    EXPECT_EQ(device->CreateVertexShader(VERTEX_SHADER_BYTECODE, VERTEX_SHADER_BYTECODE_SIZE, nullptr, &vertexShader),
              S_OK);
    EXPECT_EQ(device->CreatePixelShader(PIXEL_SHADER_BYTECODE, PIXEL_SHADER_BYTECODE_SIZE, nullptr, &pixelShader),
              S_OK);
    // The platform checks the layout against the shader's input signature.
    EXPECT_EQ(device->CreateInputLayout(VERTEX_INPUT_ELEMENTS, 3, VERTEX_SHADER_BYTECODE,
                                        VERTEX_SHADER_BYTECODE_SIZE, &inputLayout),
              S_OK);

    // With culling off, the triangle is drawn whatever its winding and whichever way its normal
    // points.
    D3D11_RASTERIZER_DESC rasterizerDescription = {};
    rasterizerDescription.FillMode = D3D11_FILL_SOLID;
    rasterizerDescription.CullMode = D3D11_CULL_NONE;
    rasterizerDescription.DepthClipEnable = TRUE;
    device->CreateRasterizerState(&rasterizerDescription, &rasterizer);
    D3D11_SAMPLER_DESC samplerDescription = {};
    // The bound texture is a single texel, so point filtering with clamping returns that texel for
    // every coordinate.
    samplerDescription.Filter = D3D11_FILTER_MIN_MAG_MIP_POINT;
    samplerDescription.AddressU = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDescription.AddressV = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDescription.AddressW = D3D11_TEXTURE_ADDRESS_CLAMP;
    samplerDescription.ComparisonFunc = D3D11_COMPARISON_NEVER;
    samplerDescription.MaxLOD = D3D11_FLOAT32_MAX;
    device->CreateSamplerState(&samplerDescription, &sampler);
}

ShaderHarness::~ShaderHarness()
{
    // ClearState unbinds everything from the context before the objects it referenced are
    // released; the context and the device go last.
    if (context != nullptr) {
        context->ClearState();
    }
    Release(sampler);
    Release(rasterizer);
    Release(inputLayout);
    Release(pixelShader);
    Release(vertexShader);
    Release(staging);
    Release(targetView);
    Release(target);
    Release(context);
    Release(device);
}

// Vertices at (-1,-1), (-1,3) and (3,-1) give a hypotenuse along x + y = 2, which passes through
// (1,1), so the whole clip square [-1,1]² is covered.
std::vector<Vertex> ShaderHarness::FullScreenTriangle(float nx, float ny, float nz)
{
    // z = 0 everywhere, so only the translation row and the normal reach the
    // lighting through matWorldView's rows 2 and 3.
    return {
        {{-1, -1, 0}, {nx, ny, nz}, {0.5f, 0.5f}},
        {{-1, 3, 0}, {nx, ny, nz}, {0.5f, 0.5f}},
        {{3, -1, 0}, {nx, ny, nz}, {0.5f, 0.5f}},
    };
}

std::vector<float> ShaderHarness::Render(const ShaderScene& scene)
{
    // The -1 fill survives only when there is no device or the read-back fails; a successful draw
    // overwrites it with the cleared 0 or with drawn values, and LightCurves treats a negative
    // value as nothing drawn.
    std::vector<float> picture(SIZE * SIZE * 4, -1.0f);
    if (device == nullptr) {
        ADD_FAILURE() << "no device";
        return picture;
    }

    // Slot 0 takes the light colour and direction, and slot 1 takes the three matrices and the
    // material, matching the VSSetConstantBuffers(0, 2, …) binding below.
    VS_CONSTANT_BUFFER_CONST light = {};
    std::memcpy(light.colLight, scene.colLight, sizeof light.colLight);
    std::memcpy(light.dirLight, scene.dirLight, sizeof light.dirLight);
    VS_CONSTANT_BUFFER_VAR draw = {};
    StoreMatrix(scene.worldView, scene.storeTransposed, draw.matWorldView);
    StoreMatrix(scene.view, scene.storeTransposed, draw.matView);
    StoreMatrix(scene.worldViewProj, scene.storeTransposed, draw.matWorldViewProj);
    std::memcpy(draw.colMaterial, scene.colMaterial, sizeof draw.colMaterial);
    ID3D11Buffer* constantBuffers[2] = {
        CreateBuffer(device, D3D11_BIND_CONSTANT_BUFFER, &light, sizeof light),
        CreateBuffer(device, D3D11_BIND_CONSTANT_BUFFER, &draw, sizeof draw),
    };
    ID3D11Buffer* vertexBuffer = CreateBuffer(device, D3D11_BIND_VERTEX_BUFFER, scene.vertices.data(),
                                              static_cast<UINT>(scene.vertices.size() * sizeof(Vertex)));

    D3D11_TEXTURE2D_DESC textureDescription = {};
    textureDescription.Width = 1;
    textureDescription.Height = 1;
    textureDescription.MipLevels = 1;
    textureDescription.ArraySize = 1;
    textureDescription.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
    textureDescription.SampleDesc.Count = 1;
    textureDescription.Usage = D3D11_USAGE_DEFAULT;
    textureDescription.BindFlags = D3D11_BIND_SHADER_RESOURCE;
    // A pitch of 16 bytes is one texel of four 32-bit floats.
    D3D11_SUBRESOURCE_DATA texels = {scene.texel, 16, 16};
    ID3D11Texture2D* texture = nullptr;
    ID3D11ShaderResourceView* textureView = nullptr;
    device->CreateTexture2D(&textureDescription, &texels, &texture);
    device->CreateShaderResourceView(texture, nullptr, &textureView);

    const UINT stride = sizeof(Vertex);
    const UINT offset = 0;
    const D3D11_VIEWPORT viewport = {0, 0, SIZE, SIZE, 0, 1};
    const float clear[4] = {0, 0, 0, 0};
    context->IASetVertexBuffers(0, 1, &vertexBuffer, &stride, &offset);
    context->IASetInputLayout(inputLayout);
    context->IASetPrimitiveTopology(D3D11_PRIMITIVE_TOPOLOGY_TRIANGLELIST);
    context->VSSetConstantBuffers(0, 2, constantBuffers);
    context->VSSetShader(vertexShader, nullptr, 0);
    context->RSSetViewports(1, &viewport);
    context->RSSetState(rasterizer);
    context->PSSetShader(pixelShader, nullptr, 0);
    context->PSSetShaderResources(0, 1, &textureView);
    context->PSSetSamplers(0, 1, &sampler);
    // No depth-stencil view is bound, so no depth test takes place and every covered pixel is
    // written.
    context->OMSetRenderTargets(1, &targetView, nullptr);
    // The target is cleared to 0 before each draw, so pixels the triangle misses read 0 rather
    // than the previous scene.
    context->ClearRenderTargetView(targetView, clear);
    context->Draw(static_cast<UINT>(scene.vertices.size()), 0);
    // The default-usage target cannot be mapped, so it is copied into the staging texture, which
    // can.
    context->CopyResource(staging, target);

    D3D11_MAPPED_SUBRESOURCE mapped = {};
    if (context->Map(staging, 0, D3D11_MAP_READ, 0, &mapped) == S_OK) {
        // The mapped row pitch can be wider than SIZE × 16 bytes, so the copy goes row by row.
        for (UINT y = 0; y < SIZE; ++y) {
            std::memcpy(&picture[y * SIZE * 4], static_cast<const char*>(mapped.pData) + y * mapped.RowPitch,
                        SIZE * 4 * sizeof(float));
        }
        context->Unmap(staging, 0);
    } else {
        ADD_FAILURE() << "read-back failed";
    }

    // Unbinding first means the next Render starts from an empty context.
    context->ClearState();
    Release(textureView);
    Release(texture);
    Release(vertexBuffer);
    Release(constantBuffers[0]);
    Release(constantBuffers[1]);
    return picture;
}

// For example, PlaceAt({0, 0, 2.6}, {0, 0, -1}) sets row 2 to (0, 0, -1, 0) and row 3 to (0, 0,
// 2.6, 1); the 1 in m[3][3] keeps w at 1 for points.
Matrix4 PlaceAt(const float (&eye)[3], const float (&normal)[3])
{
    Matrix4 matrix = {};
    for (int k = 0; k < 3; ++k) {
        matrix.m[2][k] = normal[k];
        matrix.m[3][k] = eye[k];
    }
    matrix.m[3][3] = 1.0f;
    return matrix;
}

const float* PixelAt(const std::vector<float>& picture, UINT x, UINT y)
{
    // Pixels are four floats each, row by row, so (8, 8) starts at index (8 × 16 + 8) × 4 = 544.
    return &picture[(y * ShaderHarness::SIZE + x) * 4];
}
