/*
 * Renders scenes through one ShaderHarness that the whole suite shares and compares pixels against
 * brightness worked out by hand. Lit puts the full-screen triangle at a chosen view-space point
 * with a chosen normal, so the centre pixel carries that surface's light. The tests pin how the
 * light falls with distance and facing, that light, material and texel multiply channel by
 * channel, that dirLight and the view matrix leave the picture unchanged, and which matrix storage
 * order lets a translation through.
 */
#include "ShaderHarness.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Pixel (8, 8) lies well inside the full-screen triangle.
constexpr UINT CENTRE = ShaderHarness::SIZE / 2;

class ShaderTest : public ::testing::Test {
protected:
    // The device and shaders are created once for the suite rather than once per test.
    static void SetUpTestSuite() { harness = new ShaderHarness(); }
    static void TearDownTestSuite() { delete harness; }

    // The normal length becomes the z of every vertex normal, so with 2 the row-2 normal from
    // PlaceAt reaches the shader doubled.
    static ShaderScene Lit(const float (&eye)[3], const float (&normal)[3], float normalLength = 1.0f)
    {
        ShaderScene scene;
        scene.worldView = PlaceAt(eye, normal);
        scene.vertices = ShaderHarness::FullScreenTriangle(0, 0, normalLength);
        return scene;
    }

    static ShaderHarness* harness;
};

ShaderHarness* ShaderTest::harness = nullptr;

struct LightCase {
    const char* name;
    float eye[3];
    float normal[3];
    float normalLength;
    float expected;
};

TEST_F(ShaderTest, BrightnessFallsWithDistanceAndFacing)
{
    // The expected values fit a distance factor of (13 − d)/13 times a facing factor: 12/13 at 1,
    // 8/13 at 5, 0.5 at 6.5 and 0 from 13 on. The facing factor is 1 face on and 0.75 both edge-on
    // and facing away, so edge-on at 6.5 gives 0.5 × 0.75 = 0.375.
    const std::vector<LightCase> cases = {
        {"facing the eye one unit ahead", {0, 0, 1}, {0, 0, -1}, 1, 12.0f / 13.0f},
        {"seen edge-on at 6.5", {0, 0, 6.5f}, {1, 0, 0}, 1, 0.375f},
        {"facing away", {0, 0, 1}, {0, 0, 1}, 1, 12.0f / 13.0f * 0.75f},
        {"off the axis, facing the eye at 5", {3, 0, 4}, {-0.6f, 0, -0.8f}, 1, 8.0f / 13.0f},
        // Between the floor and full facing the factor is the cosine itself.
        {"turned from the eye to a cosine of 0.8", {0, 0, 5}, {-0.6f, 0, -0.8f}, 1, 8.0f / 13.0f * 0.8f},
        {"square to the view, off the axis at 5: cosine 0.8", {3, 0, 4}, {0, 0, -1}, 1, 8.0f / 13.0f * 0.8f},
        {"turned from the eye to a cosine of 0.96", {0, 0, 5}, {-0.28f, 0, -0.96f}, 1, 8.0f / 13.0f * 0.96f},
        {"a doubled normal", {0, 0, 1}, {0, 0, -1}, 2, 12.0f / 13.0f},
        {"at 13 units", {0, 0, 13}, {0, 0, -1}, 1, 0.0f},
        {"beyond 13 units", {5, 12, 13}, {0, 0, -1}, 1, 0.0f},
    };
    for (const LightCase& lightCase : cases) {
        SCOPED_TRACE(lightCase.name);
        const std::vector<float> picture = harness->Render(Lit(lightCase.eye, lightCase.normal, lightCase.normalLength));
        const float* pixel = PixelAt(picture, CENTRE, CENTRE);
        // Light, material and texel are all white with alpha 1, so every channel, alpha included,
        // carries the same factor.
        for (int channel = 0; channel < 4; ++channel) {
            EXPECT_NEAR(pixel[channel], lightCase.expected, 1e-5f) << "channel " << channel;
        }
    }
}

