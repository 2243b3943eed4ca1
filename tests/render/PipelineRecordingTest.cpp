/*
 * Runs the renderer's setup on the recording device and checks what it asked for. That covers the
 * order of creations and bindings, each buffer's description and initial contents, and the input
 * layout, rasterizer, sampler, viewport and depth texture. It also covers the order in which
 * ReleaseRenderer drops everything. The recording names objects such as Buffer2 by kind and
 * creation order, which ties each binding or release back to the creation that made it. Each test
 * calls Initialise first.
 */
#include "CellMesh.h"
#include "Pipeline.h"
#include "RecordedRenderer.h"
#include "ShaderBytecode.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class PipelineRecordingTest : public RecordedRendererTest {};

TEST_F(PipelineRecordingTest, SetUpCreatesEverythingAndBindsItInOrder)
{
    Initialise();

    // Every call must match in order, so adding a creation or moving a binding changes this list.
    // Buffer2 and Buffer3 are bound together to constant slots 0 and 1. The vertex buffer is bound
    // with a 32-byte stride, one vertex of the layout checked below.
    const std::vector<std::string> expected = {
        "D3D11CreateDeviceAndSwapChain(null, 1, null, 1, null, 0, 7)",
        "GetBuffer(0, ID3D11Texture2D) -> BackBuffer",
        "CreateRenderTargetView(BackBuffer, null) -> RenderTargetView1",
        "CreateBuffer -> Buffer1",
        "CreateInputLayout -> InputLayout1",
        "CreateBuffer -> Buffer2",
        "CreateBuffer -> Buffer3",
        "CreateRasterizerState -> RasterizerState1",
        "CreateVertexShader(null) -> VertexShader1",
        "CreatePixelShader(null) -> PixelShader1",
        "CreateTexture2D -> Texture2D1",
        "CreateDepthStencilView(Texture2D1, null) -> DepthStencilView1",
        "CreateTexture2D -> Texture2D2",
        "CreateShaderResourceView(Texture2D2, null) -> ShaderResourceView1",
        "CreateTexture2D -> Texture2D3",
        "CreateShaderResourceView(Texture2D3, null) -> ShaderResourceView2",
        "CreateTexture2D -> Texture2D4",
        "CreateShaderResourceView(Texture2D4, null) -> ShaderResourceView3",
        "CreateSamplerState -> SamplerState1",
        "IASetVertexBuffers(0, [Buffer1], [32], [0])",
        "IASetInputLayout(InputLayout1)",
        "IASetPrimitiveTopology(4)",
        "VSSetConstantBuffers(0, [Buffer2, Buffer3])",
        "VSSetShader(VertexShader1, 0)",
        "RSSetViewports(1)",
        "RSSetState(RasterizerState1)",
        "PSSetShader(PixelShader1, 0)",
        "OMSetRenderTargets([RenderTargetView1], DepthStencilView1)",
        "PSSetShaderResources(0, [ShaderResourceView3])",
        "PSSetSamplers(0, [SamplerState1])",
    };
    EXPECT_EQ(recording.calls, expected);
    EXPECT_EQ(initResult, S_OK);
    // Slots 0, 1, 2: ceiling 5001, floor 5002, wall 5003, loaded in that order.
    EXPECT_EQ(NameOf(textures[0].view), "ShaderResourceView1");
    EXPECT_EQ(NameOf(textures[1].view), "ShaderResourceView2");
    EXPECT_EQ(NameOf(textures[2].view), "ShaderResourceView3");
    // The light buffer is Buffer2 and the per-draw buffer is Buffer3, matching the creation order
    // above.
    EXPECT_EQ(NameOf(constBufferConst), "Buffer2");
    EXPECT_EQ(NameOf(constBufferVar), "Buffer3");
}

