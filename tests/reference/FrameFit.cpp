#include "FrameFit.h"

#include "FrameJudge.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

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
// around the best on a denser one, and last (FINEST) every tenth and then every
// fiftieth of a millisecond on (nearly) every pixel: a long edge a twentieth of
// a pixel out flips every pixel whose centre it passes that near, which is
// enough edges to reach the share of pixels that a match allows. The grids
// keep their number of pixels on a larger picture, where a search on every
// pixel would take many times as long and tell no more: the sparse ones those
// of a picture 320 wide, the finest ones those of one 640 wide.
double FitTime(const Image& picture, const Textures& textures, double fromMs, double toMs, bool eitherWay,
               const std::function<CameraState(double)>& stateAt, bool finest)
{
    const int sparse = std::max(1, picture.width / 320);
    const int fine = std::max(1, picture.width / 640);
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
    search(fromMs, toMs, 4, 8 * sparse);
    if (eitherWay) {
        search(-toMs, -fromMs, 4, 8 * sparse);
    }
    refine(0.5, 2 * sparse);
    if (finest) {
        refine(0.1, fine);
        refine(0.02, fine);
    }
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

CameraState StateAfterArc(const CameraState& start, const Arc& arc)
{
    const CameraState walked = StateAfter(Motion::Walk, start, arc.beforeMs);
    // Walking while the heading turns at a steady rate: the integral of the
    // walking direction (-sin, cos) over the turn, whichever way it goes.
    const double yaw = walked.yaw + TURN_PER_MS * arc.turnMs;
    const double radius = WALK_PER_MS / TURN_PER_MS * (arc.turnMs < 0 ? -1.0 : 1.0);
    const CameraState turned{yaw, walked.x + radius * (std::cos(yaw) - std::cos(walked.yaw)),
                             walked.z + radius * (std::sin(yaw) - std::sin(walked.yaw))};
    return StateAfter(Motion::Walk, turned, arc.afterMs);
}

namespace {

Arc Along(const Arc& origin, const Arc& direction, double ms)
{
    return Arc{origin.beforeMs + direction.beforeMs * ms, origin.turnMs + direction.turnMs * ms,
               origin.afterMs + direction.afterMs * ms};
}

constexpr double Arc::*ARC_PARTS[] = {&Arc::turnMs, &Arc::afterMs, &Arc::beforeMs};

}  // namespace

ArcFit FitArc(const Image& picture, const Textures& textures, const CameraState& start, const Arc& guess,
              const Arc& givenFrom, const Arc& givenTo)
{
    // A full circle while walking comes back to where it began, heading and
    // all: the turn is searched within one, lest it be taken a circle out.
    const Arc from = givenFrom;
    Arc to = givenTo;
    to.turnMs = std::min(to.turnMs, from.turnMs + 4 * HALF_TURN_MS - 1);
    Arc guessed = guess;
    guessed.turnMs = std::min(guessed.turnMs, to.turnMs);
    // The misfit of an arc's frame on every second pixel of a picture 320
    // wide (so many on a larger one), and beyond the ranges none better than
    // the worst.
    const int grid = 2 * std::max(1, picture.width / 320);
    auto misfit = [&](const Arc& arc) {
        for (double Arc::*part : ARC_PARTS) {
            if (arc.*part < from.*part || arc.*part > to.*part) {
                return std::numeric_limits<double>::max();
            }
        }
        const Image frame = RenderFrame(picture.width, picture.height, StateAfterArc(start, arc), textures, grid);
        return Compare(picture, frame, grid).mean;
    };
    auto axis = [](double Arc::*part) {
        Arc direction{0, 0, 0};
        direction.*part = 1;
        return direction;
    };
    // The best arc on the line from ORIGIN along DIRECTION, between FROM_MS
    // and TO_MS along it, cut to the ranges of the times.
    auto line = [&](const Arc& origin, const Arc& direction, double fromMs, double toMs, bool finest) {
        for (double Arc::*part : ARC_PARTS) {
            if (direction.*part != 0) {
                const double a = (from.*part - origin.*part) / direction.*part;
                const double b = (to.*part - origin.*part) / direction.*part;
                fromMs = std::max(fromMs, std::min(a, b));
                toMs = std::min(toMs, std::max(a, b));
            }
        }
        if (fromMs > toMs) {
            return origin;
        }
        const double ms = FitTime(picture, textures, fromMs, toMs, false,
                                  [&](double at) { return StateAfterArc(start, Along(origin, direction, at)); }, finest);
        return Along(origin, direction, ms);
    };

    // A long frame in progress at the turn key's press or release counts
    // wholly on one side of it: it trades the turn against the walk before
    // or after it, the walk's whole time kept. Those two trades first, in
    // the order that fits better ...
    const Arc pressTraded{-1, 1, 0};
    const Arc releaseTraded{0, 1, -1};
    const Arc pressFirst = line(line(guessed, pressTraded, -1e12, 1e12, false), releaseTraded, -1e12, 1e12, false);
    const Arc releaseFirst = line(line(guessed, releaseTraded, -1e12, 1e12, false), pressTraded, -1e12, 1e12, false);
    Arc arc = misfit(pressFirst) <= misfit(releaseFirst) ? pressFirst : releaseFirst;
    // ... then each time over its whole range, the turn first (the heading
    // changes the picture most) ...
    for (double Arc::*part : ARC_PARTS) {
        arc = line(arc, axis(part), -1e12, 1e12, false);
    }
    // ... then all three together (a downhill simplex), since they trade
    // against each other: a step aside looks much like a little turn ...
    // (Its first steps 40 ms, or a quarter of a narrower range, inwards.)
    constexpr double SIMPLEX_MS = 40;
    constexpr double CLOSE_MS = 0.25;
    constexpr int MOST_STEPS = 400;
    std::vector<std::pair<double, Arc>> simplex = {{misfit(arc), arc}};
    for (double Arc::*part : ARC_PARTS) {
        const double step = std::min(SIMPLEX_MS, (to.*part - from.*part) / 4);
        const Arc corner = Along(arc, axis(part), arc.*part + step <= to.*part ? step : -step);
        simplex.push_back({misfit(corner), corner});
    }
    auto blend = [](const Arc& a, const Arc& b, double t) {  // a + t (b - a)
        return Arc{a.beforeMs + t * (b.beforeMs - a.beforeMs), a.turnMs + t * (b.turnMs - a.turnMs),
                   a.afterMs + t * (b.afterMs - a.afterMs)};
    };
    for (int steps = 0; steps < MOST_STEPS; ++steps) {
        std::sort(simplex.begin(), simplex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        double size = 0;
        for (size_t i = 1; i < simplex.size(); ++i) {
            for (double Arc::*part : ARC_PARTS) {
                size = std::max(size, std::fabs(simplex[i].second.*part - simplex[0].second.*part));
            }
        }
        if (size < CLOSE_MS) {
            break;
        }
        Arc centre{0, 0, 0};
        for (size_t i = 0; i + 1 < simplex.size(); ++i) {
            centre = Along(centre, simplex[i].second, 1.0 / 3);
        }
        auto& worst = simplex.back();
        const Arc reflected = blend(centre, worst.second, -1);
        const double reflectedMisfit = misfit(reflected);
        if (reflectedMisfit < simplex[0].first) {
            const Arc expanded = blend(centre, worst.second, -2);
            const double expandedMisfit = misfit(expanded);
            worst = expandedMisfit < reflectedMisfit ? std::make_pair(expandedMisfit, expanded)
                                                     : std::make_pair(reflectedMisfit, reflected);
        } else if (reflectedMisfit < simplex[simplex.size() - 2].first) {
            worst = {reflectedMisfit, reflected};
        } else {
            const Arc contracted = blend(centre, worst.second, 0.5);
            const double contractedMisfit = misfit(contracted);
            if (contractedMisfit < worst.first) {
                worst = {contractedMisfit, contracted};
            } else {
                for (size_t i = 1; i < simplex.size(); ++i) {
                    simplex[i].second = blend(simplex[0].second, simplex[i].second, 0.5);
                    simplex[i].first = misfit(simplex[i].second);
                }
            }
        }
    }
    std::sort(simplex.begin(), simplex.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    arc = simplex[0].second;
    // ... and last each to a fiftieth of a millisecond on every pixel.
    for (double Arc::*part : ARC_PARTS) {
        arc = line(arc, axis(part), -2, 2, true);
    }
    return {arc, StateAfterArc(start, arc)};
}

}  // namespace reference
