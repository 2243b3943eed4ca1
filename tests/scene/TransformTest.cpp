#include "Bits.h"
#include "SceneState.h"
#include "Transform.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

class TransformTest : public SceneStateTest {};

// The start camera of the built-in grid.
void PlaceStartCamera()
{
    cameraPosition = Float3{2.0f, 0.0f, -10.0f};
    cameraYaw = YAW_AT_PROGRAM_START;
}

TEST(MatrixProduct, SumsTheFourTermsInTheGivenPairs)
{
    // Row (1, 1, 1, 1) times column (1e8, 1, -1e8, 1): the pairing
    // (1e8 + -1e8) + (1 + 1) gives 2, a left-to-right sum gives 1.
    Matrix4 a = {};
    Matrix4 b = {};
    for (int k = 0; k < 4; ++k) {
        a.m[0][k] = 1.0f;
    }
    b.m[0][0] = 1e8f;
    b.m[1][0] = 1.0f;
    b.m[2][0] = -1e8f;
    b.m[3][0] = 1.0f;

    EXPECT_EQ(MultiplyMatrices(a, b).m[0][0], 2.0f);
}

TEST(MatrixProduct, AppliesTheLeftFactorFirst)
{
    // A translation followed by a quarter turn about +Y is not the turn followed
    // by the translation.
    Matrix4 translation = IdentityMatrix();
    translation.m[3][0] = 5.0f;
    Matrix4 turn = {};
    turn.m[0][2] = -1.0f;
    turn.m[1][1] = 1.0f;
    turn.m[2][0] = 1.0f;
    turn.m[3][3] = 1.0f;

    const Matrix4 product = MultiplyMatrices(translation, turn);

    // The point at the origin moves to (5, 0, 0) and is then turned to (0, 0, -5).
    EXPECT_EQ(product.m[3][0], 0.0f);
    EXPECT_EQ(product.m[3][2], -5.0f);
}

TEST(MatrixStorage, ModuleMatricesAreSixteenByteAligned)
{
    EXPECT_EQ(alignof(Matrix4), 16u);
    for (const Matrix4* matrix : {&viewMatrix, &projectionMatrix, &worldMatrix, &worldViewMatrix,
                                  &worldViewProjMatrix}) {
        EXPECT_EQ(reinterpret_cast<uintptr_t>(matrix) % 16, 0u);
    }
}

TEST_F(TransformTest, StartViewMatrixHasItsExactBits)
{
    PlaceStartCamera();
    ComputeViewMatrix();

    const float cy = -4.3711388e-08f;
    const float expected[4][4] = {
        {cy, 0.0f, 1.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 0.0f},
        {-1.0f, 0.0f, cy, 0.0f},
        {-10.0f, -0.0f, FromBits(0xC0000002u), 1.0f},
    };
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(Bits(viewMatrix.m[i][j]) & 0x7FFFFFFFu, Bits(expected[i][j]) & 0x7FFFFFFFu)
                << "element " << i << "," << j;
            if (expected[i][j] != 0.0f) {
                EXPECT_EQ(Bits(viewMatrix.m[i][j]), Bits(expected[i][j])) << "element " << i << "," << j;
            }
        }
    }
}

TEST_F(TransformTest, TheWallAheadOfTheStartLiesStraightAheadTwelveUnitsAway)
{
    PlaceStartCamera();
    ComputeViewMatrix();
    ComputeProjectionMatrix(1280, 720);
    ComputeCellMatrices(5, 7);

    EXPECT_EQ(worldMatrix.m[3][0], 14.0f);
    EXPECT_EQ(worldMatrix.m[3][2], -10.0f);
    EXPECT_NEAR(worldViewMatrix.m[3][0], 0.0f, 1e-5f);
    EXPECT_EQ(worldViewMatrix.m[3][1], 0.0f);
    EXPECT_NEAR(worldViewMatrix.m[3][2], 12.0f, 1e-5f);
    // Clip space: w is the view depth; x and y stay at the centre of the screen.
    EXPECT_NEAR(worldViewProjMatrix.m[3][3], 12.0f, 1e-5f);
    EXPECT_NEAR(worldViewProjMatrix.m[3][0], 0.0f, 1e-5f);
    EXPECT_NEAR(worldViewProjMatrix.m[3][2] / worldViewProjMatrix.m[3][3],
                (12.0f * DEPTH_SCALE + DEPTH_OFFSET) / 12.0f, 1e-6f);
}

