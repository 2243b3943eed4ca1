#include "AllocationCounter.h"
#include "Camera.h"
#include "FrameClock.h"
#include "GdiRecorder.h"
#include "LevelMap.h"
#include "ProgramModule.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

namespace {

// A small client area: the walk's frames then cost the rasteriser little,
// emulated as well, and what a frame allocates does not depend on its size.
constexpr int WINDOW_WIDTH = 16;
constexpr int WINDOW_HEIGHT = 9;

// The walk: legs of held keys, each for a number of frames of FRAME_MS, one
// after another and round again, through walls, out of the maze and back.
constexpr int32_t FRAME_MS = 16;
struct Leg {
    const char* keys;
    int frames;
};
const Leg LEGS[] = {
    {"W", 90},    // a cell and a half along the start's row
    {"A", 63},    // a quarter turn left
    {"WD", 120},  // a curve to the right
    {"S", 80},    // back
    {"DW", 60},
    {"AS", 60},
};

// Frames drawn before the first measurement: Wine's Direct3D frees the
// textures' upload copies over the first 3 frames, DXVK grows over its first
// 10 or so (measured, both trees).
constexpr int WARM_UP_FRAMES = 30;
// A frame of the walk takes 7 to 35 ms in the 32-bit tree through qemu-user
// and 1 to 5 ms natively (measured on a busy 2-core machine): five hundred
// keep the test short there, and a leak of 16 bytes a frame still shows.
constexpr int WALK_FRAMES = 500;
// Each end of the walk is the smallest of this many samples, one after each
// frame once the device has drawn it: DXVK's threads hold a block (56 bytes
// to 16 KB) for a moment now and then.
constexpr int SAMPLE_FRAMES = 4;

// How far the bytes in use in the process's heaps may grow over the walk, by
// the Direct3D that draws, from walks without a leak, the device waited for
// before each sample. Wine's Direct3D came back to the same byte after 500
// and 1000 frames in both trees and after 3000 (64-bit); sampled without
// waiting, it swung by one frame's uploads in flight, 56 blocks of 96 bytes
// (5,376 bytes; 3,584 in the 32-bit tree), which its tolerance covers. DXVK
// keeps chunks of 9 to 19 KB for good at moments of its own: up to two within
// 200 frames and three within 3000 (64-bit), one within 1000 (32-bit); its
// tolerance covers four of the largest. A leak of 16 bytes in every cell's
// upload grows the heaps by 896 bytes a frame, 448,000 over the walk: the
// tolerances let through 16 bytes a frame under Wine's Direct3D, 164 under DXVK.
// Blocks are judged too, lest a leak of blocks of no size pass: Wine's
// Direct3D came back to the same block, DXVK to up to 9 more; a block leaked
// in every frame is 500.
struct HeapTolerance {
    long long bytes;
    long long blocks;
};
constexpr HeapTolerance WINE_HEAP_TOLERANCE = {8192, 16};
constexpr HeapTolerance DXVK_HEAP_TOLERANCE = {80 * 1024, 64};
// The frames allocate nothing through operator new, and only this executable's
// code is counted there: no tolerance.
constexpr long long NEW_TOLERANCE_BYTES = 0;

// Bytes and blocks in use in every heap of the process: the C runtime's
// (malloc, and operator new through it), the system's and Direct3D's, each
// walked under its lock (Direct3D allocates from threads of its own too).
// Wine gives each block's size as asked for (a malloc(16) adds 16 bytes and
// one block), where it reports the process's private bytes as 0.
struct HeapUse {
    size_t bytes;
    size_t blocks;
    bool walked;  // every heap to its end
};

HeapUse MeasureProcessHeaps()
{
    // A fixed array: the measurement allocates nothing from the heaps it walks.
    static HANDLE heaps[64];
    HeapUse use = {0, 0, true};
    const DWORD count = GetProcessHeaps(64, heaps);
    if (count == 0 || count > 64) {
        use.walked = false;
        return use;
    }
    for (DWORD i = 0; i < count; ++i) {
        if (!HeapLock(heaps[i])) {
            use.walked = false;
            continue;
        }
        PROCESS_HEAP_ENTRY entry = {};
        while (HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
                use.bytes += entry.cbData;
                ++use.blocks;
            }
        }
        if (GetLastError() != ERROR_NO_MORE_ITEMS) {
            use.walked = false;
        }
        HeapUnlock(heaps[i]);
    }
    return use;
}

