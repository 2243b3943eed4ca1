#include "BoxWatcher.h"
#include "Camera.h"
#include "FakeTickCounter.h"
#include "FrameClock.h"
#include "LevelMap.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

// Drives the real window procedure with messages. The window's own messages go
// to DefWindowProcA, so only the messages a test sends reach WndProc; the
// renderer talks to the recording Direct3D.
class WindowProcedureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRendererState();
        StartRecording();
        std::memset(keyDown, 0, sizeof keyDown);
        window = CreateTestWindow(DefWindowProcA, 320, 200);
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override
    {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        DropQuitMessages();
    }
    static void DropQuitMessages()
    {
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
    bool WindowNeedsPainting() const { return GetUpdateRect(window, nullptr, FALSE) != FALSE; }

    HWND window = nullptr;
};

struct KeyCase {
    UINT message;
    WPARAM key;
    uint8_t expectedEntry;
};

TEST_F(WindowProcedureTest, KeyMessagesSetAndClearTheTableByVirtualKeyCode)
{
    const std::vector<KeyCase> cases = {
        {WM_KEYDOWN, 'W', 1},      {WM_KEYDOWN, 'W', 1},  // a held key repeats its key-down
        {WM_KEYUP, 'W', 0},        {WM_KEYDOWN, 'A', 1},     {WM_KEYDOWN, VK_LEFT, 1},
        {WM_KEYUP, 'A', 0},        {WM_KEYDOWN, VK_SHIFT, 1}, {WM_KEYUP, VK_SHIFT, 0},
        {WM_KEYDOWN, 0xFE, 1},     {WM_KEYUP, 0xFE, 0},       {WM_KEYDOWN, 0xFF, 1},
    };
    for (const KeyCase& keyCase : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << keyCase.message << " " << keyCase.key);
        EXPECT_EQ(WndProc(window, keyCase.message, keyCase.key, 0), 0);
        EXPECT_EQ(keyDown[keyCase.key], keyCase.expectedEntry);
    }
}

// The bytes just past the key table, read through the platform: the array
// itself ends at entry 255. A key-down written one entry too far sets the
// first of them to 1 (a stray key-up shows only where that byte is not 0).
std::array<uint8_t, 8> BytesPastTheKeyTable()
{
    std::array<uint8_t, 8> bytes = {};
    SIZE_T read = 0;
    ReadProcessMemory(GetCurrentProcess(), keyDown + sizeof keyDown, bytes.data(), bytes.size(), &read);
    EXPECT_EQ(read, bytes.size());
    return bytes;
}

TEST_F(WindowProcedureTest, KeyCodesBeyondTheTableAreIgnored)
{
    const uint8_t before[256] = {};
    const float yawBefore = cameraYaw;
    const Float3 positionBefore = cameraPosition;
    const std::array<uint8_t, 8> pastTheTable = BytesPastTheKeyTable();
    // 256 is the first code past the table; the others reach far beyond it.
    for (WPARAM key : {WPARAM{256}, WPARAM{0x1000}, WPARAM{0x7FFFFFFF}, ~WPARAM{0}}) {
        for (UINT message : {WM_KEYDOWN, WM_KEYUP}) {
            SCOPED_TRACE(testing::Message() << std::hex << message << " " << key);
            EXPECT_EQ(WndProc(window, message, key, 0), 0);
            EXPECT_EQ(BytesPastTheKeyTable(), pastTheTable);
        }
    }
    EXPECT_EQ(std::memcmp(keyDown, before, sizeof keyDown), 0);
    EXPECT_EQ(cameraYaw, yawBefore);
    EXPECT_EQ(cameraPosition.x, positionBefore.x);
}

TEST_F(WindowProcedureTest, SystemKeysGoToTheDefaultHandling)
{
    WndProc(window, WM_SYSKEYDOWN, 'W', 1 << 29);
    WndProc(window, WM_SYSKEYDOWN, VK_F10, 0);
    EXPECT_EQ(keyDown['W'], 0);
    EXPECT_EQ(keyDown[VK_F10], 0);
    keyDown['A'] = 1;
    WndProc(window, WM_SYSKEYUP, 'A', 1 << 29);
    EXPECT_EQ(keyDown['A'], 1);
}

TEST_F(WindowProcedureTest, LosingTheFocusForgetsEveryHeldKey)
{
    WndProc(window, WM_KEYDOWN, 'W', 0);
    WndProc(window, WM_KEYDOWN, 'D', 0);

    EXPECT_EQ(WndProc(window, WM_KILLFOCUS, 0, 0), DefWindowProcA(window, WM_KILLFOCUS, 0, 0));

    const uint8_t cleared[256] = {};
    EXPECT_EQ(std::memcmp(keyDown, cleared, sizeof keyDown), 0);
}

