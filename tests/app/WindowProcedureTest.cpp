#include "Bits.h"
#include "BoxWatcher.h"
#include "Camera.h"
#include "FakeTickCounter.h"
#include "FrameClock.h"
#include "LevelMap.h"
#include "RecordingDirect3D.h"
#include "RendererState.h"
#include "TestWindow.h"
#include "Transform.h"
#include "WindowProcedure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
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

// One message of a sequence, with the lParam the platform gives a key message:
// bits 0-15 the repeat count, 16-23 the scan code, 30 the key's previous state
// (1: it was down, an auto-repeat), 31 the transition (1: released).
struct Step {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

LPARAM KeyData(WPARAM key, UINT repeatCount, bool wasDown, bool released)
{
    const UINT scanCode = MapVirtualKeyA(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    return static_cast<LPARAM>(repeatCount | scanCode << 16 | (wasDown ? 1u : 0u) << 30 | (released ? 1u : 0u) << 31);
}
Step Down(WPARAM key)
{
    return {WM_KEYDOWN, key, KeyData(key, 1, false, false)};
}
Step Repeat(WPARAM key, UINT repeatCount)
{
    return {WM_KEYDOWN, key, KeyData(key, repeatCount, true, false)};
}
Step Up(WPARAM key)
{
    return {WM_KEYUP, key, KeyData(key, 1, true, true)};
}
Step FocusLost()
{
    return {WM_KILLFOCUS, 0, 0};
}
Step FocusRegained()
{
    return {WM_SETFOCUS, 0, 0};
}

struct CameraState {
    float yaw;
    Float3 position;
};

CameraState CurrentCamera()
{
    return {cameraYaw, cameraPosition};
}

// The camera after one frame of t ms with these keys held, by the walk's own
// rules: A, then D, turn by turnSpeed a millisecond; then W and S walk along
// the new heading (-sin, 0, cos) at walkSpeed a millisecond. Products and sums
// are formed in double and rounded once when stored; the heading's sine and
// cosine are rounded to float first.
CameraState AfterOneFrame(CameraState camera, const std::vector<WPARAM>& held, int32_t t)
{
    const auto isHeld = [&held](WPARAM key) { return std::find(held.begin(), held.end(), key) != held.end(); };
    for (const auto& [key, way] : {std::pair<WPARAM, double>{'A', 1.0}, {'D', -1.0}}) {
        if (isHeld(key)) {
            camera.yaw = static_cast<float>(camera.yaw + way * (static_cast<double>(turnSpeed) * t));
        }
    }
    const double sine = static_cast<float>(std::sin(static_cast<double>(camera.yaw)));
    const double cosine = static_cast<float>(std::cos(static_cast<double>(camera.yaw)));
    const double time = static_cast<float>(t);
    for (const auto& [key, way] : {std::pair<WPARAM, double>{'W', 1.0}, {'S', -1.0}}) {
        if (isHeld(key)) {
            camera.position.x = static_cast<float>(camera.position.x - way * ((sine * walkSpeed) * time));
            camera.position.z = static_cast<float>(camera.position.z + way * ((cosine * walkSpeed) * time));
        }
    }
    return camera;
}

void ExpectSameCamera(const CameraState& actual, const CameraState& expected)
{
    const auto against = [](const char* name, float value, float wanted) {
        return testing::Message() << std::setprecision(9) << name << " " << value << " against " << wanted;
    };
    EXPECT_EQ(Bits(actual.yaw), Bits(expected.yaw)) << against("yaw", actual.yaw, expected.yaw);
    EXPECT_EQ(Bits(actual.position.x), Bits(expected.position.x)) << against("x", actual.position.x, expected.position.x);
    EXPECT_EQ(Bits(actual.position.y), Bits(expected.position.y)) << against("y", actual.position.y, expected.position.y);
    EXPECT_EQ(Bits(actual.position.z), Bits(expected.position.z)) << against("z", actual.position.z, expected.position.z);
}

// The entries of the key table that are not 0, by key code: the whole held set.
std::map<WPARAM, int> TableEntriesSet()
{
    std::map<WPARAM, int> entries;
    for (WPARAM key = 0; key < sizeof keyDown; ++key) {
        if (keyDown[key] != 0) {
            entries[key] = keyDown[key];
        }
    }
    return entries;
}

// The table entries of these keys held: each 1.
std::map<WPARAM, int> Held(const std::vector<WPARAM>& keys)
{
    std::map<WPARAM, int> entries;
    for (WPARAM key : keys) {
        entries[key] = 1;
    }
    return entries;
}

struct SequenceCase {
    std::string name;
    std::vector<Step> steps;
    std::vector<WPARAM> held;
    bool windowRemains;
};

// Keys that neither walk nor turn, by kind. Their codes meet the
// letters' characters: F1 to F12 (0x70-0x7B) are 'p' to '{', the numeric pad
// with NumLock on (0x60-0x6F) is '`' to 'o', so F4 is 's', F8 'w', VK_NUMPAD1
// 'a' and VK_NUMPAD4 'd'. A key taken for a letter would press or release W,
// A, S or D.
struct KeyGroup {
    const char* name;
    std::vector<WPARAM> keys;
};

std::vector<WPARAM> KeyRange(WPARAM first, WPARAM last)
{
    std::vector<WPARAM> keys;
    for (WPARAM key = first; key <= last; ++key) {
        keys.push_back(key);
    }
    return keys;
}

const std::vector<KeyGroup> KEYS_THAT_NEITHER_WALK_NOR_TURN = {
    {"the arrow keys", {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN}},
    {"Shift and Control", {VK_SHIFT, VK_CONTROL}},
    {"F1 to F12", KeyRange(VK_F1, VK_F12)},
    {"the numeric pad with NumLock on", KeyRange(VK_NUMPAD0, VK_DIVIDE)},
    {"Space and Enter", {VK_SPACE, VK_RETURN}},
};

// The rows of each group: its keys pressed and released while W, A, S and D
// are all held, which must leave all four held; its keys held while W and A
// are held, which must leave the walk and the turn going; and each key held
// alone, which must leave the camera where it was (one key to a row: F4 and F8
// taken together for S and W would cancel out in the camera).
std::vector<SequenceCase> SequencesOfKeysThatNeitherWalkNorTurn()
{
    std::vector<SequenceCase> cases;
    for (const KeyGroup& group : KEYS_THAT_NEITHER_WALK_NOR_TURN) {
        SequenceCase pressedAndReleased = {
            std::string("W, A, S and D held, ") + group.name + " pressed and released: all four still held",
            {Down('W'), Down('A'), Down('S'), Down('D')},
            {'A', 'D', 'S', 'W'},
            true};
        SequenceCase heldWithWalk = {std::string("W and A held, ") + group.name + " held too: walks and turns",
                                     {Down('W'), Down('A')},
                                     group.keys,
                                     true};
        heldWithWalk.held.insert(heldWithWalk.held.end(), {'A', 'W'});
        for (WPARAM key : group.keys) {
            pressedAndReleased.steps.insert(pressedAndReleased.steps.end(), {Down(key), Up(key)});
            heldWithWalk.steps.push_back(Down(key));
        }
        cases.insert(cases.end(), {pressedAndReleased, heldWithWalk});
        for (WPARAM key : group.keys) {
            std::ostringstream name;
            name << group.name << ": key 0x" << std::hex << std::uppercase << key << " held alone: the camera stays";
            cases.push_back({name.str(), {Down(key)}, {key}, true});
        }
    }
    return cases;
}

TEST_F(WindowProcedureTest, KeySequencesLeaveTheWholeHeldSetAndThePaintMovesByIt)
{
    // After each sequence, the whole table; then, where the window remains, one
    // paint of 100 ms, whose camera shows what the held set does. Nothing is
    // drawn here (the renderer failed): what a paint draws is judged below.
    std::vector<SequenceCase> cases = {
        {"W down, A down, A up: W still held", {Down('W'), Down('A'), Up('A')}, {'W'}, true},
        {"A down, D down: both held, the turns cancel", {Down('A'), Down('D')}, {'A', 'D'}, true},
        {"A down, D down, D up: A still held", {Down('A'), Down('D'), Up('D')}, {'A'}, true},
        {"D down, A down: both held", {Down('D'), Down('A')}, {'A', 'D'}, true},
        {"D down, A down, A up: D still held", {Down('D'), Down('A'), Up('A')}, {'D'}, true},
        {"W and A held: walks and turns", {Down('W'), Down('A')}, {'A', 'W'}, true},
        {"W auto-repeated is held once", {Down('W'), Repeat('W', 1), Repeat('W', 3), Repeat('W', 1)}, {'W'}, true},
        {"a single key-up releases an auto-repeated W", {Down('W'), Repeat('W', 1), Repeat('W', 2), Up('W')}, {}, true},
        // Windows repeats only the key pressed last: W stays held beneath it.
        {"W held, A pressed and auto-repeated: both held", {Down('W'), Down('A'), Repeat('A', 1), Repeat('A', 2)},
         {'A', 'W'}, true},
        {"key-ups of keys never pressed change nothing", {Down('W'), Up('S'), Up('D'), Up('A')}, {'W'}, true},
        // A key released elsewhere sends no key-up here: losing the focus
        // forgets every held key, so the walk and the turn stop.
        {"focus lost with W and D held", {Down('W'), Down('D'), FocusLost()}, {}, true},
        // A key still held when the focus comes back sends only auto-repeats,
        // each with the previous-state bit set: the first of them walks again.
        {"W held across a lost and regained focus: its auto-repeat walks again",
         {Down('W'), FocusLost(), FocusRegained(), Repeat('W', 1)}, {'W'}, true},
        {"W held across a lost and regained focus, auto-repeated, then released",
         {Down('W'), FocusLost(), FocusRegained(), Repeat('W', 1), Repeat('W', 1), Up('W')}, {}, true},
        {"Escape while W is held", {Down('W'), Down(VK_ESCAPE)}, {'W'}, false},
    };
    const std::vector<SequenceCase> otherKeys = SequencesOfKeysThatNeitherWalkNorTurn();
    cases.insert(cases.end(), otherKeys.begin(), otherKeys.end());
    for (const SequenceCase& sequence : cases) {
        SCOPED_TRACE(sequence.name);
        if (!IsWindow(window)) {
            window = CreateTestWindow(DefWindowProcA, 320, 200);
            ASSERT_NE(window, nullptr);
        }
        std::memset(keyDown, 0, sizeof keyDown);
        initResult = E_FAIL;
        cameraYaw = static_cast<float>(-3.14159265358979323846 / 2.0);
        cameraPosition = Float3{2.0f, 0.0f, -10.0f};

        for (const Step& step : sequence.steps) {
            const bool keyMessage = step.message == WM_KEYDOWN || step.message == WM_KEYUP;
            const LRESULT expected = keyMessage ? 0 : DefWindowProcA(window, step.message, step.wParam, step.lParam);
            EXPECT_EQ(WndProc(window, step.message, step.wParam, step.lParam), expected);
        }

        EXPECT_EQ(TableEntriesSet(), Held(sequence.held));
        EXPECT_EQ(IsWindow(window) != FALSE, sequence.windowRemains);
        if (!sequence.windowRemains) {
            continue;
        }
        const CameraState before = CurrentCamera();
        lastTick = 5000;
        FeedTickReadings({5100, 5100});
        EXPECT_EQ(WndProc(window, WM_PAINT, 0, 0), 0);
        ExpectSameCamera(CurrentCamera(), AfterOneFrame(before, sequence.held, 100));
        EXPECT_EQ(TableEntriesSet(), Held(sequence.held));
    }
}

TEST_F(WindowProcedureTest, APaintOfAnyLengthMovesTheCameraByTheWholeFrame)
{
    // A machine that stalls the program makes one long frame: the paint moves
    // the camera by all of it, with W and A held, however long it was.
    for (int32_t frame : {250, 1000, 10000, 3600000}) {
        SCOPED_TRACE(frame);
        std::memset(keyDown, 0, sizeof keyDown);
        initResult = E_FAIL;
        cameraYaw = static_cast<float>(-3.14159265358979323846 / 2.0);
        cameraPosition = Float3{2.0f, 0.0f, -10.0f};
        WndProc(window, WM_KEYDOWN, 'W', KeyData('W', 1, false, false));
        WndProc(window, WM_KEYDOWN, 'A', KeyData('A', 1, false, false));
        const CameraState before = CurrentCamera();
        lastTick = 5000;
        FeedTickReadings({5000u + static_cast<uint32_t>(frame), 5000u + static_cast<uint32_t>(frame)});

        EXPECT_EQ(WndProc(window, WM_PAINT, 0, 0), 0);

        EXPECT_EQ(frameTime, frame);
        ExpectSameCamera(CurrentCamera(), AfterOneFrame(before, {'A', 'W'}, frame));
    }
}

// The largest difference between the floats of an upload and those expected.
float LargestDifference(const std::vector<float>& uploaded, const std::vector<float>& expected)
{
    float largest = uploaded.size() == expected.size() ? 0.0f : INFINITY;
    for (size_t i = 0; i < std::min(uploaded.size(), expected.size()); ++i) {
        largest = std::max(largest, std::fabs(uploaded[i] - expected[i]));
    }
    return largest;
}

// The members that carry the camera, matWorldView and matWorldViewProj
// (floats 0-15 and 32-47 of the per-draw buffer, each matrix transposed: float
// 4k + i is M[i][k]), of the cell at row, column seen by this camera on a
// client area of this aspect, worked out in double from the camera: the eye
// moved to the origin and its heading turned onto +Z, then the perspective.
std::vector<float> CellMatricesSeenBy(const CameraState& camera, int row, int column, double aspect)
{
    const double sy = static_cast<float>(std::sin(static_cast<double>(camera.yaw)));
    const double cy = static_cast<float>(std::cos(static_cast<double>(camera.yaw)));
    const double dx = 2.0 * column - camera.position.x;
    const double dz = -2.0 * row - camera.position.z;
    const double worldView[4][4] = {
        {cy, 0.0, -sy, 0.0},
        {0.0, 1.0, 0.0, 0.0},
        {sy, 0.0, cy, 0.0},
        {dx * cy + dz * sy, -camera.position.y, dz * cy - dx * sy, 1.0},
    };
    const double yScale = std::cos(22.5) / std::sin(22.5);
    const double xScale = yScale / aspect;
    const double depthScale = 20.0 / (20.0 - 0.125);
    const double depthOffset = -0.125 * depthScale;
    double worldViewProj[4][4];
    for (int i = 0; i < 4; ++i) {
        worldViewProj[i][0] = worldView[i][0] * xScale;
        worldViewProj[i][1] = worldView[i][1] * yScale;
        worldViewProj[i][2] = worldView[i][2] * depthScale + worldView[i][3] * depthOffset;
        worldViewProj[i][3] = worldView[i][2];
    }
    std::vector<float> members(32);
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < 4; ++i) {
            members[4 * k + i] = static_cast<float>(worldView[i][k]);
            members[16 + 4 * k + i] = static_cast<float>(worldViewProj[i][k]);
        }
    }
    return members;
}

