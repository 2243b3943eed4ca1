/*
 * Checks what LoadTextureFromBitmap asks of the recording Direct3D when it loads a bitmap resource
 * of the test executable, and what it leaves in a TextureSlot when a scripted creation fails. Load
 * resets renderer state, starts recording under the given script, creates a device and context,
 * and then clears the recorded calls, so each test sees only the loader's own calls. The tests
 * then compare the call log, the recorded texture description and its initial data, and the slot's
 * two pointers.
 */
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "TextureLoader.h"

#include <gtest/gtest.h>

namespace {

constexpr int FIXTURE_BITMAP = 7001;  // 3 x 2 pixels, tests/fixtures/TestResources.rc

class TextureLoaderRecordingTest : public ::testing::Test {
protected:
    void Load(const RecordingScript& script)
    {
        ResetRendererState();
        StartRecording(script);
        HWND window = CreateTestWindow(DefWindowProcA, 64, 64);
        DXGI_SWAP_CHAIN_DESC chain = {};
        IDXGISwapChain* unusedChain = nullptr;
        ASSERT_EQ(D3D11CreateDeviceAndSwapChain(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0,
                                                D3D11_SDK_VERSION, &chain, &unusedChain, &device, nullptr,
                                                &deviceContext),
                  S_OK);
        // Drops whatever the device creation recorded, so the exact call list below holds only the
        // loader's two calls.
        recording.calls.clear();
        LoadTextureFromBitmap(GetModuleHandleA(nullptr), window, FIXTURE_BITMAP, &slot.texture, &slot.view);
        DestroyWindow(window);
    }

    TextureSlot slot = {};
};

TEST_F(TextureLoaderRecordingTest, CreatesAFloatTextureFromTheTexelBufferAndItsViewWithoutDescription)
{
    Load(RecordingScript{});

    EXPECT_EQ(recording.calls, (std::vector<std::string>{
                                   "CreateTexture2D -> Texture2D1",
                                   "CreateShaderResourceView(Texture2D1, null) -> ShaderResourceView1",
                               }));
    EXPECT_EQ(NameOf(slot.texture), "Texture2D1");
    EXPECT_EQ(NameOf(slot.view), "ShaderResourceView1");
    ASSERT_EQ(recording.textures.size(), 1u);
    const TextureCreation& creation = recording.textures[0];
    EXPECT_EQ(creation.description.Width, 3u);
    EXPECT_EQ(creation.description.Height, 2u);
    EXPECT_EQ(creation.description.MipLevels, 1u);
    EXPECT_EQ(creation.description.ArraySize, 1u);
    EXPECT_EQ(creation.description.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(creation.description.SampleDesc.Count, 1u);
    EXPECT_EQ(creation.description.SampleDesc.Quality, 0u);
    EXPECT_EQ(creation.description.Usage, D3D11_USAGE_DEFAULT);
    EXPECT_EQ(creation.description.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));
    EXPECT_EQ(creation.description.CPUAccessFlags, 0u);
    EXPECT_EQ(creation.description.MiscFlags, 0u);
    ASSERT_TRUE(creation.hasInitialData);
    // Four 32-bit floats make 16 bytes a texel, so a row of 3 texels is 48 bytes and the 2-row
    // slice is 96.
    EXPECT_EQ(creation.rowPitch, 3u * 16u);
    EXPECT_EQ(creation.slicePitch, 3u * 2u * 16u);
    // The first texel is the top-left pixel, (128, 64, 1), with alpha 0.
    EXPECT_EQ(creation.firstTexels[0], 0.501960814f);
    EXPECT_EQ(creation.firstTexels[1], 0.250980407f);
    EXPECT_EQ(creation.firstTexels[2], 0.00392156886f);
    EXPECT_EQ(creation.firstTexels[3], 0.0f);
}

TEST_F(TextureLoaderRecordingTest, AFailedTextureLeavesBothPointersNull)
{
    RecordingScript script;
    // The script makes the first CreateTexture2D call fail, so the loader gets no texture to build
    // a view on.
    script.failingCreations = {"CreateTexture2D#1"};
    Load(script);

    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(slot.view, nullptr);
    // After a failed texture, no view creation is attempted at all.
    EXPECT_TRUE(CallsStartingWith("CreateShaderResourceView").empty());
}

TEST_F(TextureLoaderRecordingTest, AFailedViewLeavesTheViewNull)
{
    RecordingScript script;
    script.failingCreations = {"CreateShaderResourceView#1"};
    Load(script);

    // A failed view does not undo the texture: the slot keeps the texture created before it.
    EXPECT_EQ(NameOf(slot.texture), "Texture2D1");
    EXPECT_EQ(slot.view, nullptr);
}

}  // namespace
