#pragma once

// The fit of a screenshot taken after a held key: which time of turning or
// walking from a known state gives the frame that fits it best. A held key
// counts in whole frames, so its time is not known to the millisecond: the
// fit searches the states reached by every time in a range. Used by the
// host's judge library (JudgeLibrary.h).

#include "ReferenceFrame.h"

#include <functional>

namespace reference {

// A quarter turn and one cell (2 units) per second.
constexpr double TURN_PER_MS = 3.14159265358979323846 / 2000.0;
constexpr double HALF_TURN_MS = 2000.0;
constexpr double WALK_PER_MS = 0.002;

// Turning left (A; D for negative times) or walking forward (W; S for
// negative times) along the start's heading.
enum class Motion { Turn, Walk };

// The state after MS milliseconds of the motion from START.
CameraState StateAfter(Motion motion, const CameraState& start, double ms);

// Searches the times FROM_MS to TO_MS (and -TO_MS to -FROM_MS, either way) for
// the state whose frame fits the picture best, and returns that time.
double FitTime(const Image& picture, const Textures& textures, double fromMs, double toMs, bool eitherWay,
               const std::function<CameraState(double)>& stateAt);

struct Fit {
    double ms;
    CameraState state;
};

// FitTime over the states of the motion from START. A turn is searched over
// one full turn at most (half of one either way), as its headings repeat.
Fit FitMotion(const Image& picture, const Textures& textures, Motion motion, const CameraState& start,
              double fromMs, double toMs, bool eitherWay);

}  // namespace reference