TEST_F(PipelineRecordingTest, BuffersAreDescribedAndFilledFieldByField)
{
    Initialise();
    ASSERT_EQ(recording.buffers.size(), 3u);

    struct Expected {
        const char* name;
        UINT byteWidth;
        D3D11_USAGE usage;
        UINT bindFlags;
        UINT cpuAccessFlags;
    };
    // 1536 bytes is 48 vertices of 32 bytes. 32 bytes is the light's 8 floats. 208 bytes is 52
    // floats: three 4 by 4 matrices and a colour. Only the per-draw buffer, the one a frame maps,
    // is dynamic with CPU write access.
    const Expected expected[3] = {
        {"vertex buffer", 1536, D3D11_USAGE_DEFAULT, D3D11_BIND_VERTEX_BUFFER, 0},
        {"light buffer", 32, D3D11_USAGE_IMMUTABLE, D3D11_BIND_CONSTANT_BUFFER, 0},
        {"per-draw buffer", 208, D3D11_USAGE_DYNAMIC, D3D11_BIND_CONSTANT_BUFFER, D3D11_CPU_ACCESS_WRITE},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        const D3D11_BUFFER_DESC& description = recording.buffers[i].description;
        EXPECT_EQ(description.ByteWidth, expected[i].byteWidth);
        EXPECT_EQ(description.Usage, expected[i].usage);
        EXPECT_EQ(description.BindFlags, expected[i].bindFlags);
        EXPECT_EQ(description.CPUAccessFlags, expected[i].cpuAccessFlags);
        EXPECT_EQ(description.MiscFlags, 0u);
        EXPECT_EQ(description.StructureByteStride, 0u);
        EXPECT_TRUE(recording.buffers[i].hasInitialData);
    }

    // The vertex buffer starts as a byte-for-byte copy of cellMesh.
    EXPECT_EQ(std::memcmp(recording.buffers[0].initialData.data(), cellMesh, sizeof cellMesh), 0);
    // Compared with memcmp, so values must match bit for bit, down to the sign of a zero.
    const float light[8] = {1, 1, 1, 1, 0, -0.5f, 1, 0};
    EXPECT_EQ(std::memcmp(recording.buffers[1].initialData.data(), light, sizeof light), 0);
    float firstDraw[52] = {};
    // Float 16m + 5i falls on the diagonal (floats 0, 5, 10, 15) of matrix m, so the first upload
    // holds three identity matrices.
    for (int matrix = 0; matrix < 3; ++matrix) {
        for (int i = 0; i < 4; ++i) {
            firstDraw[16 * matrix + 5 * i] = 1.0f;
        }
    }
    // Floats 48 to 51 are the material colour, white.
    for (int i = 48; i < 52; ++i) {
        firstDraw[i] = 1.0f;
    }
    EXPECT_EQ(std::memcmp(recording.buffers[2].initialData.data(), firstDraw, sizeof firstDraw), 0);
}

