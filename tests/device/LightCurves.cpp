// Samples the eye-carried light from the program's own shaders on the real
// device and prints it as two gnuplot data blocks: the brightness of a surface
// facing the eye against its distance, and the facing factor against the angle
// between the surface's normal and the line to the eye.
//   LightCurves OUTPUT_DIRECTORY (writes light-curves.dat there)
#include "ShaderHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// The light of a surface at view-space point (eyeX, 0, eyeZ) with the normal
// (normalX, 0, normalZ), as the centre pixel of a white, fully lit draw.
// Negative when nothing was drawn.
float LightAt(ShaderHarness& harness, float eyeX, float eyeZ, float normalX, float normalZ)
{
    ShaderScene scene;
    scene.worldView = PlaceAt({eyeX, 0.0f, eyeZ}, {normalX, 0.0f, normalZ});
    scene.vertices = ShaderHarness::FullScreenTriangle(0, 0, 1);
    const std::vector<float> picture = harness.Render(scene);
    return PixelAt(picture, ShaderHarness::SIZE / 2, ShaderHarness::SIZE / 2)[0];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: LightCurves OUTPUT_DIRECTORY\n");
        return 2;
    }
    ShaderHarness harness;
    if (harness.Device() == nullptr) {
        std::fprintf(stderr, "LightCurves: no Direct3D 11 device\n");
        return 1;
    }
    const std::string path = std::string(argv[1]) + "/light-curves.dat";
    FILE* output = std::fopen(path.c_str(), "wb");
    if (output == nullptr) {
        std::fprintf(stderr, "LightCurves: cannot write %s\n", path.c_str());
        return 1;
    }
    bool drawn = true;

    std::fprintf(output,
                 "# The light of a surface facing the eye, against its distance in world units,\n"
                 "# sampled from the program's shaders on the Direct3D 11 device.\n"
                 "# distance brightness\n");
    for (int step = 1; step <= 64; ++step) {
        const float distance = 0.25f * static_cast<float>(step);
        const float light = LightAt(harness, 0.0f, distance, 0.0f, -1.0f);
        drawn = drawn && light >= 0.0f;
        std::fprintf(output, "%.2f %.4f\n", distance, light);
    }

    // At 6.5 units the distance leaves half the light; the factor is the rest.
    const float reference = LightAt(harness, 0.0f, 6.5f, 0.0f, -1.0f);
    drawn = drawn && reference > 0.0f;
    std::fprintf(output,
                 "\n\n# The facing factor against the angle in degrees between the surface's normal\n"
                 "# and the line to the eye, at 6.5 units: the light there over the light face on.\n"
                 "# angle factor\n");
    for (int degrees = 0; degrees <= 180; degrees += 2) {
        const double angle = degrees * 3.14159265358979323846 / 180.0;
        const float light = LightAt(harness, 0.0f, 6.5f, static_cast<float>(std::sin(angle)),
                                    static_cast<float>(-std::cos(angle)));
        drawn = drawn && light >= 0.0f;
        std::fprintf(output, "%d %.4f\n", degrees, light / reference);
    }

    const bool written = std::fclose(output) == 0;
    if (!written) {
        std::fprintf(stderr, "LightCurves: cannot write %s\n", path.c_str());
        return 1;
    }
    if (!drawn || ::testing::UnitTest::GetInstance()->ad_hoc_test_result().Failed()) {
        std::fprintf(stderr, "LightCurves: the device drew nothing\n");
        return 1;
    }
    return 0;
}