// Every renderer object and its reference count, as AddRef and Release
// report it.
constexpr int RENDERER_OBJECTS = 21;
struct References {
    const char* names[RENDERER_OBJECTS];
    ULONG counts[RENDERER_OBJECTS];
};

References CountReferences()
{
    const struct {
        const char* name;
        IUnknown* object;
    } objects[RENDERER_OBJECTS] = {
        {"device", device},
        {"deviceContext", deviceContext},
        {"swapChain", swapChain},
        {"backBuffer", backBuffer},
        {"renderTargetView", renderTargetView},
        {"depthBuffer", depthBuffer},
        {"depthStencilView", depthStencilView},
        {"vertexBuffer", vertexBuffer},
        {"inputLayout", inputLayout},
        {"constBufferConst", constBufferConst},
        {"constBufferVar", constBufferVar},
        {"vertexShader", vertexShader},
        {"pixelShader", pixelShader},
        {"rasterizerState", rasterizerState},
        {"samplerState", samplerState},
        {"ceiling texture", textures[0].texture},
        {"ceiling view", textures[0].view},
        {"floor texture", textures[1].texture},
        {"floor view", textures[1].view},
        {"wall texture", textures[2].texture},
        {"wall view", textures[2].view},
    };
    References references = {};
    for (int i = 0; i < RENDERER_OBJECTS; ++i) {
        references.names[i] = objects[i].name;
        if (objects[i].object != nullptr) {
            objects[i].object->AddRef();
            references.counts[i] = objects[i].object->Release();
        }
    }
    return references;
}

// What the process holds at one end of the walk.
struct Holdings {
    HeapUse heapSmallest;  // the level judged
    HeapUse heapLargest;   // printed: how far the samples swung
    bool heapsWalked;      // in every sample
    NewAllocations allocations;
    References references;
};

struct WalkVerdict {
    long long heapGrowth;
    long long heapBlockGrowth;
    long long newGrowth;
    long long newBlockGrowth;
    bool heapHolds;
    bool newHolds;
    std::string changedReferences;  // "name before -> after", empty when none changed
};

// The verdict on the walk from its two ends, the heaps against the tolerance
// of the Direct3D that drew.
WalkVerdict JudgeWalk(const Holdings& before, const Holdings& after, HeapTolerance heapTolerance)
{
    WalkVerdict verdict = {};
    verdict.heapGrowth =
        static_cast<long long>(after.heapSmallest.bytes) - static_cast<long long>(before.heapSmallest.bytes);
    verdict.heapBlockGrowth =
        static_cast<long long>(after.heapSmallest.blocks) - static_cast<long long>(before.heapSmallest.blocks);
    verdict.newGrowth =
        static_cast<long long>(after.allocations.bytes) - static_cast<long long>(before.allocations.bytes);
    verdict.newBlockGrowth =
        static_cast<long long>(after.allocations.blocks) - static_cast<long long>(before.allocations.blocks);
    verdict.heapHolds = before.heapsWalked && after.heapsWalked && verdict.heapGrowth <= heapTolerance.bytes &&
                        verdict.heapBlockGrowth <= heapTolerance.blocks;
    verdict.newHolds = verdict.newGrowth <= NEW_TOLERANCE_BYTES && verdict.newBlockGrowth <= 0;
    for (int i = 0; i < RENDERER_OBJECTS; ++i) {
        if (after.references.counts[i] != before.references.counts[i]) {
            verdict.changedReferences += std::string(verdict.changedReferences.empty() ? "" : ", ") +
                                         before.references.names[i] + " " +
                                         std::to_string(before.references.counts[i]) + " -> " +
                                         std::to_string(after.references.counts[i]);
        }
    }
    return verdict;
}

double Milliseconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return 1000.0 * static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

unsigned long long Figure(size_t value)
{
    return static_cast<unsigned long long>(value);
}

