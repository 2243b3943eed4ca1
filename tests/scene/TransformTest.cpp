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

// Every element's bits, the sign of each zero included.
void ExpectBits(const Matrix4& matrix, const uint32_t (&expected)[4][4])
{
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(Bits(matrix.m[i][j]), expected[i][j]) << "element " << i << "," << j;
        }
    }
}

TEST_F(TransformTest, StartViewMatrixHasItsExactBits)
{
    PlaceStartCamera();
    ComputeViewMatrix();

    // The full product of the translation (-2, -0, 10) and the rotation: every
    // zero sums a -0 with a +0 somewhere and comes out +0, row 3's y included.
    const uint32_t expected[4][4] = {
        {0xB33BBD2Eu, 0x00000000u, 0x3F800000u, 0x00000000u},  // cy, 0, 1, 0
        {0x00000000u, 0x3F800000u, 0x00000000u, 0x00000000u},  // 0, 1, 0, 0
        {0xBF800000u, 0x00000000u, 0xB33BBD2Eu, 0x00000000u},  // -1, 0, cy, 0
        {0xC1200000u, 0x00000000u, 0xC0000002u, 0x3F800000u},  // -10, 0, -2.0000005, 1
    };
    ExpectBits(viewMatrix, expected);
}

TEST_F(TransformTest, AnOffGridCameraAtAnInexactHeadingHasItsExactBits)
{
    // Neither the sine nor the cosine of 2.5 is exact, nor the position: each
    // product and pair sum rounds, so arithmetic at another precision (x87's
    // extended one, or a fused multiply-add) shows in the low bits.
    cameraYaw = 2.5f;
    cameraPosition = Float3{3.3f, 0.0f, -7.6f};
    ComputeViewMatrix();
    ComputeProjectionMatrix(1280, 720);
    ComputeCellMatrices(5, 7);

    const uint32_t view[4][4] = {
        {0xBF4D17BFu, 0x00000000u, 0xBF193578u, 0x00000000u},  // -0.80114359, 0, -0.59847212, 0
        {0x00000000u, 0x3F800000u, 0x00000000u, 0x00000000u},  // 0, 1, 0, 0
        {0x3F193578u, 0x00000000u, 0xBF4D17BFu, 0x00000000u},  // 0.59847212, 0, -0.80114359, 0
        {0x40E62630u, 0x00000000u, 0xC083A3B4u, 0x3F800000u},  // 7.1921616, 0, -4.1137333, 1
    };
    const uint32_t worldViewProj[4][4] = {
        {0xBF4ECD3Cu, 0x00000000u, 0xBF1A2C26u, 0xBF193578u},  // -0.80781913, 0, -0.60223615, -0.59847212
        {0x00000000u, 0x3FE573A0u, 0x00000000u, 0x00000000u},  // 0, 1.7925911, 0, 0
        {0x3F1A7C48u, 0x00000000u, 0xBF4E61F6u, 0xBF4D17BFu},  // 0.60345888, 0, -0.80618227, -0.80114359
        {0xC12178B1u, 0x00000000u, 0xC09450E7u, 0xC08F6398u},  // -10.091966, 0, -4.6348758, -4.4809074
    };
    {
        SCOPED_TRACE("viewMatrix");
        ExpectBits(viewMatrix, view);
    }
    {
        SCOPED_TRACE("worldViewProjMatrix");
        ExpectBits(worldViewProjMatrix, worldViewProj);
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