TEST_F(ShaderTest, LightAndMaterialMultiplyChannelByChannel)
{
    // One unit ahead and face on, the factor is 12/13.
    ShaderScene scene = Lit({0, 0, 1}, {0, 0, -1});
    const float light[4] = {0.5f, 1.0f, 0.25f, 1.0f};
    const float material[4] = {1.0f, 0.5f, 1.0f, 0.75f};
    std::memcpy(scene.colLight, light, sizeof light);
    std::memcpy(scene.colMaterial, material, sizeof material);

    const std::vector<float> picture = harness->Render(scene);

    const float* pixel = PixelAt(picture, CENTRE, CENTRE);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(pixel[channel], light[channel] * material[channel] * 12.0f / 13.0f, 1e-5f);
    }
}

TEST_F(ShaderTest, DirLightAndMatViewChangeNothing)
{
    const std::vector<float> plain = harness->Render(Lit({1, 2, 4}, {0, 0, -1}));

    ShaderScene changed = Lit({1, 2, 4}, {0, 0, -1});
    const float direction[4] = {5, -6, 7, 8};
    std::memcpy(changed.dirLight, direction, sizeof direction);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            changed.view.m[i][j] = static_cast<float>(3 * i - j);
        }
    }
    const std::vector<float> picture = harness->Render(changed);

    // The check is bitwise: dirLight and view must not change a single float of the picture.
    EXPECT_EQ(std::memcmp(plain.data(), picture.data(), plain.size() * sizeof(float)), 0);
    // This keeps two equally unlit pictures from passing the comparison.
    EXPECT_GT(PixelAt(plain, CENTRE, CENTRE)[0], 0.5f);
}

TEST_F(ShaderTest, TheTexelIsMultipliedByTheLight)
{
    // At 2.6 units facing the eye the light is 0.8.
    ShaderScene scene = Lit({0, 0, 2.6f}, {0, 0, -1});
    const float texel[4] = {0.5f, 0.4f, 0.3f, 0.0f};
    std::memcpy(scene.texel, texel, sizeof texel);

    const std::vector<float> picture = harness->Render(scene);

    // Each value is the texel times the 0.8 light.
    const float expected[4] = {0.4f, 0.32f, 0.24f, 0.0f};
    const float* pixel = PixelAt(picture, CENTRE, CENTRE);
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_NEAR(pixel[channel], expected[channel], 1.0f / 255.0f) << "channel " << channel;
    }
}

TEST_F(ShaderTest, OnlyATransposedTranslationReachesTheRasteriser)
{
    // A small triangle around the origin, moved by (0.5, -0.5, 0.5): it should
    // land in the lower-right quarter of the target.
    Matrix4 translation = IdentityMatrix();
    translation.m[3][0] = 0.5f;
    translation.m[3][1] = -0.5f;
    translation.m[3][2] = 0.5f;
    // The triangle covers the half x + y < 0 of its square; these pixel centres
    // lie 0.0625 left of and below its middle, unmoved and moved.
    const UINT centreX = CENTRE - 1;
    const UINT centreY = CENTRE;
    const UINT movedX = ShaderHarness::SIZE * 3 / 4 - 1;
    const UINT movedY = ShaderHarness::SIZE * 3 / 4;

    // The same translation is expected to move the triangle only when stored transposed; stored
    // row by row, the triangle is expected to stay at the centre.
    for (bool transposed : {true, false}) {
        SCOPED_TRACE(transposed ? "stored transposed" : "stored row by row");
        ShaderScene scene = Lit({0, 0, 1}, {0, 0, -1});
        scene.worldViewProj = translation;
        scene.storeTransposed = transposed;
        scene.vertices = {
            {{-0.2f, -0.2f, 0}, {0, 0, 1}, {0.5f, 0.5f}},
            {{-0.2f, 0.2f, 0}, {0, 0, 1}, {0.5f, 0.5f}},
            {{0.2f, -0.2f, 0}, {0, 0, 1}, {0.5f, 0.5f}},
        };

        const std::vector<float> picture = harness->Render(scene);

        // A lit pixel here is about 12/13 ≈ 0.92 and an unlit one is the cleared 0, so 0.5
        // separates them.
        const bool litWhereMoved = PixelAt(picture, movedX, movedY)[0] > 0.5f;
        const bool litAtCentre = PixelAt(picture, centreX, centreY)[0] > 0.5f;
        EXPECT_EQ(litWhereMoved, transposed);
        EXPECT_EQ(litAtCentre, !transposed);
    }
}

}  // namespace