// The real device: set up with the program's bitmaps, draw, then destroy the
// window through the window procedure. Every Direct3D object keeps its device
// alive, so the device's last reference falls to zero only when every object
// of the renderer has been released.
class LeakTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(savedLevel, levelMap, sizeof levelMap);
        savedPosition = cameraPosition;
        savedYaw = cameraYaw;
        ResetRendererState();
        window = CreateTestWindow(DefWindowProcA, WINDOW_WIDTH, WINDOW_HEIGHT);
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
        if (drawn != nullptr) {
            drawn->Release();
        }
        std::memset(keyDown, 0, sizeof keyDown);
        std::memcpy(levelMap, savedLevel, sizeof levelMap);
        cameraPosition = savedPosition;
        cameraYaw = savedYaw;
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

    // Holds the given keys and releases the others of W, A, S and D, through
    // the window procedure's key messages into the key table.
    void HoldKeys(const char* keys)
    {
        for (const char key : {'W', 'A', 'S', 'D'}) {
            const bool held = std::strchr(keys, key) != nullptr;
            WndProc(window, held ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(key), 0);
        }
    }

    // Frames of the walk as a paint message draws them, the camera moved by
    // the held keys first, each frame taking FRAME_MS (the walk does not spin
    // on the tick counter, which would add 1 to 16 ms to every frame).
    void Walk(int frames)
    {
        for (int i = 0; i < frames; ++i) {
            if (legFramesLeft == 0) {
                leg = (leg + 1) % (sizeof LEGS / sizeof LEGS[0]);
                HoldKeys(LEGS[leg].keys);
                legFramesLeft = LEGS[leg].frames;
            }
            --legFramesLeft;
            frameTime = FRAME_MS;
            UpdateCamera();
            RenderFrame(window);
        }
    }

    // Returns once the device has drawn everything asked of it so far: then
    // no frame is in flight, holding blocks of its own.
    void WaitUntilDrawn()
    {
        deviceContext->End(drawn);
        while (deviceContext->GetData(drawn, nullptr, 0, 0) == S_FALSE) {
            Sleep(0);
        }
    }

    // One end of the walk: the heaps sampled after each of SAMPLE_FRAMES
    // frames, then what operator new holds and every object's references.
    Holdings MeasureOverFrames()
    {
        Holdings holdings = {};
        holdings.heapsWalked = true;
        for (int i = 0; i < SAMPLE_FRAMES; ++i) {
            Walk(1);
            WaitUntilDrawn();
            const HeapUse use = MeasureProcessHeaps();
            holdings.heapsWalked = holdings.heapsWalked && use.walked;
            if (i == 0 || use.bytes < holdings.heapSmallest.bytes) {
                holdings.heapSmallest = use;
            }
            if (i == 0 || use.bytes > holdings.heapLargest.bytes) {
                holdings.heapLargest = use;
            }
        }
        holdings.allocations = LiveNewAllocations();
        holdings.references = CountReferences();
        return holdings;
    }

    HWND window = nullptr;
    HMODULE program = nullptr;
    ID3D11Query* drawn = nullptr;
    size_t leg = 0;
    int legFramesLeft = 0;
    int32_t savedLevel[MAP_ROWS * MAP_COLS];
    Float3 savedPosition;
    float savedYaw;
};

