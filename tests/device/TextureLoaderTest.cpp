/*
 * Checks LoadTextureFromBitmap against a live hardware device. The fixture fills device and
 * deviceContext, opens a 64×64 window and loads the program's resource module, and TearDown undoes
 * all of that. ReadBack copies a loaded texture into a staging twin and maps it into floats, so
 * texel values can be compared exactly. The tests cover the conversion of a small fixture bitmap
 * from the test executable's own module, the three program bitmaps, the GDI calls recorded during
 * loading, a missing resource id, and the raw bitmap and manifest resources themselves.
 */
#include "GdiRecorder.h"
#include "ProgramModule.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "TextureLoader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// This id is loaded from the test executable through GetModuleHandleA(nullptr), not from the
// program module.
constexpr int FIXTURE_BITMAP = 7001;
// A BITMAP record ends with a pointer: 24 bytes in a 32-bit program, 32 in a 64-bit one.
const std::string BITMAP_RECORD_SIZE = sizeof(void*) == 8 ? "32" : "24";

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // device and deviceContext are not fixture members; SetUp fills them after resetting the
        // renderer state.
        ResetRendererState();
        ASSERT_EQ(D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                    &device, nullptr, &deviceContext),
                  S_OK);
        window = CreateTestWindow(DefWindowProcA, 64, 64);
        program = OpenProgramResources();
        ASSERT_NE(program, nullptr);
    }
    void TearDown() override
    {
        // The teardown releases resources in the reverse order SetUp acquired them, then resets
        // the state again for the next test.
        FreeLibrary(program);
        DestroyWindow(window);
        deviceContext->Release();
        device->Release();
        ResetRendererState();
    }

    // The texture's texels as the device holds them, row by row from the top.
    std::vector<float> ReadBack(ID3D11Texture2D* texture)
    {
        D3D11_TEXTURE2D_DESC description;
        texture->GetDesc(&description);
        // Only usage, bind flags and CPU access are changed, so the staging copy keeps the
        // texture's size and format, as CopyResource requires.
        description.Usage = D3D11_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        ID3D11Texture2D* staging = nullptr;
        device->CreateTexture2D(&description, nullptr, &staging);
        deviceContext->CopyResource(staging, texture);
        std::vector<float> texels(description.Width * description.Height * 4);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        EXPECT_EQ(deviceContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped), S_OK);
        for (UINT y = 0; y < description.Height; ++y) {
            // Each row is copied as Width × 16 bytes, four 32-bit floats per texel, which assumes
            // the R32G32B32A32_FLOAT format checked in the first test.
            std::memcpy(&texels[y * description.Width * 4], static_cast<const char*>(mapped.pData) + y * mapped.RowPitch,
                        description.Width * 16);
        }
        deviceContext->Unmap(staging, 0);
        staging->Release();
        return texels;
    }

    HWND window = nullptr;
    HMODULE program = nullptr;
};

TEST_F(TextureLoaderTest, PixelsBecomeFloatTexelsTopRowFirstWithAlphaZero)
{
    TextureSlot slot = {};
    LoadTextureFromBitmap(GetModuleHandleA(nullptr), window, FIXTURE_BITMAP, &slot.texture, &slot.view);
    ASSERT_NE(slot.texture, nullptr);
    ASSERT_NE(slot.view, nullptr);

    D3D11_TEXTURE2D_DESC description;
    slot.texture->GetDesc(&description);
    EXPECT_EQ(description.Width, 3u);
    EXPECT_EQ(description.Height, 2u);
    EXPECT_EQ(description.Format, DXGI_FORMAT_R32G32B32A32_FLOAT);
    EXPECT_EQ(description.MipLevels, 1u);
    EXPECT_EQ(description.BindFlags, static_cast<UINT>(D3D11_BIND_SHADER_RESOURCE));

    // Exact quotients by 255, rounded once to float.
    const float expected[6][4] = {
        {0.501960814f, 0.250980407f, 0.00392156886f, 0.0f}, {1.0f, 0.0f, 0.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},                           {0.0f, 0.0f, 1.0f, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f},                           {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 0.0f},
    };
    const std::vector<float> texels = ReadBack(slot.texture);
    // The comparison is exact equality, so each channel must be converted with a single rounding.
    for (int texel = 0; texel < 6; ++texel) {
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_EQ(texels[texel * 4 + channel], expected[texel][channel]) << "texel " << texel << " channel "
                                                                             << channel;
        }
    }
    slot.view->Release();
    slot.texture->Release();
}

