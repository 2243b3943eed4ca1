#pragma once

// The judge of whole frames as a C library for the host, loaded by the
// end-to-end tests (tests/e2e/judge.py). Pictures are 8-bit red, green and
// blue, top row first, width * height * 3 bytes; states are yaw, x and z.
// No C++ exception leaves these functions.

#include <stdint.h>

// Built for the Linux host alone, with the rest of the library hidden.
#if defined(__GNUC__)
#define JUDGE_API __attribute__((visibility("default")))
#else
#define JUDGE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The bitmaps of a folder holding ceiling.bmp, floor.bmp and wall.bmp, or null
// when one of them cannot be read.
JUDGE_API void* JudgeLoadTextures(const char* folder);
JUDGE_API void JudgeFreeTextures(void* textures);

// Judges the picture against the reference frame of the state: 1 when it
// matches, 0 when it does not, -1 on bad arguments or failure. Each output
// may be null; referenceOut receives width * height * 3 bytes.
JUDGE_API int JudgeCompare(void* textures, const uint8_t* rgb, int width, int height, double yaw, double x, double z,
                           double* mean, double* offShare, uint8_t* referenceOut);

// The reference frame of the state at width by height into rgbOut (width *
// height * 3 bytes): 1 on success, -1 on bad arguments or failure.
JUDGE_API int JudgeRender(void* textures, int width, int height, double yaw, double x, double z, uint8_t* rgbOut);

// The time from fromMs to toMs (and -toMs to -fromMs with eitherWay) of a turn
// (walk 0) or a walk (walk 1) from the state whose frame fits the picture
// best; stateOut, which may be null, receives the state then (3 doubles). A
// turn is searched over one full turn at most (half of one either way). NaN on
// bad arguments (fromMs above toMs, a time not finite or past 1e12) or failure.
JUDGE_API double JudgeFit(void* textures, const uint8_t* rgb, int width, int height, int walk, double yaw, double x,
                          double z, double fromMs, double toMs, int eitherWay, double* stateOut);

// The walk with a turn left along the way (FrameFit.h's Arc) from the state
// whose frame fits the picture best: its three times (walk before, turn while
// walking, walk after; msInOut holds the guess and receives the fit), each
// within its range (msFrom to msTo, 3 doubles each). stateOut, which may be
// null, receives the state then. 1 on success, -1 on bad arguments or failure.
JUDGE_API int JudgeFitArc(void* textures, const uint8_t* rgb, int width, int height, double yaw, double x, double z,
                          const double* msFrom, const double* msTo, double* msInOut, double* stateOut);

// The limits of a match: the mean difference per channel, the share of
// pixels off, and the levels above which a channel is off. Each may be null.
JUDGE_API void JudgeLimits(double* meanLimit, double* offShareLimit, int* offLevels);

#ifdef __cplusplus
}
#endif
