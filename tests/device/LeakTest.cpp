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

    // Hands the window to the program's window procedure, sends it a close
    // request as the platform would, and returns what the last reference's
    // Release reports, as above.
    ULONG CloseAndReleaseDevice(UINT message, WPARAM wParam)
    {
        ID3D11Device* heldDevice = device;
        heldDevice->AddRef();
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WndProc));
        SendMessageA(window, message, wParam, 0);
        return heldDevice->Release();
    }

    static bool QuitPostedWithCodeZero()
    {
        MSG message;
        return PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) && message.wParam == 0;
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

TEST_F(LeakTest, ACloseRequestDestroysTheWindowAndReleasesEverything)
{
    // WM_CLOSE goes to the default handling, which destroys the window.
    EXPECT_EQ(CloseAndReleaseDevice(WM_CLOSE, 0), 0u);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(QuitPostedWithCodeZero());
}

TEST_F(LeakTest, AltF4DestroysTheWindowAndReleasesEverything)
{
    // Alt+F4 reaches the window as the system command SC_CLOSE.
    EXPECT_EQ(CloseAndReleaseDevice(WM_SYSCOMMAND, SC_CLOSE), 0u);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(QuitPostedWithCodeZero());
}

}  // namespace
