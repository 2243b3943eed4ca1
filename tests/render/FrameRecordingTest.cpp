#include "Bits.h"
#include "Camera.h"
#include "LevelMap.h"
#include "RecordedRenderer.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// One frame of the built-in maze, seen from the start, on the recording device.
class FrameRecordingTest : public RecordedRendererTest {
protected:
    void SetUp() override
    {
        RecordedRendererTest::SetUp();
        std::memcpy(savedLevel, levelMap, sizeof levelMap);
        cameraPosition = Float3{0.0f, 0.0f, 0.0f};
        cameraYaw = static_cast<float>(-3.14159265358979323846 / 2.0);
        FindStartCell();
    }
    void TearDown() override
    {
        std::memcpy(levelMap, savedLevel, sizeof levelMap);
        RecordedRendererTest::TearDown();
    }

    void DrawOneFrame(const RecordingScript& script = RecordingScript{})
    {
        Initialise(script);
        recording.calls.clear();
        recording.uploads.clear();
        RenderFrame(window);
    }

    static size_t Count(const std::string& call)
    {
        size_t count = 0;
        for (const std::string& recorded : recording.calls) {
            count += recorded == call;
        }
        return count;
    }

    int32_t savedLevel[MAP_ROWS * MAP_COLS];
};

TEST_F(FrameRecordingTest, EveryCellIsUploadedOnceAndDrawnInStorageOrder)
{
    DrawOneFrame();

    // Expected: clear, then per cell one upload followed by its own draws.
    std::vector<std::string> expected = {
        "ClearRenderTargetView(RenderTargetView1, 0 0 0 1)",
        "ClearDepthStencilView(DepthStencilView1, 1, 1, 0)",
    };
    for (int32_t cell : levelMap) {
        expected.push_back("Map(Buffer3, 0, 4, 0)");
        expected.push_back("Unmap(Buffer3, 0)");
        if (cell == CELL_WALL) {
            expected.push_back("PSSetShaderResources(0, [ShaderResourceView3])");
            expected.push_back("Draw(36, 0)");
        } else {
            expected.push_back("PSSetShaderResources(0, [ShaderResourceView2])");
            expected.push_back("Draw(6, 36)");
            expected.push_back("PSSetShaderResources(0, [ShaderResourceView1])");
            expected.push_back("Draw(6, 42)");
        }
    }
    expected.push_back("Present(0, 0)");
    EXPECT_EQ(recording.calls, expected);

    EXPECT_EQ(Count("Map(Buffer3, 0, 4, 0)"), 56u);
    EXPECT_EQ(Count("Draw(36, 0)"), 34u);
    EXPECT_EQ(Count("Draw(6, 36)") + Count("Draw(6, 42)"), 44u);
}

// The bits of an upload's 52 floats.
std::vector<uint32_t> BitsOf(const Upload& upload)
{
    std::vector<uint32_t> bits;
    for (float value : upload.contents) {
        bits.push_back(Bits(value));
    }
    return bits;
}

TEST_F(FrameRecordingTest, UploadsCarryTheCellsMatricesTransposedAndAnIdentityView)
{
    DrawOneFrame();
    ASSERT_EQ(recording.uploads.size(), 56u);

    // The last cell, (6, 7), seen from (2, 0, -10) facing +X on the 320 x 200
    // window: 12 ahead and 2 to the right. Each matrix member holds column k
    // of the matrix in register k (float 4k + i is M[i][k]).
    const std::vector<uint32_t> lastCell = {
        // matWorldView: columns 0 to 3; column 3 is (0, 0, 0, 1).
        0xB33BBD2Eu, 0x00000000u, 0xBF800000u, 0x3FFFFFF8u,  // cy, 0, -1, 1.999999
        0x00000000u, 0x3F800000u, 0x00000000u, 0x00000000u,  // 0, 1, 0, 0
        0x3F800000u, 0x00000000u, 0xB33BBD2Eu, 0x41400000u,  // 1, 0, cy, 12
        0x00000000u, 0x00000000u, 0x00000000u, 0x3F800000u,  // 0, 0, 0, 1
        // matView: the identity.
        0x3F800000u, 0x00000000u, 0x00000000u, 0x00000000u,
        0x00000000u, 0x3F800000u, 0x00000000u, 0x00000000u,
        0x00000000u, 0x00000000u, 0x3F800000u, 0x00000000u,
        0x00000000u, 0x00000000u, 0x00000000u, 0x3F800000u,
        // matWorldViewProj: column 3, the clip w, is the view depth column.
        0xB3525647u, 0x00000000u, 0xBF8F6844u, 0x400F6840u,  // -4.8972904e-08, 0, -1.1203694, 2.2407379
        0x00000000u, 0x3FE573A0u, 0x00000000u, 0x00000000u,  // 0, 1.7925911, 0, 0
        0x3F80CE17u, 0x00000000u, 0xB33CEB74u, 0x413F31EAu,  // 1.0062894, 0, -4.3986304e-08, 11.949686
        0x3F800000u, 0x00000000u, 0xB33BBD2Eu, 0x41400000u,  // 1, 0, cy, 12
        // colMaterial: white.
        0x3F800000u, 0x3F800000u, 0x3F800000u, 0x3F800000u,
    };
    EXPECT_EQ(BitsOf(recording.uploads.back()), lastCell);

    // The first cell, (0, 0), 2 behind and 10 to the left: the rows that
    // change with the cell's place.
    const std::vector<uint32_t> firstCell = BitsOf(recording.uploads.front());
    ASSERT_EQ(firstCell.size(), 52u);
    const uint32_t firstRowsThree[] = {0xC1200000u, 0x00000000u, 0xC0000002u, 0x3F800000u,   // -10, 0, -2.0000005, 1
                                       0xC1334255u, 0x00000000u, 0xC008DAFAu, 0xC0000002u};  // -11.203694, 0, -2.1383653, -2.0000005
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(firstCell[4 * i + 3], firstRowsThree[i]) << "matWorldView[3][" << i << "]";
        EXPECT_EQ(firstCell[32 + 4 * i + 3], firstRowsThree[4 + i]) << "matWorldViewProj[3][" << i << "]";
    }
}

