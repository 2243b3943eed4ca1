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
// the state whose frame fits the picture best, and returns that time: to a
// fiftieth of a millisecond where FINEST, else to half of one.
double FitTime(const Image& picture, const Textures& textures, double fromMs, double toMs, bool eitherWay,
               const std::function<CameraState(double)>& stateAt, bool finest = true);

struct Fit {
    double ms;
    CameraState state;
};

// A walk with a turn left along the way (W held throughout, A for a while):
// the walk before the turn, the turn while walking, and the walk after it.
struct Arc {
    double beforeMs;
    double turnMs;
    double afterMs;
};

// The state at the end of the arc from START (a negative turn turns right).
CameraState StateAfterArc(const CameraState& start, const Arc& arc);

struct ArcFit {
    Arc arc;
    CameraState state;
};

// FitTime over the states of the motion from START. A turn is searched over
// one full turn at most (half of one either way), as its headings repeat.
Fit FitMotion(const Image& picture, const Textures& textures, Motion motion, const CameraState& start,
              double fromMs, double toMs, bool eitherWay);

// The arc whose frame fits the picture best, each of its three times within
// FROM to TO: from GUESS, sought along the trades of the turn against the walk
// before it and the walk after it, then each time along its range, then all
// three by a downhill simplex.
ArcFit FitArc(const Image& picture, const Textures& textures, const CameraState& start, const Arc& guess,
              const Arc& from, const Arc& to);

}  // namespace reference
