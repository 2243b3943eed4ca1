/*
 * Exposes the reference renderer, the frame judge and the time fits as C functions over an opaque
 * texture handle. JudgeLoadTextures creates that handle on the heap, and JudgeFreeTextures must
 * release it after its last use. Each other call first checks its arguments and copies the
 * caller's bytes into an Image. It then runs the C++ code inside a try that turns any exception
 * into -1 or NaN, and only then writes results through the output pointers that are not null.
 * JudgeLimits needs no handle.
 */
#include "JudgeLibrary.h"

#include "FrameFit.h"
#include "FrameJudge.h"
#include "ReferenceFrame.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

using reference::CameraState;
using reference::Image;
using reference::Textures;

bool Usable(const void* textures, const uint8_t* rgb, int width, int height)
{
    return textures != nullptr && rgb != nullptr && width > 0 && height > 0;
}

// Times beyond the doubles' whole milliseconds would never step on.
bool UsableTimes(double fromMs, double toMs)
{
    // NaN and infinities fail isfinite. A single time, fromMs equal to toMs, is allowed.
    return std::isfinite(fromMs) && std::isfinite(toMs) && fromMs <= toMs && std::fabs(fromMs) < 1e12 &&
           std::fabs(toMs) < 1e12;
}

Image Picture(const uint8_t* rgb, int width, int height)
{
    Image picture;
    picture.width = width;
    picture.height = height;
    // The product is taken in size_t, so it cannot overflow int. The caller's buffer must hold all
    // of it: 320x180 reads 172800 bytes.
    picture.rgb.assign(rgb, rgb + static_cast<size_t>(width) * height * 3);
    return picture;
}

}  // namespace

extern "C" {

void* JudgeLoadTextures(const char* folder)
{
    if (folder == nullptr) {
        return nullptr;
    }
    // Allocation or loading may throw, and no exception may cross the C boundary.
    try {
        Textures* textures = new Textures(reference::LoadTextures(folder));
        // A bitmap that fails to load keeps a size of zero, so any one such bitmap frees the whole
        // set and yields null.
        if (textures->ceiling.size == 0 || textures->floor.size == 0 || textures->wall.size == 0) {
            delete textures;
            return nullptr;
        }
        return textures;
    } catch (...) {
        return nullptr;
    }
}

void JudgeFreeTextures(void* textures)
{
    // Deleting a null pointer does nothing, so a failed load may be freed too.
    delete static_cast<Textures*>(textures);
}

int JudgeCompare(void* textures, const uint8_t* rgb, int width, int height, double yaw, double x, double z,
                 double* mean, double* offShare, uint8_t* referenceOut)
{
    if (!Usable(textures, rgb, width, height)) {
        return -1;
    }
    try {
        const Image picture = Picture(rgb, width, height);
        // The state is built in the header's order of yaw, x and z.
        const reference::Judgement judgement =
            reference::JudgeWholeFrame(picture, CameraState{yaw, x, z}, *static_cast<const Textures*>(textures));
        if (mean != nullptr) {
            *mean = judgement.difference.mean;
        }
        if (offShare != nullptr) {
            *offShare = judgement.difference.offShare;
        }
        if (referenceOut != nullptr) {
            // The frame was rendered at the picture's size, so this copies exactly width * height
            // * 3 bytes.
            std::memcpy(referenceOut, judgement.frame.rgb.data(), judgement.frame.rgb.size());
        }
        return judgement.matches ? 1 : 0;
    } catch (...) {
        return -1;
    }
}

int JudgeRender(void* textures, int width, int height, double yaw, double x, double z, uint8_t* rgbOut)
{
    // Usable is not used here because there is no input picture, only an output buffer.
    if (textures == nullptr || rgbOut == nullptr || width <= 0 || height <= 0) {
        return -1;
    }
    try {
        const Image frame =
            reference::RenderFrame(width, height, CameraState{yaw, x, z}, *static_cast<const Textures*>(textures));
        std::memcpy(rgbOut, frame.rgb.data(), frame.rgb.size());
        return 1;
    } catch (...) {
        return -1;
    }
}

double JudgeFit(void* textures, const uint8_t* rgb, int width, int height, int walk, double yaw, double x, double z,
                double fromMs, double toMs, int eitherWay, double* stateOut)
{
    if (!Usable(textures, rgb, width, height) || !UsableTimes(fromMs, toMs)) {
        // NaN reports failure, because any finite value is a fitted time, so callers must test
        // with isnan.
        return std::numeric_limits<double>::quiet_NaN();
    }
    try {
        const reference::Fit fit =
            reference::FitMotion(Picture(rgb, width, height), *static_cast<const Textures*>(textures),
                                 walk != 0 ? reference::Motion::Walk : reference::Motion::Turn, CameraState{yaw, x, z},
                                 fromMs, toMs, eitherWay != 0);
        if (stateOut != nullptr) {
            stateOut[0] = fit.state.yaw;
            stateOut[1] = fit.state.x;
            stateOut[2] = fit.state.z;
        }
        return fit.ms;
    } catch (...) {
        return std::numeric_limits<double>::quiet_NaN();
    }
}

int JudgeFitArc(void* textures, const uint8_t* rgb, int width, int height, double yaw, double x, double z,
                const double* msFrom, const double* msTo, double* msInOut, double* stateOut)
{
    // The three ranges and the guess are each three doubles.
    if (!Usable(textures, rgb, width, height) || msFrom == nullptr || msTo == nullptr || msInOut == nullptr) {
        return -1;
    }
    for (int part = 0; part < 3; ++part) {
        // The guess must be finite, but this check does not require it to lie within its range.
        if (!UsableTimes(msFrom[part], msTo[part]) || !std::isfinite(msInOut[part])) {
            return -1;
        }
    }
    try {
        const reference::ArcFit fit = reference::FitArc(
            Picture(rgb, width, height), *static_cast<const Textures*>(textures), CameraState{yaw, x, z},
            reference::Arc{msInOut[0], msInOut[1], msInOut[2]}, reference::Arc{msFrom[0], msFrom[1], msFrom[2]},
            reference::Arc{msTo[0], msTo[1], msTo[2]});
        // These writes follow the only call that can throw, so on any -1 the caller's guess is
        // left unchanged.
        msInOut[0] = fit.arc.beforeMs;
        msInOut[1] = fit.arc.turnMs;
        msInOut[2] = fit.arc.afterMs;
        if (stateOut != nullptr) {
            stateOut[0] = fit.state.yaw;
            stateOut[1] = fit.state.x;
            stateOut[2] = fit.state.z;
        }
        return 1;
    } catch (...) {
        return -1;
    }
}

// Reports the same constants that JudgeCompare judges by, so the host can print or apply them
// itself.
void JudgeLimits(double* meanLimit, double* offShareLimit, int* offLevels)
{
    if (meanLimit != nullptr) {
        *meanLimit = reference::MEAN_LIMIT;
    }
    if (offShareLimit != nullptr) {
        *offShareLimit = reference::OFF_SHARE_LIMIT;
    }
    if (offLevels != nullptr) {
        *offLevels = reference::OFF_LEVELS;
    }
}

}  // extern "C"