TEST_F(FrameRecordingTest, OnlyWallAndFloorCellsAreDrawn)
{
    levelMap[0] = 2;                     // a wall turned into an unknown code
    levelMap[5 * MAP_COLS + 2] = CELL_START;  // an open cell turned into a second start
    DrawOneFrame();

    EXPECT_EQ(Count("Map(Buffer3, 0, 4, 0)"), 54u);
    EXPECT_EQ(Count("Draw(36, 0)"), 33u);
    EXPECT_EQ(Count("Draw(6, 36)") + Count("Draw(6, 42)"), 42u);
}

TEST_F(FrameRecordingTest, TheProjectionFollowsTheClientAreaOfEachFrame)
{
    DrawOneFrame();
    // matWorldViewProj[2][0] is -xScale: the yaw's sine (-1) times the horizontal scale.
    EXPECT_EQ(Bits(recording.uploads.back().contents[32 + 2]), 0xBF8F6844u);  // 1.7925911 / 1.6

    ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 400, 100, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE));
    recording.uploads.clear();
    RenderFrame(window);

    ASSERT_EQ(recording.uploads.size(), 56u);
    EXPECT_EQ(Bits(recording.uploads.back().contents[32 + 2]), 0xBEE573A0u);  // 1.7925911 / 4
    EXPECT_EQ(Bits(recording.uploads.back().contents[32 + 5]), 0x3FE573A0u);  // the vertical scale stays
}

TEST_F(FrameRecordingTest, AFailedMapSkipsOnlyItsOwnCell)
{
    RecordingScript script;
    script.failingMaps = {3};  // row 0, column 2: a wall
    DrawOneFrame(script);

    EXPECT_FALSE(recording.failedMapWasWritten);
    EXPECT_EQ(Count("Map(Buffer3, 0, 4, 0)") + Count("Map(Buffer3, 0, 4, 0) -> failed"), 56u);
    EXPECT_EQ(Count("Unmap(Buffer3, 0)"), 55u);
    EXPECT_EQ(Count("Draw(36, 0)"), 33u);
    EXPECT_EQ(Count("Draw(6, 36)") + Count("Draw(6, 42)"), 44u);
    // The next cell's upload follows the failed one directly.
    for (size_t i = 0; i + 1 < recording.calls.size(); ++i) {
        if (recording.calls[i] == "Map(Buffer3, 0, 4, 0) -> failed") {
            EXPECT_EQ(recording.calls[i + 1], "Map(Buffer3, 0, 4, 0)");
        }
    }
}

TEST_F(FrameRecordingTest, AnyObjectThatFailedToBeCreatedIsNeverUsedWhereItMustBeValid)
{
    const std::vector<std::string> failures = {
        "CreateBuffer#1",           "CreateInputLayout#1",      "CreateBuffer#2",
        "CreateBuffer#3",           "CreateRasterizerState#1",  "CreateVertexShader#1",
        "CreatePixelShader#1",      "CreateTexture2D#1",        "CreateDepthStencilView#1",
        "CreateTexture2D#2",        "CreateShaderResourceView#2", "CreateTexture2D#4",
        "CreateSamplerState#1",
    };
    for (const std::string& failure : failures) {
        SCOPED_TRACE(failure);
        RecordingScript script;
        script.failingCreations = {failure};
        DrawOneFrame(script);

        EXPECT_EQ(initResult, S_OK);
        EXPECT_EQ(recording.invalidUses, std::vector<std::string>{});
        EXPECT_EQ(Count("Present(0, 0)"), 1u);
        ReleaseRenderer();
    }
}

TEST_F(FrameRecordingTest, WithoutThePerDrawBufferNothingIsMappedOrDrawn)
{
    RecordingScript script;
    script.failingCreations = {"CreateBuffer#3"};
    DrawOneFrame(script);

    EXPECT_TRUE(CallsStartingWith("Map").empty());
    EXPECT_TRUE(CallsStartingWith("Draw").empty());
    EXPECT_EQ(recording.calls.back(), "Present(0, 0)");
}

}  // namespace
