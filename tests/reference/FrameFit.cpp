#include "FrameFit.h"

#include "FrameJudge.h"

#include <algorithm>
#include <cmath>

namespace reference {

CameraState StateAfter(Motion motion, const CameraState& start, double ms)
{
    if (motion == Motion::Turn) {
        return CameraState{start.yaw + TURN_PER_MS * ms, start.x, start.z};
    }
    const double distance = WALK_PER_MS * ms;
    return CameraState{start.yaw, start.x - std::sin(start.yaw) * distance, start.z + std::cos(start.yaw) * distance};
}

// First every 4 ms on a sparse grid of pixels, then every half millisecond
// around the best on a denser one, and last every tenth of a millisecond on
// every pixel (a long edge seen a pixel away is off all along).
double FitTime(const Image& picture, const Textures& textures, double fromMs, double toMs, bool eitherWay,
               const std::function<CameraState(double)>& stateAt)
{
    double best = fromMs;
    double bestMisfit = -1;
    // Moves best to the time from FROM to TO, every STEP_MS, that fits better
    // on every gridStep-th pixel.
    auto search = [&](double from, double to, double stepMs, int gridStep) {
        for (double ms = from; ms <= to + stepMs / 2; ms += stepMs) {
            const Image frame = RenderFrame(picture.width, picture.height, stateAt(ms), textures, gridStep);
            const double misfit = Compare(picture, frame, gridStep).mean;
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

Fit FitMotion(const Image& picture, const Textures& textures, Motion motion, const CameraState& start,
              double fromMs, double toMs, bool eitherWay)
{
    if (motion == Motion::Turn) {
        // A heading looks the same a full turn on, so one picture tells a
        // turn only within a full turn: the search spans no more than that,
        // lest it take a turn the other way round for the one made.
        toMs = std::max(fromMs, std::min(toMs, eitherWay ? HALF_TURN_MS : fromMs + 2 * HALF_TURN_MS));
    }
    const double ms = FitTime(picture, textures, fromMs, toMs, eitherWay,
                              [&](double at) { return StateAfter(motion, start, at); });
    return {ms, StateAfter(motion, start, ms)};
}

}  // namespace reference
