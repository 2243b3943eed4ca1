#include "GdiRecorder.h"
#include "ProgramModule.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

namespace {

// The real device: set up with the program's bitmaps, draw, then destroy the
// window through the window procedure. Every Direct3D object keeps its device
// alive, so the device's last reference falls to zero only when every object
// of the renderer has been released.
class LeakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRendererState();
        window = CreateTestWindow(DefWindowProcA, 320, 200);
        program = OpenProgramResources();
        ASSERT_NE(program, nullptr);
        StartGdiRecording();
        InitRenderer(window, program);
        ASSERT_EQ(initResult, S_OK);
        RenderFrame(window);
        RenderFrame(window);
    }
    void TearDown() override
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        DestroyWindow(window);
        FreeLibrary(program);
        ResetRendererState();
    }

    // Destroys through WndProc while holding one extra reference to the device;
    // returns what that last reference's Release reports.
    ULONG DestroyAndReleaseDevice()
    {
        ID3D11Device* heldDevice = device;
        heldDevice->AddRef();
        WndProc(window, WM_DESTROY, 0, 0);
        return heldDevice->Release();
    }

    HWND window = nullptr;
    HMODULE program = nullptr;
};

TEST_F(LeakTest, DestroyReleasesEveryRendererObjectAndGdiObject)
{
    for (const TextureSlot& slot : textures) {
        ASSERT_NE(slot.view, nullptr);
    }

    EXPECT_EQ(DestroyAndReleaseDevice(), 0u);

    EXPECT_TRUE(gdiRecording.liveBitmaps.empty());
    EXPECT_TRUE(gdiRecording.liveMemoryDcs.empty());
    EXPECT_TRUE(gdiRecording.heldWindowDcs.empty());
}

TEST_F(LeakTest, AnObjectKeptAliveKeepsTheDeviceAlive)
{
    // The check above can fail: one view held past destruction is seen.
    ID3D11ShaderResourceView* keptView = textures[2].view;
    keptView->AddRef();

    EXPECT_GT(DestroyAndReleaseDevice(), 0u);

    keptView->Release();
}

}  // namespace
