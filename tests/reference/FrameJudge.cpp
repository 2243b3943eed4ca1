/*
 * Compares a picture with a reference frame pixel by pixel and judges a whole frame against it.
 * Compare reads the picture at every step-th pixel. Each pixel's summed channel difference is the
 * least over the reference and the near frames, and it counts as off only when it is off from all
 * of them. JudgeWholeFrame renders the reference at the picture's size and compares once. It
 * renders the near frames and compares again only when that first result fails. Describe turns a
 * judgement into one line of text.
 */
#include "FrameJudge.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace reference {

bool Off(const uint8_t* expected, const uint8_t* actual)
{
    for (int channel = 0; channel < 3; ++channel) {
        // The bytes promote to int before subtracting, so the difference runs from -255 to 255
        // without wrapping: 200 against 191 is 9 and off, 200 against 192 is 8 and not.
        if (std::abs(expected[channel] - actual[channel]) > OFF_LEVELS) {
            return true;
        }
    }
    return false;
}

namespace {

// The levels by which a pixel differs, summed over its channels.
int Levels(const uint8_t* expected, const uint8_t* actual)
{
    // Runs from 0 to 765, three channels of up to 255 each.
    return std::abs(expected[0] - actual[0]) + std::abs(expected[1] - actual[1]) + std::abs(expected[2] - actual[2]);
}

}  // namespace

Difference Compare(const Image& picture, const Image& frame, int step, const std::vector<Image>& nearFrames)
{
    double total = 0;
    size_t off = 0;
    for (int row = 0; row < frame.height; ++row) {
        for (int column = 0; column < frame.width; ++column) {
            // The index is in the frame's layout, and the near frames are read at the same index,
            // so they must share the frame's width and height.
            const size_t at = (static_cast<size_t>(row) * frame.width + column) * 3;
            const uint8_t* expected = &frame.rgb[at];
            // With step 2, the frame's pixel at row 1, column 1 is set against the picture's pixel
            // at row 2, column 2.
            const uint8_t* actual = &picture.rgb[(static_cast<size_t>(row) * step * picture.width +
                                                  static_cast<size_t>(column) * step) * 3];
            int levels = Levels(expected, actual);
            for (const Image& near : nearFrames) {
                levels = std::min(levels, Levels(&near.rgb[at], actual));
            }
            // Summed over channels, so the division below by three times the pixel count gives the
            // mean per channel: one pixel 30 levels off in a 10x10 frame gives 30 / 300 = 0.1.
            total += levels;
            // With no near frames, all_of holds on the empty range, so the reference alone
            // decides.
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

Judgement JudgeWholeFrame(const Image& picture, const CameraState& state, const Textures& textures)
{
    Judgement judgement;
    // Rendered with the default step and sampling at the picture's own size, so Compare can use
    // step 1.
    judgement.frame = RenderFrame(picture.width, picture.height, state, textures);
    judgement.difference = Compare(picture, judgement.frame, 1);
    // The near frames can only lower the figures: where the frame alone
    // passes with no pixel off, they are not drawn.
    if (judgement.difference.offShare > 0 || judgement.difference.mean > MEAN_LIMIT) {
        // Each pixel sampled TIE_SHIFT away, and at its centre and those
        // places again with the farther of two surfaces taking the depth ties.
        std::vector<Image> nearFrames;
        // The centre entry is skipped for the plain render, because judgement.frame already is
        // that frame; it yields only the hidden-reach render. That makes four shifted frames and
        // five hidden-reach frames, nine in all.
        const Sampling shifts[] = {{0, 0}, {-TIE_SHIFT, 0}, {TIE_SHIFT, 0}, {0, -TIE_SHIFT}, {0, TIE_SHIFT}};
        for (Sampling sampling : shifts) {
            if (sampling.shiftX != 0 || sampling.shiftY != 0) {
                nearFrames.push_back(RenderFrame(picture.width, picture.height, state, textures, 1, sampling));
            }
            // sampling is a copy from the loop, so this leaves the array unchanged for later
            // passes.
            sampling.hiddenReach = TIE_SHIFT;
            nearFrames.push_back(RenderFrame(picture.width, picture.height, state, textures, 1, sampling));
        }
        // Still measured against the unshifted frame, which stays the reference that is returned
        // and written out.
        judgement.difference = Compare(picture, judgement.frame, 1, nearFrames);
    }
    // Both limits are inclusive: a mean of exactly 0.2 still matches.
    judgement.matches = judgement.difference.mean <= MEAN_LIMIT && judgement.difference.offShare <= OFF_SHARE_LIMIT;
    return judgement;
}

std::string Describe(const Image& picture, const Judgement& judgement)
{
    // snprintf cuts the text to fit these 200 bytes rather than overrun them.
    char text[200];
    std::snprintf(text, sizeof text, "size=%dx%d mean=%.3f off=%.4f%% (limits %.2f and %.2f%%, off meaning above %d levels) %s",
                  picture.width, picture.height, judgement.difference.mean, judgement.difference.offShare * 100,
                  MEAN_LIMIT, OFF_SHARE_LIMIT * 100, OFF_LEVELS, judgement.matches ? "matches" : "DOES NOT MATCH");
    return text;
}

}  // namespace reference
