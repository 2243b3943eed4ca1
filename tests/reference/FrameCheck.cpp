// Judges a screenshot of the program as a whole against the reference frame.
//
//   FrameCheck compare SHOT.ppm BITMAPS YAW X Z
//       the frame of a known camera state
//   FrameCheck turn SHOT.ppm BITMAPS YAW X Z FROM_MS TO_MS [either-way]
//       the frame after turning left (A; D for negative times) for between
//       FROM_MS and TO_MS
//   FrameCheck walk SHOT.ppm BITMAPS YAW X Z FROM_MS TO_MS [either-way]
//       the frame after walking forward (W; S for negative times) along YAW
//
// With either-way the times from -TO_MS to -FROM_MS are searched too, so that
// the fit tells a turn or walk from its opposite. A turn is searched over one
// full turn at most (half of one either way), as its headings repeat.
// BITMAPS is the folder of ceiling.bmp, floor.bmp and wall.bmp. A held key
// counts in whole frames, so the turn and the walk search the states reached
// by every time in the range for the one that fits the screenshot best, and
// print it as "fitted=turn for MS ms". It prints the figures of the comparison
// and "state=YAW X Z" of the frame it compared with, and exits 0 only when the
// frame matches within the tolerance.
// REFERENCE_PICTURE names a file that receives the reference frame (PPM).
#include "ReferenceFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using reference::CameraState;
using reference::Image;
using reference::Textures;

// A quarter turn and one cell (2 units) per second.
constexpr double TURN_PER_MS = 3.14159265358979323846 / 2000.0;
constexpr double HALF_TURN_MS = 2000.0;
constexpr double WALK_PER_MS = 0.002;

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
// which a moved picture is off.
constexpr double TIE_SHIFT = 1.0 / 128;

bool ReadPpm(const std::string& path, Image& image)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    int maximum = 0;
    const bool header = std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &maximum) == 3 &&
                        maximum == 255 && std::fgetc(file) != EOF;
    if (header && image.width > 0 && image.height > 0) {
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    }
    const bool complete = header && !image.rgb.empty() &&
                          std::fread(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    std::fclose(file);
    return complete;
}

void WritePpm(const std::string& path, const Image& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file != nullptr) {
        std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
        std::fwrite(image.rgb.data(), 1, image.rgb.size(), file);
        std::fclose(file);
    }
}

struct Difference {
    double mean;      // mean absolute difference per channel, in levels of 255
    double offShare;  // share of pixels with a channel more than OFF_LEVELS off
};

// Whether a pixel is more than OFF_LEVELS off in a channel.
bool Off(const uint8_t* expected, const uint8_t* actual)
{
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(expected[channel] - actual[channel]) > OFF_LEVELS) {
            return true;
        }
    }
    return false;
}

// Compares the reference with the screenshot's pixels at the same places: the
// reference may be a sampled one (every step-th pixel). A pixel off the
// reference that matches one of the near frames (full ones, of step 1) is not
// counted off.
Difference Compare(const Image& shot, const Image& frame, int step, const std::vector<Image>& nearFrames = {})
{
    double total = 0;
    size_t off = 0;
    for (int row = 0; row < frame.height; ++row) {
        for (int column = 0; column < frame.width; ++column) {
            const size_t at = (static_cast<size_t>(row) * frame.width + column) * 3;
            const uint8_t* expected = &frame.rgb[at];
            const uint8_t* actual =
                &shot.rgb[(static_cast<size_t>(row) * step * shot.width + static_cast<size_t>(column) * step) * 3];
            for (int channel = 0; channel < 3; ++channel) {
                total += std::abs(expected[channel] - actual[channel]);
            }
            if (Off(expected, actual) &&
                std::all_of(nearFrames.begin(), nearFrames.end(),
                            [&](const Image& near) { return Off(&near.rgb[at], actual); })) {
                ++off;
            }
        }
    }
    const double pixels = static_cast<double>(frame.width) * frame.height;
    return {total / (pixels * 3), off / pixels};
}