TEST_F(TextureLoaderTest, TheProgramsBitmapsFillAllSixPointers)
{
    TextureSlot slots[3] = {};
    for (int i = 0; i < 3; ++i) {
        LoadTextureFromBitmap(program, window, 5001 + i, &slots[i].texture, &slots[i].view);
    }
    for (const TextureSlot& slot : slots) {
        ASSERT_NE(slot.texture, nullptr);
        ASSERT_NE(slot.view, nullptr);
        D3D11_TEXTURE2D_DESC description;
        slot.texture->GetDesc(&description);
        EXPECT_EQ(description.Width, 512u);
        EXPECT_EQ(description.Height, 512u);
        const std::vector<float> texels = ReadBack(slot.texture);
        size_t nonZeroAlpha = 0;
        // Starting at index 3 and stepping by 4 visits only the alpha channel of each texel.
        for (size_t i = 3; i < texels.size(); i += 4) {
            nonZeroAlpha += texels[i] != 0.0f;
        }
        EXPECT_EQ(nonZeroAlpha, 0u);
    }

    // Texel (0, 0) is the top-left pixel as displayed: the first pixel of the
    // last row stored in the bottom-up bitmap.
    HRSRC resource = FindResourceA(program, MAKEINTRESOURCEA(5003), MAKEINTRESOURCEA(2));
    const auto* bytes = static_cast<const unsigned char*>(LockResource(LoadResource(program, resource)));
    // Past the 40-byte header, each row is 512 × 3 = 1536 bytes, a multiple of 4 so there is no
    // row padding, and row 511 is the last one stored.
    const unsigned char* topLeft = bytes + 40 + 511 * 512 * 3;  // blue, green, red
    const std::vector<float> wall = ReadBack(slots[2].texture);
    // Dividing in double and casting once gives the same single rounding the loader is expected to
    // produce.
    EXPECT_EQ(wall[0], static_cast<float>(topLeft[2] / 255.0));
    EXPECT_EQ(wall[1], static_cast<float>(topLeft[1] / 255.0));
    EXPECT_EQ(wall[2], static_cast<float>(topLeft[0] / 255.0));

    for (TextureSlot& slot : slots) {
        slot.view->Release();
        slot.texture->Release();
    }
}

TEST_F(TextureLoaderTest, ReadsEachPixelOnceAndLeavesNoGdiObjectBehind)
{
    StartGdiRecording();
    TextureSlot slots[3] = {};
    for (int i = 0; i < 3; ++i) {
        LoadTextureFromBitmap(program, window, 5001 + i, &slots[i].texture, &slots[i].view);
    }

    // Only the first seven recorded calls, which cover the first load, are compared; pixel reads
    // are counted separately in pixelReads.
    const std::vector<std::string> oneLoad = {
        "LoadBitmapA 5001", "GetDC", "CreateCompatibleDC", "SelectObject", "GetObjectA " + BITMAP_RECORD_SIZE, "GetPixel",
        "ReleaseDC",
    };
    ASSERT_GE(gdiRecording.calls.size(), oneLoad.size());
    EXPECT_EQ(std::vector<std::string>(gdiRecording.calls.begin(), gdiRecording.calls.begin() + 7), oneLoad);
    // One read per pixel: 3 bitmaps × 512 × 512 = 786432.
    EXPECT_EQ(gdiRecording.pixelReads, 3u * 512u * 512u);
    // Empty sets mean every bitmap, memory DC and window DC the loads obtained was given back.
    EXPECT_TRUE(gdiRecording.liveBitmaps.empty());
    EXPECT_TRUE(gdiRecording.liveMemoryDcs.empty());
    EXPECT_TRUE(gdiRecording.heldWindowDcs.empty());

    for (TextureSlot& slot : slots) {
        slot.view->Release();
        slot.texture->Release();
    }
}

TEST_F(TextureLoaderTest, AMissingBitmapLeavesTheSlotNull)
{
    StartGdiRecording();
    TextureSlot slot = {};
    LoadTextureFromBitmap(program, window, 4999, &slot.texture, &slot.view);

    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(slot.view, nullptr);
    // A failed LoadBitmapA must be the only GDI call made, and both output pointers must stay
    // null.
    EXPECT_EQ(gdiRecording.calls, std::vector<std::string>{"LoadBitmapA 4999 -> failed"});
}

TEST(ProgramResources, BitmapsAndManifest)
{
    HMODULE program = OpenProgramResources();
    ASSERT_NE(program, nullptr);
    const WORD english = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
    for (int id = 5001; id <= 5003; ++id) {
        SCOPED_TRACE(id);
        HRSRC resource = FindResourceExA(program, MAKEINTRESOURCEA(2), MAKEINTRESOURCEA(id), english);
        ASSERT_NE(resource, nullptr);
        // 786472 bytes is the 40-byte header plus 512 × 512 × 3 = 786432 bytes of pixels, so there
        // is no colour table.
        EXPECT_EQ(SizeofResource(program, resource), 786472u);
        BITMAPINFOHEADER header;
        std::memcpy(&header, LockResource(LoadResource(program, resource)), sizeof header);
        EXPECT_EQ(header.biSize, 40u);
        EXPECT_EQ(header.biWidth, 512);
        EXPECT_EQ(header.biHeight, 512);
        EXPECT_EQ(header.biPlanes, 1);
        EXPECT_EQ(header.biBitCount, 24);
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB));
        EXPECT_EQ(header.biSizeImage, 786432u);
        EXPECT_EQ(header.biXPelsPerMeter, 2835);
        EXPECT_EQ(header.biYPelsPerMeter, 2835);
        EXPECT_EQ(header.biClrUsed, 0u);
        EXPECT_EQ(header.biClrImportant, 0u);
    }
    // Type 24 is the standard manifest resource type, looked up under id 1 in US English.
    HRSRC manifest = FindResourceExA(program, MAKEINTRESOURCEA(24), MAKEINTRESOURCEA(1), english);
    ASSERT_NE(manifest, nullptr);
    const std::string text(static_cast<const char*>(LockResource(LoadResource(program, manifest))),
                           SizeofResource(program, manifest));
    EXPECT_NE(text.find("requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\""), std::string::npos);
    FreeLibrary(program);
}

}  // namespace