// A walk of hundreds of frames, turning and walking, after a warm-up: the
// process's heaps, what this executable holds through operator new, every
// renderer object's references and the GDI objects are where they were
// before it. Then destruction releases everything, as after any run.
TEST_F(LeakTest, ALongWalkGrowsNothingThenDestroyReleasesEveryRendererObjectAndGdiObject)
{
    for (const TextureSlot& slot : textures) {
        ASSERT_NE(slot.view, nullptr);
    }
    const bool winesDirect3D = GetModuleHandleA("wined3d.dll") != nullptr;
    const HeapTolerance heapTolerance = winesDirect3D ? WINE_HEAP_TOLERANCE : DXVK_HEAP_TOLERANCE;
    const D3D11_QUERY_DESC event = {D3D11_QUERY_EVENT, 0};
    ASSERT_EQ(device->CreateQuery(&event, &drawn), S_OK);
    // The start cell is drawn as an open cell once found, as in the program.
    FindStartCell();
    const Float3 start = cameraPosition;
    const float startYaw = cameraYaw;
    // GDI objects as the recorder saw the program create and free them: Wine
    // answers GetGuiResources with 0 whatever the process holds.
    const std::set<HBITMAP> bitmapsBefore = gdiRecording.liveBitmaps;
    const std::set<HDC> memoryDcsBefore = gdiRecording.liveMemoryDcs;
    const std::set<HDC> windowDcsBefore = gdiRecording.heldWindowDcs;

    const HeapUse afterSetUp = MeasureProcessHeaps();
    HoldKeys(LEGS[0].keys);
    legFramesLeft = LEGS[0].frames;
    Walk(WARM_UP_FRAMES);
    WaitUntilDrawn();
    const Holdings before = MeasureOverFrames();
    LARGE_INTEGER walkStart;
    LARGE_INTEGER walkEnd;
    QueryPerformanceCounter(&walkStart);
    Walk(WALK_FRAMES);
    QueryPerformanceCounter(&walkEnd);
    const Holdings after = MeasureOverFrames();
    HoldKeys("");
    const WalkVerdict verdict = JudgeWalk(before, after, heapTolerance);

    std::printf("walk on %s: %d frames of %d ms at %dx%d, %.2f ms each, after %d to warm up, %d sampled at "
                "each end; camera from x %.2f z %.2f yaw %.3f to x %.2f z %.2f yaw %.3f\n",
                winesDirect3D ? "Wine's Direct3D" : "DXVK", WALK_FRAMES, FRAME_MS, WINDOW_WIDTH, WINDOW_HEIGHT,
                Milliseconds(walkStart, walkEnd) / WALK_FRAMES, WARM_UP_FRAMES, SAMPLE_FRAMES, start.x, start.z,
                startYaw, cameraPosition.x, cameraPosition.z, cameraYaw);
    std::printf("process heaps: %llu bytes in %llu blocks after set-up; before the walk %llu in %llu (samples up "
                "to %llu), after it %llu in %llu (samples up to %llu): growth %lld bytes, %.2f a frame, in %lld "
                "blocks (tolerance %lld bytes in %lld blocks)\n",
                Figure(afterSetUp.bytes), Figure(afterSetUp.blocks), Figure(before.heapSmallest.bytes),
                Figure(before.heapSmallest.blocks), Figure(before.heapLargest.bytes), Figure(after.heapSmallest.bytes),
                Figure(after.heapSmallest.blocks), Figure(after.heapLargest.bytes), verdict.heapGrowth,
                static_cast<double>(verdict.heapGrowth) / WALK_FRAMES, verdict.heapBlockGrowth, heapTolerance.bytes,
                heapTolerance.blocks);
    std::printf("operator new: before the walk %llu bytes in %llu blocks, after it %llu in %llu: growth %lld "
                "bytes, %.2f a frame (tolerance %lld)\n",
                Figure(before.allocations.bytes), Figure(before.allocations.blocks), Figure(after.allocations.bytes),
                Figure(after.allocations.blocks), verdict.newGrowth,
                static_cast<double>(verdict.newGrowth) / WALK_FRAMES, NEW_TOLERANCE_BYTES);
    std::printf("references before the walk:");
    for (int i = 0; i < RENDERER_OBJECTS; ++i) {
        std::printf(" %s %lu", before.references.names[i], static_cast<unsigned long>(before.references.counts[i]));
    }
    std::printf("; after it: %s\n", verdict.changedReferences.empty() ? "the same" : verdict.changedReferences.c_str());
    std::printf("GDI objects of the program's own calls, before and after the walk: %u and %u bitmaps, %u and %u "
                "memory DCs, %u and %u window DCs held\n",
                static_cast<unsigned>(bitmapsBefore.size()), static_cast<unsigned>(gdiRecording.liveBitmaps.size()),
                static_cast<unsigned>(memoryDcsBefore.size()), static_cast<unsigned>(gdiRecording.liveMemoryDcs.size()),
                static_cast<unsigned>(windowDcsBefore.size()),
                static_cast<unsigned>(gdiRecording.heldWindowDcs.size()));
    std::fflush(stdout);

    EXPECT_TRUE(before.heapsWalked && after.heapsWalked) << "a heap of the process was not walked to its end";
    EXPECT_TRUE(verdict.heapHolds) << "the process's heaps grew by " << verdict.heapGrowth << " bytes in "
                                   << verdict.heapBlockGrowth << " blocks over " << WALK_FRAMES
                                   << " frames, against a tolerance of " << heapTolerance.bytes << " bytes in "
                                   << heapTolerance.blocks << " blocks";
    EXPECT_TRUE(verdict.newHolds) << "operator new holds " << verdict.newGrowth << " bytes in "
                                  << verdict.newBlockGrowth << " blocks more after " << WALK_FRAMES << " frames";
    EXPECT_EQ(verdict.changedReferences, "") << "renderer objects whose references changed over the walk";
    EXPECT_EQ(gdiRecording.liveBitmaps, bitmapsBefore);
    EXPECT_EQ(gdiRecording.liveMemoryDcs, memoryDcsBefore);
    EXPECT_EQ(gdiRecording.heldWindowDcs, windowDcsBefore);
    EXPECT_TRUE(cameraPosition.x != start.x && cameraPosition.z != start.z && cameraYaw != startYaw)
        << "the walk did not move the camera";

    drawn->Release();
    drawn = nullptr;
    EXPECT_EQ(DestroyAndReleaseDevice(), 0u);

    EXPECT_TRUE(gdiRecording.liveBitmaps.empty());
    EXPECT_TRUE(gdiRecording.liveMemoryDcs.empty());
    EXPECT_TRUE(gdiRecording.heldWindowDcs.empty());
}