// Searches the times FROM_MS to TO_MS (and -TO_MS to -FROM_MS, either way) for
// the state whose frame fits the screenshot best: first every 4 ms on a sparse
// grid of pixels, then every half millisecond around the best on a denser one,
// and last every tenth of a millisecond on every pixel (a long edge seen a
// pixel away is off all along).
double FitTime(const Image& shot, const Textures& textures, double fromMs, double toMs, bool eitherWay,
               const std::function<CameraState(double)>& stateAt)
{
    double best = fromMs;
    double bestMisfit = -1;
    // Moves best to the time from FROM to TO, every STEP_MS, that fits better
    // on every gridStep-th pixel.
    auto search = [&](double from, double to, double stepMs, int gridStep) {
        for (double ms = from; ms <= to + stepMs / 2; ms += stepMs) {
            const Image frame = reference::RenderFrame(shot.width, shot.height, stateAt(ms), textures, gridStep);
            const double misfit = Compare(shot, frame, gridStep).mean;
            if (bestMisfit < 0 || misfit < bestMisfit) {
                best = ms;
                bestMisfit = misfit;
            }
        }
    };
    auto refine = [&](double stepMs, int gridStep) {
        const double around = best;
        bestMisfit = -1;
        search(around - stepMs * 8, around + stepMs * 8, stepMs, gridStep);
    };
    search(fromMs, toMs, 4, 8);
    if (eitherWay) {
        search(-toMs, -fromMs, 4, 8);
    }
    refine(0.5, 2);
    refine(0.1, 1);
    return best;
}

int Usage()
{
    std::fprintf(stderr, "usage: FrameCheck compare SHOT.ppm BITMAPS YAW X Z\n"
                         "       FrameCheck turn|walk SHOT.ppm BITMAPS YAW X Z FROM_MS TO_MS [either-way]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 7) {
        return Usage();
    }
    const std::string command = argv[1];
    const CameraState start = {std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6])};
    Image shot;
    if (!ReadPpm(argv[2], shot)) {
        std::fprintf(stderr, "cannot read the screenshot %s\n", argv[2]);
        return 2;
    }
    const Textures textures = reference::LoadTextures(argv[3]);
    if (textures.ceiling.size == 0 || textures.floor.size == 0 || textures.wall.size == 0) {
        std::fprintf(stderr, "cannot read the bitmaps in %s\n", argv[3]);
        return 2;
    }

    CameraState state = start;
    if (command == "turn" || command == "walk") {
        const bool eitherWay = argc == 10 && std::string(argv[9]) == "either-way";
        if (argc < 9 || (argc == 10 && !eitherWay) || argc > 10) {
            return Usage();
        }
        const bool turn = command == "turn";
        auto stateAt = [&](double ms) {
            if (turn) {
                return CameraState{start.yaw + TURN_PER_MS * ms, start.x, start.z};
            }
            const double distance = WALK_PER_MS * ms;
            return CameraState{start.yaw, start.x - std::sin(start.yaw) * distance,
                               start.z + std::cos(start.yaw) * distance};
        };
        const double fromMs = std::atof(argv[7]);
        double toMs = std::atof(argv[8]);
        if (turn) {
            // A heading looks the same a full turn on, so one picture tells a
            // turn only within a full turn: the search spans no more than that,
            // lest it take a turn the other way round for the one made.
            toMs = std::max(fromMs, std::min(toMs, eitherWay ? HALF_TURN_MS : fromMs + 2 * HALF_TURN_MS));
        }
        const double ms = FitTime(shot, textures, fromMs, toMs, eitherWay, stateAt);
        state = stateAt(ms);
        std::printf("fitted=%s for %.2f ms\n", turn ? "turn" : "walk", ms);
    } else if (command != "compare") {
        return Usage();
    }

    const Image frame = reference::RenderFrame(shot.width, shot.height, state, textures);
    if (const char* picture = std::getenv("REFERENCE_PICTURE")) {
        WritePpm(picture, frame);
    }
    std::vector<Image> nearFrames;
    for (const reference::Shift shift : {reference::Shift{-TIE_SHIFT, 0}, reference::Shift{TIE_SHIFT, 0},
                                         reference::Shift{0, -TIE_SHIFT}, reference::Shift{0, TIE_SHIFT}}) {
        nearFrames.push_back(reference::RenderFrame(shot.width, shot.height, state, textures, 1, shift));
    }
    const Difference difference = Compare(shot, frame, 1, nearFrames);
    const bool matches = difference.mean <= MEAN_LIMIT && difference.offShare <= OFF_SHARE_LIMIT;
    std::printf("state=%.6f %.6f %.6f\n", state.yaw, state.x, state.z);
    std::printf("size=%dx%d mean=%.3f off=%.4f%% (limits %.2f and %.2f%%, off meaning above %d levels) %s\n",
                shot.width, shot.height, difference.mean, difference.offShare * 100, MEAN_LIMIT,
                OFF_SHARE_LIMIT * 100, OFF_LEVELS, matches ? "matches" : "DOES NOT MATCH");
    return matches ? 0 : 1;
}