TEST_F(TransformTest, FirstAndLastCellsOfTheGrid)
{
    PlaceStartCamera();
    ComputeViewMatrix();
    ComputeProjectionMatrix(1920, 1080);

    ComputeCellMatrices(0, 0);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(worldMatrix.m[i][j], i == j ? 1.0f : 0.0f);
            EXPECT_EQ(worldViewMatrix.m[i][j], viewMatrix.m[i][j]);
        }
    }

    ComputeCellMatrices(6, 7);
    EXPECT_EQ(worldMatrix.m[3][0], 14.0f);
    EXPECT_EQ(worldMatrix.m[3][1], 0.0f);
    EXPECT_EQ(worldMatrix.m[3][2], -12.0f);
    EXPECT_EQ(worldMatrix.m[3][3], 1.0f);
    // Seen from (2, 0, -10) facing +X, the cell centre is 12 ahead and 2 to the right.
    EXPECT_NEAR(worldViewMatrix.m[3][0], 2.0f, 1e-5f);
    EXPECT_NEAR(worldViewMatrix.m[3][2], 12.0f, 1e-5f);
}

TEST(Projection, ScalesAndDepthHaveTheirExactBits)
{
    struct SizeCase {
        int32_t width;
        int32_t height;
    };
    for (const SizeCase size : {SizeCase{1920, 1080}, SizeCase{1280, 720}, SizeCase{800, 600},
                                SizeCase{1, 1}, SizeCase{720, 1280}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        ComputeProjectionMatrix(size.width, size.height);
        EXPECT_EQ(Bits(projectionMatrix.m[1][1]), 0x3FE573A0u);
        EXPECT_EQ(Bits(projectionMatrix.m[2][2]), 0x3F80CE17u);
        EXPECT_EQ(Bits(projectionMatrix.m[3][2]), 0xBE00CE17u);
        EXPECT_EQ(projectionMatrix.m[2][3], 1.0f);
        EXPECT_EQ(projectionMatrix.m[3][3], 0.0f);
        EXPECT_NEAR(projectionMatrix.m[0][0] * size.width / size.height, projectionMatrix.m[1][1], 1e-6f);
    }

    ComputeProjectionMatrix(1920, 1080);
    EXPECT_EQ(projectionMatrix.m[0][0], 1.0083325f);
}

TEST(Projection, NearPlaneMapsToDepthZeroAndFarPlaneToOne)
{
    ComputeProjectionMatrix(1280, 720);
    const auto depth = [](float z) {
        return (z * projectionMatrix.m[2][2] + projectionMatrix.m[3][2]) / (z * projectionMatrix.m[2][3]);
    };
    EXPECT_NEAR(depth(0.125f), 0.0f, 1e-6f);
    EXPECT_NEAR(depth(20.0f), 1.0f, 1e-6f);
}

TEST(Projection, AnEmptyClientAreaGivesAFiniteSquareProjection)
{
    struct SizeCase {
        int32_t width;
        int32_t height;
    };
    for (const SizeCase size : {SizeCase{1280, 0}, SizeCase{0, 720}, SizeCase{0, 0}, SizeCase{-5, 720}}) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        ComputeProjectionMatrix(size.width, size.height);
        for (const auto& row : projectionMatrix.m) {
            for (float element : row) {
                EXPECT_TRUE(std::isfinite(element));
            }
        }
        EXPECT_EQ(projectionMatrix.m[0][0], projectionMatrix.m[1][1]);
    }
}

TEST_F(TransformTest, WholeTurnsGiveTheSameView)
{
    PlaceStartCamera();
    ComputeViewMatrix();
    const Matrix4 before = viewMatrix;

    cameraYaw = static_cast<float>(cameraYaw + 2.0 * 3.14159265358979323846 * 3.0);
    ComputeViewMatrix();

    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_NEAR(viewMatrix.m[i][j], before.m[i][j], 1e-5f);
        }
    }
}

}  // namespace
