#include "Bits.h"
#include "FakeTickCounter.h"
#include "SceneState.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

// Constant-initialised in the scene library, so this reads the start value.
const float YAW_AT_PROGRAM_START = cameraYaw;

namespace {

constexpr float QUARTER_TURN = 1.5707964f;

class CameraTest : public SceneStateTest {
protected:
    // Runs the camera over frames of 16 ms (and one shorter) adding up to totalMs.
    static void HoldFor(int totalMs)
    {
        while (totalMs > 0) {
            frameTime = totalMs < 16 ? totalMs : 16;
            UpdateCamera();
            totalMs -= frameTime;
        }
    }
    static void Press(std::initializer_list<int> keys)
    {
        for (int key : keys) {
            keyDown[key] = 1;
        }
    }
};

TEST_F(CameraTest, StartHeadingAndRatesHaveTheirExactBits)
{
    EXPECT_EQ(Bits(YAW_AT_PROGRAM_START), 0xBFC90FDBu);
    EXPECT_EQ(Bits(turnSpeed), 0x3ACDE32Eu);
    EXPECT_EQ(walkSpeed, 0.002f);
}

struct HeldKeysCase {
    const char* name;
    float startYaw;
    std::vector<int> keys;
    float yawChange;
    float xChange;
    float zChange;
};

TEST_F(CameraTest, HeldKeysForOneSecond)
{
    const float START = YAW_AT_PROGRAM_START;
    // At a yaw of 0.5 the heading (-sin 0.5, 0, cos 0.5) has both components,
    // so a walk's x and z steps both show, with their signs.
    const float TURNED = 0.5f;
    const float SIDE = 2.0f * 0.47942554f;
    const float AHEAD = 2.0f * 0.87758256f;
    const std::vector<HeldKeysCase> cases = {
        {"nothing held", START, {}, 0.0f, 0.0f, 0.0f},
        {"A turns a quarter to the left", START, {'A'}, QUARTER_TURN, 0.0f, 0.0f},
        {"D turns a quarter to the right", START, {'D'}, -QUARTER_TURN, 0.0f, 0.0f},
        {"W walks one cell along +X", START, {'W'}, 0.0f, 2.0f, 0.0f},
        {"S walks one cell back", START, {'S'}, 0.0f, -2.0f, 0.0f},
        {"W walks one cell along a turned heading", TURNED, {'W'}, 0.0f, -SIDE, AHEAD},
        {"S walks one cell back from a turned heading", TURNED, {'S'}, 0.0f, SIDE, -AHEAD},
        {"A and D cancel", START, {'A', 'D'}, 0.0f, 0.0f, 0.0f},
        {"W and S cancel", START, {'W', 'S'}, 0.0f, 0.0f, 0.0f},
        {"W and S cancel at a turned heading", TURNED, {'W', 'S'}, 0.0f, 0.0f, 0.0f},
        {"arrows, Q, Shift and lower-case codes do nothing", START,
         {0x25, 0x26, 0x27, 0x28, 'Q', 0x10, 'a', 'w'}, 0.0f, 0.0f, 0.0f},
    };
    for (const HeldKeysCase& keysCase : cases) {
        SCOPED_TRACE(keysCase.name);
        std::memset(keyDown, 0, sizeof keyDown);
        cameraYaw = keysCase.startYaw;
        cameraPosition = Float3{2.0f, 0.0f, -10.0f};
        for (int key : keysCase.keys) {
            keyDown[key] = 1;
        }

        HoldFor(1000);

        // 63 frames, each rounded to float: a few units in the last place.
        EXPECT_NEAR(cameraYaw, keysCase.startYaw + keysCase.yawChange, 2e-5f);
        EXPECT_NEAR(cameraPosition.x, 2.0f + keysCase.xChange, 2e-5f);
        EXPECT_EQ(cameraPosition.y, 0.0f);
        EXPECT_NEAR(cameraPosition.z, -10.0f + keysCase.zChange, 2e-5f);
    }
}

struct PrecisionCase {
    const char* name;
    float yaw;
    float x;
    float z;
    std::vector<int> keys;
    int32_t frameTime;
    uint32_t yawBits;
    uint32_t xBits;
    uint32_t zBits;
};

TEST_F(CameraTest, OneStepFormsProductsAndSumsInDoubleAndRoundsOnceWhenStored)
{
    // At the first six frame times a camera computed wholly in single
    // precision stores a value one unit in the last place away from each pinned
    // coordinate. The others pin single steps: the start step of a frame, a
    // z step too small to show against -10 that does show near the origin, a
    // slow frame, and a turn applied before the walk of the same frame.
    const uint32_t X = 0x40000000u;  // 2.0f
    const uint32_t Z = 0xC1200000u;  // -10.0f
    const uint32_t START = 0xBFC90FDBu;
    const uint32_t HALF = 0x3F000000u;  // 0.5f
    const float start = FromBits(START);
    const std::vector<PrecisionCase> cases = {
        {"A for 61 ms", start, 2.0f, -10.0f, {'A'}, 61, 0xBFBCCC13u, X, Z},
        {"D for 61 ms", start, 2.0f, -10.0f, {'D'}, 61, 0xBFD553A3u, X, Z},
        {"W for 37 ms from the start heading", start, 2.0f, -10.0f, {'W'}, 37, START, 0x4004BC6Bu, Z},
        {"S for 30 ms from the start heading", start, 2.0f, -10.0f, {'S'}, 30, START, 0x3FF851EBu, Z},
        {"W for 102 ms at a yaw of 0.5", 0.5f, 2.0f, -10.0f, {'W'}, 102, HALF, 0x3FF37B33u, 0xC11D22B5u},
        {"W for 112 ms at a yaw of 0.5", 0.5f, 2.0f, -10.0f, {'W'}, 112, HALF, 0x3FF24100u, 0xC11CDAD1u},
        // x = 2.032; the z step of about -1.4e-9 is lost against -10.
        {"W for 16 ms from the start", start, 2.0f, -10.0f, {'W'}, 16, START, 0x40020C4Au, Z},
        // cos(-1.5707964) rounds to -4.3711388e-08: 1000 ms take about 8.74e-8 from z.
        {"W for 1000 ms from the origin", start, 0.0f, 0.0f, {'W'}, 1000, START, X, 0xB3BBBD2Fu},
        {"W for a slow frame of 100 ms", start, 0.0f, 0.0f, {'W'}, 100, START, 0x3E4CCCCDu, 0xB21630F2u},
        // The quarter turn comes first: the walk then goes along +Z.
        {"A and W for 1000 ms", start, 0.0f, 0.0f, {'A', 'W'}, 1000, 0xB2200000u, 0x32A00000u, X},
    };
    for (const PrecisionCase& precisionCase : cases) {
        SCOPED_TRACE(precisionCase.name);
        std::memset(keyDown, 0, sizeof keyDown);
        for (int key : precisionCase.keys) {
            keyDown[key] = 1;
        }
        cameraYaw = precisionCase.yaw;
        cameraPosition = Float3{precisionCase.x, 0.0f, precisionCase.z};
        frameTime = precisionCase.frameTime;

        UpdateCamera();

        EXPECT_EQ(Bits(cameraYaw), precisionCase.yawBits);
        EXPECT_EQ(Bits(cameraPosition.x), precisionCase.xBits);
        EXPECT_EQ(Bits(cameraPosition.y), 0u);
        EXPECT_EQ(Bits(cameraPosition.z), precisionCase.zBits);
    }
}

TEST_F(CameraTest, AfterAQuarterTurnWWalksAlongPlusZ)
{
    cameraYaw = 0.0f;
    Press({'W'});
    HoldFor(1000);
    EXPECT_NEAR(cameraPosition.x, 0.0f, 1e-6f);
    EXPECT_NEAR(cameraPosition.z, 2.0f, 2e-5f);
}

TEST_F(CameraTest, YawIsNeverWrappedIntoARange)
{
    Press({'A'});
    HoldFor(8000);
    EXPECT_NEAR(cameraYaw, YAW_AT_PROGRAM_START + 4.0f * 3.14159265f, 1e-4f);
}

// Half the spacing of floats at the magnitude, times the number of roundings:
// how far a result rounded that many times may lie from the same result
// formed exactly.
float RoundingAllowance(int roundings, float magnitude)
{
    const float spacing = std::nextafter(magnitude, INFINITY) - magnitude;
    return static_cast<float>(roundings) * spacing / 2.0f;
}

// Runs the clock and the camera as every paint does, one tick then one update,
// over `count` frames of frameMs each from startTick.
void RunFrames(uint32_t startTick, uint32_t frameMs, uint32_t count)
{
    std::vector<uint32_t> readings;
    uint32_t tick = startTick;
    for (uint32_t i = 0; i < count; ++i) {
        tick += frameMs;
        readings.push_back(tick);  // the count has moved on by the frame
        readings.push_back(tick);  // the fresh reading kept as lastTick
    }
    lastTick = startTick;
    FeedTickReadings(readings);
    for (uint32_t i = 0; i < count; ++i) {
        TickFrameClock();
        UpdateCamera();
    }
}

struct LongFrameCase {
    const char* name;
    int key;
    uint32_t startTick;
    uint32_t frameMs;
    uint32_t shortFrameMs;
};

TEST_F(CameraTest, OneLongFrameMovesAsFarAsShortFramesOfTheSameTime)
{
    // A frame is counted whole however long it took, so one long frame walks
    // or turns as far as short frames over the same time; the two differ only
    // by their roundings: one for each short frame's store, one for the long
    // frame's, and one for the rate itself being a float.
    const std::vector<LongFrameCase> cases = {
        {"W for 250 ms", 'W', 5000, 250, 125},
        {"W for 1 s", 'W', 5000, 1000, 125},
        {"W for 10 s", 'W', 5000, 10000, 125},
        {"W for an hour", 'W', 5000, 3600000, 1000},
        {"W for 10 s across the wrap of the count", 'W', 0xFFFFF000u, 10000, 125},
        {"A for 1 s", 'A', 5000, 1000, 125},
        {"A for 10 s", 'A', 5000, 10000, 125},
        {"A for 10 s across the wrap of the count", 'A', 0xFFFFF000u, 10000, 125},
    };
    for (const LongFrameCase& frameCase : cases) {
        SCOPED_TRACE(frameCase.name);
        // W moves x along the start heading, A the yaw.
        float& moved = frameCase.key == 'W' ? cameraPosition.x : cameraYaw;
        std::memset(keyDown, 0, sizeof keyDown);
        keyDown[frameCase.key] = 1;
        const auto fromTheStart = [] {
            cameraYaw = YAW_AT_PROGRAM_START;
            cameraPosition = Float3{0.0f, 0.0f, 0.0f};
        };
        fromTheStart();
        const float start = moved;

        const uint32_t shortFrames = frameCase.frameMs / frameCase.shortFrameMs;
        RunFrames(frameCase.startTick, frameCase.shortFrameMs, shortFrames);
        const float inShortFrames = moved;
        fromTheStart();
        RunFrames(frameCase.startTick, frameCase.frameMs, 1);
        const float inOneFrame = moved;

        EXPECT_EQ(frameTime, static_cast<int32_t>(frameCase.frameMs));
        const float magnitude = std::max({std::fabs(start), std::fabs(inOneFrame), std::fabs(inShortFrames)});
        EXPECT_NEAR(inOneFrame, inShortFrames, RoundingAllowance(shortFrames + 2, magnitude));
        // ... and both as far as two units, or a quarter turn, a second.
        const double rate = frameCase.key == 'W' ? 0.002 : 3.14159265358979323846 / 2000.0;
        EXPECT_NEAR(inShortFrames, start + rate * frameCase.frameMs, RoundingAllowance(shortFrames + 1, magnitude));
    }
}

TEST_F(CameraTest, WallsAndTheGridEdgeDoNotStopTheWalk)
{
    // From the start cell, 6 s of W reach x = 14, the centre of the wall cube,
    // and 4 s more leave the grid.
    cameraPosition = Float3{2.0f, 0.0f, -10.0f};
    Press({'W'});
    HoldFor(6000);
    EXPECT_NEAR(cameraPosition.x, 14.0f, 5e-4f);
    HoldFor(4000);
    EXPECT_NEAR(cameraPosition.x, 22.0f, 5e-4f);
}

}  // namespace