TEST_F(PipelineRecordingTest, LayoutStatesShadersAndTargetsAreDescribedFieldByField)
{
    Initialise();

    ASSERT_EQ(recording.inputElements.size(), 3u);
    EXPECT_EQ(recording.inputSemantics, (std::vector<std::string>{"POSITION", "NORMAL", "TEXCOORD"}));
    const DXGI_FORMAT formats[3] = {DXGI_FORMAT_R32G32B32_FLOAT, DXGI_FORMAT_R32G32B32_FLOAT,
                                    DXGI_FORMAT_R32G32_FLOAT};
    // Offsets 0, 12 and 24 pack two 3-float vectors and one 2-float vector without gaps, giving
    // the 32-byte stride bound during setup.
    const UINT offsets[3] = {0, 12, 24};
    for (int i = 0; i < 3; ++i) {
        const D3D11_INPUT_ELEMENT_DESC& element = recording.inputElements[i];
        EXPECT_EQ(element.SemanticIndex, 0u);
        EXPECT_EQ(element.Format, formats[i]);
        EXPECT_EQ(element.InputSlot, 0u);
        EXPECT_EQ(element.AlignedByteOffset, offsets[i]);
        EXPECT_EQ(element.InputSlotClass, D3D11_INPUT_PER_VERTEX_DATA);
        EXPECT_EQ(element.InstanceDataStepRate, 0u);
    }
    // The layout is created from the vertex shader's bytecode. The two shaders are created with
    // their own lengths, vertex shader first.
    EXPECT_EQ(recording.inputLayoutBytecodeLength, VERTEX_SHADER_BYTECODE_SIZE);
    EXPECT_EQ(recording.shaderBytecodeLengths,
              (std::vector<SIZE_T>{VERTEX_SHADER_BYTECODE_SIZE, PIXEL_SHADER_BYTECODE_SIZE}));

    const D3D11_RASTERIZER_DESC& rasterizer = recording.rasterizerDescription;
    EXPECT_EQ(rasterizer.FillMode, D3D11_FILL_SOLID);
    // Back faces are culled and clockwise triangles count as front faces, so the cell mesh's
    // winding decides which faces are drawn.
    EXPECT_EQ(rasterizer.CullMode, D3D11_CULL_BACK);
    EXPECT_EQ(rasterizer.FrontCounterClockwise, FALSE);
    EXPECT_EQ(rasterizer.DepthBias, 0);
    EXPECT_EQ(rasterizer.DepthBiasClamp, 0.0f);
    EXPECT_EQ(rasterizer.SlopeScaledDepthBias, 0.0f);
    EXPECT_EQ(rasterizer.DepthClipEnable, TRUE);
    EXPECT_EQ(rasterizer.ScissorEnable, FALSE);
    EXPECT_EQ(rasterizer.MultisampleEnable, FALSE);
    EXPECT_EQ(rasterizer.AntialiasedLineEnable, FALSE);

    const D3D11_SAMPLER_DESC& sampler = recording.samplerDescription;
    // Linear filtering with wrap addressing in all three directions makes texture coordinates
    // beyond 0 to 1 repeat.
    EXPECT_EQ(sampler.Filter, D3D11_FILTER_MIN_MAG_MIP_LINEAR);
    EXPECT_EQ(sampler.AddressU, D3D11_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.AddressV, D3D11_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.AddressW, D3D11_TEXTURE_ADDRESS_WRAP);
    EXPECT_EQ(sampler.MipLODBias, 0.0f);
    EXPECT_EQ(sampler.MaxAnisotropy, 1u);
    EXPECT_EQ(sampler.ComparisonFunc, D3D11_COMPARISON_ALWAYS);
    for (float channel : sampler.BorderColor) {
        EXPECT_EQ(channel, 1.0f);
    }
    EXPECT_EQ(sampler.MinLOD, 0.0f);
    EXPECT_EQ(sampler.MaxLOD, D3D11_FLOAT32_MAX);

    ASSERT_EQ(recording.viewports.size(), 1u);
    const D3D11_VIEWPORT& bound = recording.viewports[0];
    EXPECT_EQ(bound.TopLeftX, 0.0f);
    EXPECT_EQ(bound.TopLeftY, 0.0f);
    // The viewport covers the whole 320 by 200 client area with the full 0 to 1 depth range.
    EXPECT_EQ(bound.Width, 320.0f);
    EXPECT_EQ(bound.Height, 200.0f);
    EXPECT_EQ(bound.MinDepth, 0.0f);
    EXPECT_EQ(bound.MaxDepth, 1.0f);

    ASSERT_FALSE(recording.textures.empty());
    // The first texture created is the depth buffer: window-sized, 32-bit float depth, with no
    // initial data.
    const D3D11_TEXTURE2D_DESC& depth = recording.textures[0].description;
    EXPECT_EQ(depth.Width, 320u);
    EXPECT_EQ(depth.Height, 200u);
    EXPECT_EQ(depth.MipLevels, 1u);
    EXPECT_EQ(depth.ArraySize, 1u);
    EXPECT_EQ(depth.Format, DXGI_FORMAT_D32_FLOAT);
    EXPECT_EQ(depth.SampleDesc.Count, 1u);
    EXPECT_EQ(depth.SampleDesc.Quality, 0u);
    EXPECT_EQ(depth.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(depth.BindFlags, static_cast<UINT>(D3D11_BIND_DEPTH_STENCIL));
    EXPECT_EQ(depth.CPUAccessFlags, 0u);
    EXPECT_EQ(depth.MiscFlags, 0u);
    EXPECT_FALSE(recording.textures[0].hasInitialData);
}

TEST_F(PipelineRecordingTest, ReleaseDropsEveryObjectOnceInItsOrder)
{
    Initialise();
    recording.calls.clear();

    ReleaseRenderer();

    // Each shader-resource view is released before its texture, but the depth texture goes before
    // its view. The swap chain, context and device close the list.
    const std::vector<std::string> expected = {
        "Release ShaderResourceView1", "Release Texture2D2",      "Release ShaderResourceView2",
        "Release Texture2D3",          "Release ShaderResourceView3", "Release Texture2D4",
        "Release SamplerState1",       "Release Buffer2",         "Release Buffer3",
        "Release RasterizerState1",    "Release Texture2D1",      "Release DepthStencilView1",
        "Release Buffer1",             "Release InputLayout1",    "Release VertexShader1",
        "Release PixelShader1",        "Release RenderTargetView1", "Release BackBuffer",
        // Out of full-screen mode (Alt+Enter) first: DXGI may not release it there.
        "SetFullscreenState(FALSE, null)",
        "Release SwapChain",           "Release Context",         "Release Device",
    };
    EXPECT_EQ(recording.calls, expected);
}

}  // namespace