// The same two members of an upload, in the same order.
std::vector<float> CellMatricesUploaded(const Upload& upload)
{
    if (upload.contents.size() < 48) {
        return {};
    }
    std::vector<float> members(upload.contents.begin(), upload.contents.begin() + 16);
    members.insert(members.end(), upload.contents.begin() + 32, upload.contents.begin() + 48);
    return members;
}

struct PaintCase {
    const char* name;
    std::vector<Step> keys;  // sent before the paint
};

TEST_F(WindowProcedureTest, EachPaintDrawsTheCameraAsThatPaintsUpdateLeftIt)
{
    InitRenderer(window, GetModuleHandleA(nullptr));
    ASSERT_EQ(initResult, S_OK);
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    const double aspect = static_cast<double>(client.right) / client.bottom;
    std::vector<std::pair<int, int>> drawnCells;
    for (int row = 0; row < MAP_ROWS; ++row) {
        for (int column = 0; column < MAP_COLS; ++column) {
            const int32_t cell = levelMap[row * MAP_COLS + column];
            if (cell == CELL_WALL || cell == CELL_FLOOR) {
                drawnCells.emplace_back(row, column);
            }
        }
    }
    cameraYaw = static_cast<float>(-3.14159265358979323846 / 2.0);
    cameraPosition = Float3{2.0f, 0.0f, -10.0f};

    // Every paint covers 40 ms with a key held, so each moves the camera by
    // 0.08 units or 0.063 radians: a frame drawn before its paint's update
    // carries the previous paint's camera, and misses by far more than the
    // single-precision rounding of entries below about 20 (some 1e-6) that
    // the tolerance allows for.
    constexpr float TOLERANCE = 1e-4f;
    const std::vector<PaintCase> paints = {
        {"W pressed", {Down('W')}},
        {"W held", {Repeat('W', 1)}},
        {"A pressed while W is held", {Down('A')}},
        {"W and A held", {Repeat('W', 1), Repeat('A', 1)}},
        {"W released, A held", {Up('W')}},
        {"A released, D pressed", {Up('A'), Down('D')}},
    };
    uint32_t tick = 1000;
    lastTick = tick;
    std::vector<std::vector<float>> previousExpected;
    for (const PaintCase& paint : paints) {
        SCOPED_TRACE(paint.name);
        for (const Step& step : paint.keys) {
            WndProc(window, step.message, step.wParam, step.lParam);
        }
        tick += 40;
        FeedTickReadings({tick, tick});
        recording.uploads.clear();

        EXPECT_EQ(WndProc(window, WM_PAINT, 0, 0), 0);

        // The camera as this paint's update left it, in every cell's upload.
        const CameraState camera = CurrentCamera();
        ASSERT_EQ(recording.uploads.size(), drawnCells.size());
        std::vector<std::vector<float>> expected;
        std::vector<std::string> buffers;
        float worst = 0.0f;
        size_t worstCell = 0;
        float nearestToThePrevious = INFINITY;
        for (size_t i = 0; i < drawnCells.size(); ++i) {
            const Upload& upload = recording.uploads[i];
            buffers.push_back(upload.buffer);
            expected.push_back(CellMatricesSeenBy(camera, drawnCells[i].first, drawnCells[i].second, aspect));
            const float difference = LargestDifference(CellMatricesUploaded(upload), expected.back());
            if (difference > worst) {
                worst = difference;
                worstCell = i;
            }
            if (!previousExpected.empty()) {
                nearestToThePrevious = std::min(nearestToThePrevious, LargestDifference(previousExpected[i], expected.back()));
            }
        }
        EXPECT_LE(worst, TOLERANCE) << "cell " << drawnCells[worstCell].first << ", " << drawnCells[worstCell].second
                                    << ": drawn from another camera than this paint's";
        // Only the per-draw buffer is written: the light does not follow the camera.
        EXPECT_EQ(buffers, std::vector<std::string>(drawnCells.size(), NameOf(constBufferVar)));
        // And the previous paint's camera is told apart from this one in every cell.
        EXPECT_GT(nearestToThePrevious, 100.0f * TOLERANCE);
        previousExpected = expected;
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