TEST_F(WindowProcedureTest, EscapeDestroysTheWindowAtOnceWithoutEnteringTheTable)
{
    EXPECT_EQ(WndProc(window, WM_KEYDOWN, VK_ESCAPE, 0), 0);

    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(keyDown[VK_ESCAPE], 0);
}

TEST_F(WindowProcedureTest, DestroyReleasesTheRendererAndPostsQuitWithCodeZero)
{
    InitRenderer(window, GetModuleHandleA(nullptr));
    recording.calls.clear();

    EXPECT_EQ(WndProc(window, WM_DESTROY, 0, 0), 0);

    EXPECT_FALSE(CallsStartingWith("Release").empty());
    EXPECT_EQ(recording.calls.back(), "Release Device");
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
}

TEST_F(WindowProcedureTest, EveryPaintTicksTheClockMovesTheCameraAndValidatesTheWindow)
{
    ShowWindow(window, SW_SHOWNA);
    for (HRESULT result : {E_FAIL, S_OK}) {
        SCOPED_TRACE(result == S_OK ? "renderer ready" : "renderer failed");
        ResetRendererState();
        if (result == S_OK) {
            InitRenderer(window, GetModuleHandleA(nullptr));
        }
        initResult = result;
        cameraPosition = Float3{2.0f, 0.0f, -10.0f};
        keyDown['W'] = 1;
        // A stale frame time of 5 ms: a camera moved before the clock ticks
        // walks 0.01 instead of 0.032.
        frameTime = 5;
        lastTick = 1000;
        FeedTickReadings({1000, 1016, 1017});
        recording.calls.clear();
        InvalidateRect(window, nullptr, FALSE);
        ASSERT_TRUE(WindowNeedsPainting());

        EXPECT_EQ(WndProc(window, WM_PAINT, 0, 0), 0);

        EXPECT_EQ(frameTime, 16);
        EXPECT_EQ(lastTick, 1017u);
        EXPECT_EQ(cameraPosition.x, 2.032f);
        EXPECT_FALSE(WindowNeedsPainting());
        EXPECT_EQ(CallsStartingWith("Present").size(), result == S_OK ? 1u : 0u);
        if (result != S_OK) {
            EXPECT_TRUE(recording.calls.empty());
        }
    }
}

TEST(WindowCreation, CreationStartsTheClockClearsKeysFindsTheStartAndInitialisesTheRenderer)
{
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "device refused" : "device created");
        ResetRendererState();
        RecordingScript script;
        script.createDeviceResult = refused ? E_FAIL : S_OK;
        StartRecording(script);
        FeedTickReadings({777});
        keyDown['W'] = 1;
        int32_t savedLevel[MAP_ROWS * MAP_COLS];
        std::memcpy(savedLevel, levelMap, sizeof levelMap);
        cameraPosition = Float3{0.0f, 0.0f, 0.0f};

        HWND window;
        {
            BoxWatcher watcher;
            window = CreateTestWindow(WndProc, 320, 200);
            if (refused) {
                ExpectOneFailureBox(watcher, "Nie udalo sie wywolac funkcji D3D11CreateDeviceAndSwapChain!");
            } else {
                EXPECT_TRUE(watcher.Requests().empty());
                EXPECT_TRUE(watcher.Boxes().empty());
            }
        }

        // WM_CREATE returned 0: the window exists even when the renderer failed.
        ASSERT_NE(window, nullptr);
        // The clock starts before the renderer, so the first frame's time
        // includes the start-up.
        EXPECT_EQ(lastTick, 777u);
        EXPECT_EQ(recording.tickReadingsBeforeDevice, 1u);
        EXPECT_EQ(keyDown['W'], 0);
        EXPECT_EQ(cameraPosition.x, 2.0f);
        EXPECT_EQ(cameraPosition.z, -10.0f);
        ASSERT_FALSE(recording.calls.empty());
        EXPECT_EQ(recording.calls.front().rfind("D3D11CreateDeviceAndSwapChain", 0), 0u);
        EXPECT_EQ(initResult, refused ? E_FAIL : S_OK);

        std::memcpy(levelMap, savedLevel, sizeof levelMap);
        recording.calls.clear();
        DestroyWindow(window);
        MSG message;
        while (PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }
}

}  // namespace
