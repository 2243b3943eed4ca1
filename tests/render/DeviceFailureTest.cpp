/*
 * Runs InitRenderer and ReleaseRenderer on a 320 by 200 test window through a scripted, recording
 * Direct3D layer. The first test fails one setup step at a time. For each step it checks the
 * failure box, the returned HRESULT, that setup stopped at that call, and which objects release
 * then drops. The second test checks the first three calls of a good setup and every field of the
 * swap-chain description it asked for. Renderer state is reset before each run, so globals from an
 * earlier case cannot carry over.
 */
#include "BoxWatcher.h"
#include "FailureMessage.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DeviceFailureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRendererState();
        // The swap-chain checks below expect this 320 by 200 client size.
        window = CreateTestWindow(DefWindowProcA, 320, 200);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }

    HWND window = nullptr;
};

// One scripted failure. The script picks which call returns an error. expectedReleases lists the
// recorded calls ReleaseRenderer must make for the objects created before that call.
struct FailureCase {
    const char* name;
    RecordingScript script;
    HRESULT expectedResult;
    const char* expectedText;
    const char* failingCall;
    std::vector<std::string> expectedReleases;
};

TEST_F(DeviceFailureTest, EachExaminedStepShowsItsTextEndsTheSetUpAndReleasesWhatExists)
{
    std::vector<FailureCase> cases(3);
    // When the device is refused nothing exists yet, so release records no call at all.
    cases[0] = {"device and swap chain refused", {}, E_FAIL,
                "Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!", "D3D11CreateDeviceAndSwapChain", {}};
    cases[0].script.createDeviceResult = E_FAIL;
    cases[1] = {"no back buffer", {}, DXGI_ERROR_INVALID_CALL,
                "Nie udalo sie wywolac metody IDXGISwapChain::GetBuffer!", "GetBuffer",
                {"SetFullscreenState(FALSE, null)", "Release SwapChain", "Release Context", "Release Device"}};
    cases[1].script.getBufferResult = DXGI_ERROR_INVALID_CALL;
    // A failure after the back buffer was obtained adds that buffer's release ahead of the
    // swap-chain teardown.
    cases[2] = {"no render-target view", {}, E_INVALIDARG,
                "Nie udalo sie wywolac metody ID3D11Device::CreateRenderTargetView!", "CreateRenderTargetView",
                {"Release BackBuffer", "SetFullscreenState(FALSE, null)", "Release SwapChain", "Release Context",
                 "Release Device"}};
    cases[2].script.createRenderTargetViewResult = E_INVALIDARG;

    for (const FailureCase& failure : cases) {
        SCOPED_TRACE(failure.name);
        ResetRendererState();
        StartRecording(failure.script);
        {
            BoxWatcher watcher;
            InitRenderer(window, GetModuleHandleA(nullptr));
            ExpectOneFailureBox(watcher, failure.expectedText);
        }

        EXPECT_EQ(initResult, failure.expectedResult);
        // The failing call is the last one: no later step runs.
        ASSERT_FALSE(recording.calls.empty());
        // rfind from position 0 is a prefix test: the last recorded call must start with the
        // failing call's name.
        EXPECT_EQ(recording.calls.back().rfind(failure.failingCall, 0), 0u) << recording.calls.back();

        // Cleared so that only the calls made by ReleaseRenderer are compared.
        recording.calls.clear();
        ReleaseRenderer();
        EXPECT_EQ(recording.calls, failure.expectedReleases);
    }
}

TEST_F(DeviceFailureTest, DeviceAndSwapChainAreAskedForExactlyOnce)
{
    StartRecording();
    InitRenderer(window, GetModuleHandleA(nullptr));

    EXPECT_EQ(initResult, S_OK);
    const std::vector<std::string> expectedStart = {
        "D3D11CreateDeviceAndSwapChain(null, 1, null, 1, null, 0, 7)",
        "GetBuffer(0, ID3D11Texture2D) -> BackBuffer",
        "CreateRenderTargetView(BackBuffer, null) -> RenderTargetView1",
    };
    ASSERT_GE(recording.calls.size(), expectedStart.size());
    EXPECT_EQ(std::vector<std::string>(recording.calls.begin(), recording.calls.begin() + 3), expectedStart);
    EXPECT_EQ(CallsStartingWith("D3D11CreateDeviceAndSwapChain").size(), 1u);

    const DXGI_SWAP_CHAIN_DESC& chain = recording.swapChainDescription;
    EXPECT_EQ(chain.BufferDesc.Width, 320u);
    EXPECT_EQ(chain.BufferDesc.Height, 200u);
    EXPECT_EQ(chain.BufferDesc.RefreshRate.Numerator, 60u);
    EXPECT_EQ(chain.BufferDesc.RefreshRate.Denominator, 1u);
    EXPECT_EQ(chain.BufferDesc.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
    EXPECT_EQ(chain.BufferDesc.ScanlineOrdering, DXGI_MODE_SCANLINE_ORDER_UNSPECIFIED);
    EXPECT_EQ(chain.BufferDesc.Scaling, DXGI_MODE_SCALING_UNSPECIFIED);
    EXPECT_EQ(chain.SampleDesc.Count, 1u);
    EXPECT_EQ(chain.SampleDesc.Quality, 0u);
    EXPECT_EQ(chain.BufferUsage, DXGI_USAGE_RENDER_TARGET_OUTPUT);
    EXPECT_EQ(chain.BufferCount, 1u);
    EXPECT_EQ(chain.OutputWindow, window);
    EXPECT_EQ(chain.Windowed, TRUE);
    EXPECT_EQ(chain.SwapEffect, DXGI_SWAP_EFFECT_DISCARD);
    EXPECT_EQ(chain.Flags, 0u);

    ReleaseRenderer();
}

}  // namespace
