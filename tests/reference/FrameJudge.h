#pragma once

// The judgement of a whole frame of the program against the reference frame,
// shared by the end-to-end tests (screenshots, through the host-built
// library) and the device tests (back buffers).

#include "ReferenceFrame.h"

#include <string>
#include <vector>

namespace reference {

// A pixel is off when one of its channels differs by more than OFF_LEVELS.
// Measured with Mesa's llvmpipe (OpenGL) and lavapipe (Vulkan) under Wine 8,
// a frame of the program differs from the reference by at most one level in
// all but a few pixels, and those lie on edges that pass exactly through pixel
// centres, where the rasterisers' tie rules decide. The limits leave room for
// another rasteriser's rounding, and for nothing like a moved, stretched or
// flipped picture.
constexpr int OFF_LEVELS = 8;
constexpr double MEAN_LIMIT = 0.2;
constexpr double OFF_SHARE_LIMIT = 0.001;

// A rasteriser places vertices on a grid of 1/256 pixel (Direct3D 11's eight
// bits of sub-pixel precision), so an edge that passes closer than that to a
// pixel centre may cover the pixel on one rasteriser and not on another. One
// such edge, a wall's corner down the screen, is at 320x180 alone above
// OFF_SHARE_LIMIT. So a pixel is off only where it also differs from each of
// the frames sampled TIE_SHIFT from the centres, across and down, either way:
// enough to cover the snapping, and under a hundredth of the whole pixel by
// which a moved picture is off. Where two surfaces meet, a wall's side face
// hidden behind the next wall's front, their depths are equal along the seam,
// and a pixel centre that near it may show the hidden one: so the frames with
// the farther surface taking the pixels within TIE_SHIFT of where the depths
// cross are near frames too.
constexpr double TIE_SHIFT = 1.0 / 128;

struct Difference {
    double mean;      // mean absolute difference per channel, in levels of 255
    double offShare;  // share of pixels with a channel more than OFF_LEVELS off
};

// Whether a pixel is more than OFF_LEVELS off in a channel.
bool Off(const uint8_t* expected, const uint8_t* actual);

// Compares the reference with the picture's pixels at the same places: the
// reference may be a sampled one (every step-th pixel). A pixel off the
// reference that matches one of the near frames (full ones, of step 1) is not
// counted off, and each pixel adds to the mean only what it differs from the
// nearest of them: a tie along a whole column of a 320x180 picture (180
// pixels that an edge within a 500th of a pixel of their centres leaves on
// the other side, by some 90 levels each) would alone raise the mean to 0.3.
Difference Compare(const Image& picture, const Image& frame, int step, const std::vector<Image>& nearFrames = {});

struct Judgement {
    Image frame;  // the reference frame
    Difference difference;
    bool matches;
};

// The whole picture against the reference frame of the camera state at the
// picture's size, with ties judged against the frames sampled TIE_SHIFT away.
Judgement JudgeWholeFrame(const Image& picture, const CameraState& state, const Textures& textures);

// "size=WxH mean=... off=...% (limits ...) matches" (or DOES NOT MATCH).
std::string Describe(const Image& picture, const Judgement& judgement);

}  // namespace reference
