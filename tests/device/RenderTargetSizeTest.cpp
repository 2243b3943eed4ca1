/*
 * Opens a test window at each of two sizes, runs InitRenderer on it and checks the swap chain
 * buffer, back buffer, depth buffer, depth-stencil view and viewport that it leaves behind against
 * that width and height, then tears the renderer and window down again. The device's feature level
 * is also pinned to 11_0.
 */
#include "RendererState.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

namespace {

// On the real device: the client area sizes the swap chain's buffer, the depth
// buffer and the viewport.
TEST(RenderTargetSize, FollowsTheClientArea)
{
    struct Size {
        int width;
        int height;
    };
    // The odd 333×217 size shows that the buffers and viewport take the window's size itself
    // rather than a fixed or rounded one.
    for (const Size size : {Size{640, 480}, Size{333, 217}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        // Each pass starts InitRenderer from reset state, so the second size's checks cannot pick
        // up objects left by the first.
        ResetRendererState();
        HWND window = CreateTestWindow(DefWindowProcA, size.width, size.height);
        ASSERT_NE(window, nullptr);

        InitRenderer(window, GetModuleHandleA(nullptr));
        ASSERT_EQ(initResult, S_OK);

        DXGI_SWAP_CHAIN_DESC chain = {};
        swapChain->GetDesc(&chain);
        EXPECT_EQ(chain.BufferDesc.Width, static_cast<UINT>(size.width));
        EXPECT_EQ(chain.BufferDesc.Height, static_cast<UINT>(size.height));
        D3D11_TEXTURE2D_DESC back = {};
        backBuffer->GetDesc(&back);
        EXPECT_EQ(back.Width, static_cast<UINT>(size.width));
        EXPECT_EQ(back.Height, static_cast<UINT>(size.height));
        EXPECT_EQ(back.Format, DXGI_FORMAT_R8G8B8A8_UNORM);
        ASSERT_NE(depthBuffer, nullptr);
        D3D11_TEXTURE2D_DESC depth = {};
        depthBuffer->GetDesc(&depth);
        EXPECT_EQ(depth.Width, static_cast<UINT>(size.width));
        EXPECT_EQ(depth.Height, static_cast<UINT>(size.height));
        EXPECT_EQ(depth.Format, DXGI_FORMAT_D32_FLOAT);
        EXPECT_EQ(depth.BindFlags, static_cast<UINT>(D3D11_BIND_DEPTH_STENCIL));
        EXPECT_NE(depthStencilView, nullptr);
        EXPECT_EQ(viewport.TopLeftX, 0.0f);
        EXPECT_EQ(viewport.TopLeftY, 0.0f);
        EXPECT_EQ(viewport.Width, static_cast<float>(size.width));
        EXPECT_EQ(viewport.Height, static_cast<float>(size.height));
        EXPECT_EQ(viewport.MinDepth, 0.0f);
        EXPECT_EQ(viewport.MaxDepth, 1.0f);
        EXPECT_EQ(device->GetFeatureLevel(), D3D_FEATURE_LEVEL_11_0);

        // The renderer is released while its window still exists, and only then is the window
        // destroyed.
        ReleaseRenderer();
        DestroyWindow(window);
    }
}

}  // namespace
