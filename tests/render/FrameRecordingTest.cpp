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

TEST_F(FrameRecordingTest, UploadsCarryTheCellsMatricesTransposedAndAnIdentityView)
{
    DrawOneFrame();
    ASSERT_EQ(recording.uploads.size(), 56u);

    for (const Upload& upload : recording.uploads) {
        const std::vector<float>& f = upload.contents;
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(f[16 + i], i % 5 == 0 ? 1.0f : 0.0f) << "matView float " << i;
        }
        for (int i = 48; i < 52; ++i) {
            EXPECT_EQ(f[i], 1.0f) << "colMaterial";
        }
    }
    // The float at 4k + i of a matrix member is M[i][k]; row 3 holds the cell
    // centre in view space. From (2, 0, -10) facing +X, cell (0, 0) lies 2 units
    // behind and 10 to the left, cell (6, 7) 12 ahead and 2 to the right.
    struct Centre {
        const Upload& upload;
        float x;
        float z;
    };
    for (const Centre& centre : {Centre{recording.uploads.front(), -10.0f, -2.0f},
                                 Centre{recording.uploads.back(), 2.0f, 12.0f}}) {
        const std::vector<float>& f = centre.upload.contents;
        EXPECT_NEAR(f[3], centre.x, 1e-5f);
        EXPECT_NEAR(f[7], 0.0f, 1e-5f);
        EXPECT_NEAR(f[11], centre.z, 1e-5f);
        EXPECT_EQ(f[15], 1.0f);
        // matWorldViewProj: clip w is the view depth.
        EXPECT_NEAR(f[32 + 15], centre.z, 1e-5f);
    }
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
