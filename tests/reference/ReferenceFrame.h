#pragma once

// What one frame of the maze walker is, computed on the processor from first
// principles: the grid, the cell mesh, the camera's view, the projection, back-
// face culling, clipping, the depth test, the light carried at the eye and
// bilinear texture sampling. It shares no code with the program, so a fault in
// the program's scene, render or shader code cannot cancel itself out here.

#include <cstdint>
#include <string>
#include <vector>

namespace reference {

// A 512 by 512 bitmap as red, green and blue floats from 0 to 1, top row first.
struct Texture {
    int size = 0;
    std::vector<float> rgb;
};

// Ceiling, floor and wall, read from a folder holding ceiling.bmp, floor.bmp and
// wall.bmp (24-bit, bottom-up, with a file header). Empty textures on failure.
struct Textures {
    Texture ceiling;
    Texture floor;
    Texture wall;
};
Textures LoadTextures(const std::string& folder);

struct CameraState {
    double yaw;
    double x;
    double z;
};


// 8-bit red, green and blue, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

// How each pixel is sampled. A shift samples it that far from its centre (in
// pixels, right and down). With a hidden reach above 0, a surface behind
// another takes the pixel where their depths cross within that many pixels of
// the sample: there the two depths differ by less than the rounding of a
// rasteriser, which may draw either (a wall's side face along the seam where
// it meets the next wall's front).
struct Sampling {
    double shiftX = 0;
    double shiftY = 0;
    double hiddenReach = 0;
};

// Renders the frame of a width by height client area, as the swap chain's
// 8-bit unsigned-normalised back buffer holds it. With a step above 1 only every
// step-th pixel of every step-th row is computed (the image is then width/step
// by height/step): the same pixels, for a quick look during a search.
Image RenderFrame(int width, int height, const CameraState& camera, const Textures& textures, int step = 1,
                  const Sampling& sampling = {});

// Writes an image as binary PPM (P6); a file that cannot be opened is skipped.
void WritePpm(const std::string& path, const Image& image);

}  // namespace reference
