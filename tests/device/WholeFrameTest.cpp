#include "Camera.h"
#include "FrameJudge.h"
#include "LevelMap.h"
#include "ProgramModule.h"
#include "ReferenceFrame.h"
#include "RendererState.h"
#include "TestWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

#ifndef REFERENCE_BITMAPS
#error "REFERENCE_BITMAPS names the folder of the bitmaps that the reference reads"
#endif

namespace {

// The back buffer as the frame left it, read when the renderer presents it.
//
// The swap chain discards its buffer at Present (DXGI_SWAP_EFFECT_DISCARD):
// what the buffer holds after it is undefined. So the renderer's swapChain is
// replaced, for one RenderFrame, by this stand-in, which forwards every call
// to the real swap chain and, in Present, first copies the back buffer into a
// staging texture and reads it: the draws before it are all in the buffer,
// and Direct3D orders the copy after them.
class BackBufferReader final : public IDXGISwapChain {
public:
    explicit BackBufferReader(IDXGISwapChain* real) : real_(real) {}

    reference::Image picture;
    HRESULT readResult = E_FAIL;

    HRESULT STDMETHODCALLTYPE Present(UINT syncInterval, UINT flags) override
    {
        readResult = Read();
        return real_->Present(syncInterval, flags);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override
    {
        return real_->QueryInterface(riid, object);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return real_->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return real_->Release(); }
    HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, UINT size, const void* data) override
    {
        return real_->SetPrivateData(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE SetPrivateDataInterface(REFGUID guid, const IUnknown* object) override
    {
        return real_->SetPrivateDataInterface(guid, object);
    }
    HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, UINT* size, void* data) override
    {
        return real_->GetPrivateData(guid, size, data);
    }
    HRESULT STDMETHODCALLTYPE GetParent(REFIID riid, void** parent) override { return real_->GetParent(riid, parent); }
    HRESULT STDMETHODCALLTYPE GetDevice(REFIID riid, void** device) override { return real_->GetDevice(riid, device); }
    HRESULT STDMETHODCALLTYPE GetBuffer(UINT index, REFIID riid, void** surface) override
    {
        return real_->GetBuffer(index, riid, surface);
    }
    HRESULT STDMETHODCALLTYPE SetFullscreenState(WINBOOL fullscreen, IDXGIOutput* target) override
    {
        return real_->SetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetFullscreenState(WINBOOL* fullscreen, IDXGIOutput** target) override
    {
        return real_->GetFullscreenState(fullscreen, target);
    }
    HRESULT STDMETHODCALLTYPE GetDesc(DXGI_SWAP_CHAIN_DESC* description) override
    {
        return real_->GetDesc(description);
    }
    HRESULT STDMETHODCALLTYPE ResizeBuffers(UINT count, UINT width, UINT height, DXGI_FORMAT format,
                                            UINT flags) override
    {
        return real_->ResizeBuffers(count, width, height, format, flags);
    }
    HRESULT STDMETHODCALLTYPE ResizeTarget(const DXGI_MODE_DESC* mode) override { return real_->ResizeTarget(mode); }
    HRESULT STDMETHODCALLTYPE GetContainingOutput(IDXGIOutput** output) override
    {
        return real_->GetContainingOutput(output);
    }
    HRESULT STDMETHODCALLTYPE GetFrameStatistics(DXGI_FRAME_STATISTICS* statistics) override
    {
        return real_->GetFrameStatistics(statistics);
    }
    HRESULT STDMETHODCALLTYPE GetLastPresentCount(UINT* count) override { return real_->GetLastPresentCount(count); }

private:
    // The renderer's own back buffer, copied as it is to the processor.
    HRESULT Read()
    {
        D3D11_TEXTURE2D_DESC description = {};
        backBuffer->GetDesc(&description);
        if (description.Format != DXGI_FORMAT_R8G8B8A8_UNORM || description.SampleDesc.Count != 1) {
            return E_UNEXPECTED;
        }
        description.Usage = D3D11_USAGE_STAGING;
        description.BindFlags = 0;
        description.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        description.MiscFlags = 0;
        ID3D11Texture2D* staging = nullptr;
        HRESULT result = device->CreateTexture2D(&description, nullptr, &staging);
        if (result != S_OK) {
            return result;
        }
        deviceContext->CopyResource(staging, backBuffer);
        D3D11_MAPPED_SUBRESOURCE mapped = {};
        result = deviceContext->Map(staging, 0, D3D11_MAP_READ, 0, &mapped);
        if (result == S_OK) {
            picture.width = static_cast<int>(description.Width);
            picture.height = static_cast<int>(description.Height);
            picture.rgb.resize(static_cast<size_t>(picture.width) * picture.height * 3);
            for (int row = 0; row < picture.height; ++row) {
                const auto* texel = static_cast<const uint8_t*>(mapped.pData) + static_cast<size_t>(row) * mapped.RowPitch;
                uint8_t* pixel = &picture.rgb[static_cast<size_t>(row) * picture.width * 3];
                for (int column = 0; column < picture.width; ++column, texel += 4, pixel += 3) {
                    std::memcpy(pixel, texel, 3);
                }
            }
            deviceContext->Unmap(staging, 0);
        }
        staging->Release();
        return result;
    }

    IDXGISwapChain* real_;
};

// Which Direct3D 11 drew, from the modules loaded by then: Wine's own
// (wined3d.dll) on OpenGL or, where WINE_D3D_CONFIG asks for it, on Vulkan
// (winevulkan.dll loaded as well), or DXVK (Vulkan, no wined3d.dll; that it
// was DXVK's, tools/drawn_by_dxvk.sh proves from DXVK's log).
std::string CheckBackEnd()
{
    const bool vulkan = GetModuleHandleA("winevulkan.dll") != nullptr;
    if (GetModuleHandleA("wined3d.dll") == nullptr) {
        EXPECT_TRUE(vulkan) << "neither Wine's Direct3D nor a Vulkan one drew";
        return "a Direct3D 11 on Vulkan other than Wine's (DXVK)";
    }
    const char* config = std::getenv("WINE_D3D_CONFIG");
    const bool vulkanAsked = config != nullptr && std::strstr(config, "renderer=vulkan") != nullptr;
    EXPECT_EQ(vulkan, vulkanAsked) << "WINE_D3D_CONFIG=" << (config != nullptr ? config : "");
    return vulkan ? "Wine's Direct3D 11 on Vulkan" : "Wine's Direct3D 11 on OpenGL";
}

// A camera state as the program holds it: floats, set directly.
struct State {
    const char* name;
    float yaw;
    float x;
    float z;
};

constexpr float START_YAW = static_cast<float>(-3.14159265358979323846 / 2.0);

// The start; the dead end of the corridor of row 1, its end wall 3.5 ahead;
// the corner of the open cell at row 1, column 1, seen from 2.8 away; outside
// the maze, looking at its south-west corner; and the eye inside a wall cube
// of the outer wall, twice (the cube's own faces turn their backs on the eye),
// and once more 0.066 from the cube's side, nearer than the near plane: there
// the far edge of the next cube's face passes a 1000th of a pixel left of
// the centres of column 220 at 320x180. A rasteriser snaps it to 1/256 pixel,
// onto the centres, where the top-left rule leaves them uncovered (black),
// while the reference, unsnapped, covers them: a tie, which the end-to-end tests'
// judgement must allow for in the mean as well as in the share off. Last, a
// view where the side of the cube at row 3, column 7, hidden behind the cube
// below it, meets that cube's front down a column of pixel centres: both are at
// one depth there, and a run on the device once showed the hidden side's light
// in 176 pixels (0.31 %).
const State STATES[] = {
    {"start", START_YAW, 2.0f, -10.0f},
    {"corridor_end", START_YAW, 1.5f, -2.0f},
    {"corner", static_cast<float>(3.14159265358979323846 / 4.0), 3.0f, -3.0f},
    {"outside", static_cast<float>(-3.14159265358979323846 / 4.0), -4.0f, -16.0f},
    {"inside_wall_a", 0.629f, -0.76f, -8.1f},
    {"inside_wall_b", 0.9f, -0.21f, -9.86f},
    {"inside_wall_tie", 0.511853f, 1.065623f, 0.574658f},
    {"hidden_side_tie", 0.575754f, 12.687015f, -9.392817f},
};

struct Size {
    int width;
    int height;
};

void PrintTo(const Size& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

class WholeFrameOnDevice : public ::testing::TestWithParam<Size> {
protected:
    static void SetUpTestSuite() { textures = reference::LoadTextures(REFERENCE_BITMAPS); }

    void SetUp() override
    {
        ASSERT_GT(textures.wall.size, 0) << "the reference could not read the bitmaps in " << REFERENCE_BITMAPS;
        std::memcpy(savedLevel, levelMap, sizeof levelMap);
        savedPosition = cameraPosition;
        savedYaw = cameraYaw;
        // The start cell is drawn as an open cell once found, as in the program.
        FindStartCell();
        ResetRendererState();
        window = CreateTestWindow(DefWindowProcA, GetParam().width, GetParam().height);
        ASSERT_NE(window, nullptr);
        program = OpenProgramResources();
        ASSERT_NE(program, nullptr);
        InitRenderer(window, program);
        ASSERT_EQ(initResult, S_OK);
    }
    void TearDown() override
    {
        ReleaseRenderer();
        ResetRendererState();
        if (window != nullptr) {
            DestroyWindow(window);
        }
        if (program != nullptr) {
            FreeLibrary(program);
        }
        std::memcpy(levelMap, savedLevel, sizeof levelMap);
        cameraPosition = savedPosition;
        cameraYaw = savedYaw;
    }

    // The program's frame of the state, drawn by RenderFrame on the real
    // device and read back before it is presented.
    reference::Image DrawProgramFrame(const State& state)
    {
        cameraYaw = state.yaw;
        cameraPosition = Float3{state.x, 0.0f, state.z};
        IDXGISwapChain* real = swapChain;
        BackBufferReader reader(real);
        swapChain = &reader;
        RenderFrame(window);
        swapChain = real;
        EXPECT_EQ(reader.readResult, S_OK) << "the back buffer could not be read";
        return reader.picture;
    }

    static reference::Textures textures;
    HWND window = nullptr;
    HMODULE program = nullptr;
    int32_t savedLevel[MAP_ROWS * MAP_COLS];
    Float3 savedPosition;
    float savedYaw;
};

reference::Textures WholeFrameOnDevice::textures;

// Every state of the table, drawn by the program's own renderer and shaders,
// matches the reference frame of the same state as a whole, by the end-to-end tests'
// judgement. DEVICE_FRAME_PICTURES names a folder that receives every program
// frame and reference frame; a frame that does not match is written to the
// working folder anyway.
TEST_P(WholeFrameOnDevice, EveryStateMatchesTheReference)
{
    const Size size = GetParam();
    const char* folder = std::getenv("DEVICE_FRAME_PICTURES");
    const std::string backEnd = CheckBackEnd();
    std::printf("drawn by %s\n", backEnd.c_str());
    for (const State& state : STATES) {
        SCOPED_TRACE(state.name);
        const reference::Image picture = DrawProgramFrame(state);
        ASSERT_EQ(picture.width, size.width);
        ASSERT_EQ(picture.height, size.height);
        const reference::CameraState camera = {state.yaw, state.x, state.z};
        const reference::Judgement judgement = reference::JudgeWholeFrame(picture, camera, textures);
        const std::string description = reference::Describe(picture, judgement);
        std::printf("%dx%d %-15s yaw=%.6f x=%.6f z=%.6f: mean %.5f levels, %.4f%% off; %s\n", size.width,
                    size.height, state.name, camera.yaw, camera.x, camera.z, judgement.difference.mean,
                    judgement.difference.offShare * 100, description.c_str());
        std::fflush(stdout);
        const std::string name = std::string(state.name) + "-" + std::to_string(size.width) + "x" +
                                 std::to_string(size.height);
        if (folder != nullptr || !judgement.matches) {
            const std::string prefix = folder != nullptr ? std::string(folder) + "/" : std::string();
            reference::WritePpm(prefix + name + "-program.ppm", picture);
            reference::WritePpm(prefix + name + "-reference.ppm", judgement.frame);
        }
        EXPECT_TRUE(judgement.matches) << description << " (pictures: " << name << "-*.ppm)";
    }
}

INSTANTIATE_TEST_SUITE_P(ClientSizes, WholeFrameOnDevice, ::testing::Values(Size{1280, 720}, Size{320, 180}),
                         [](const ::testing::TestParamInfo<Size>& info) {
                             return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
                         });

}  // namespace
