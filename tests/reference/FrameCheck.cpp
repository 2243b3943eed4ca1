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
#include "FrameJudge.h"
#include "ReferenceFrame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using reference::CameraState;
using reference::Compare;
using reference::Image;
using reference::Textures;

// A quarter turn and one cell (2 units) per second.
constexpr double TURN_PER_MS = 3.14159265358979323846 / 2000.0;
constexpr double HALF_TURN_MS = 2000.0;
constexpr double WALK_PER_MS = 0.002;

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

    const reference::Judgement judgement = reference::JudgeWholeFrame(shot, state, textures);
    if (const char* picture = std::getenv("REFERENCE_PICTURE")) {
        reference::WritePpm(picture, judgement.frame);
    }
    std::printf("state=%.6f %.6f %.6f\n", state.yaw, state.x, state.z);
    std::printf("%s\n", reference::Describe(shot, judgement).c_str());
    return judgement.matches ? 0 : 1;
}