// The walk's verdict from its two ends: heaps and operator new, in bytes and
// blocks, and the references.
struct WalkCase {
    const char* name;
    long long heapBytes, heapBlocks;  // growth
    long long newBytes, newBlocks;
    bool walked;
    unsigned long referencesAfter;  // of the first object, 1 before
    bool heapHolds, newHolds;
    const char* changed;
};

class JudgeWalkTable : public ::testing::TestWithParam<WalkCase> {};

TEST_P(JudgeWalkTable, GrowthAgainstTheTolerance)
{
    const WalkCase& row = GetParam();
    Holdings before = {{900000, 3000, true}, {900000, 3000, true}, true, {5000, 40}, {}};
    before.references.names[0] = "device";
    before.references.counts[0] = 1;
    Holdings after = before;
    after.heapSmallest.bytes += row.heapBytes;
    after.heapSmallest.blocks += row.heapBlocks;
    after.allocations.bytes += row.newBytes;
    after.allocations.blocks += row.newBlocks;
    after.heapsWalked = row.walked;
    after.references.counts[0] = row.referencesAfter;
    const WalkVerdict verdict = JudgeWalk(before, after, {8192, 16});
    EXPECT_EQ(verdict.heapHolds, row.heapHolds);
    EXPECT_EQ(verdict.newHolds, row.newHolds);
    EXPECT_EQ(verdict.changedReferences, row.changed);
}

INSTANTIATE_TEST_SUITE_P(
    Walks, JudgeWalkTable,
    ::testing::Values(WalkCase{"nothing_grew", 0, 0, 0, 0, true, 1, true, true, ""},
                      WalkCase{"heaps_at_their_tolerance", 8192, 16, 0, 0, true, 1, true, true, ""},
                      WalkCase{"heaps_shrank", -4096, -3, 0, 0, true, 1, true, true, ""},
                      WalkCase{"a_byte_over", 8193, 0, 0, 0, true, 1, false, true, ""},
                      WalkCase{"blocks_of_no_size", 0, 500, 0, 0, true, 1, false, true, ""},
                      WalkCase{"a_heap_not_walked_to_its_end", 0, 0, 0, 0, false, 1, false, true, ""},
                      WalkCase{"one_byte_through_new", 0, 0, 1, 0, true, 1, true, false, ""},
                      WalkCase{"a_block_of_no_size_through_new", 0, 0, 0, 1, true, 1, true, false, ""},
                      WalkCase{"a_reference_kept", 0, 0, 0, 0, true, 2, true, true, "device 1 -> 2"}),
    [](const ::testing::TestParamInfo<WalkCase>& info) { return std::string(info.param.name); });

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
