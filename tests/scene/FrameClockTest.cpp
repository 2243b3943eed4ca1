/*
 * Drives StartFrameClock and TickFrameClock with queued fake tick readings and checks frameTime,
 * lastTick and how many readings were taken. The cases show that a tick keeps reading until the
 * count differs from lastTick, takes the frame time from that reading with unsigned wraparound,
 * and then stores one more fresh reading as the new lastTick.
 */
#include "FakeTickCounter.h"
#include "SceneState.h"

#include <vector>

namespace {

class FrameClockTest : public SceneStateTest {};

TEST_F(FrameClockTest, StartTakesOneReading)
{
    FeedTickReadings({4242});
    StartFrameClock();
    EXPECT_EQ(lastTick, 4242u);
    EXPECT_EQ(TickReadingsTaken(), 1u);
}

struct TickCase {
    const char* name;
    uint32_t lastTick;
    std::vector<uint32_t> readings;
    int32_t expectedFrameTime;
    uint32_t expectedLastTick;
};

TEST_F(FrameClockTest, TickWaitsForTheCountToMoveAndTakesASecondReading)
{
    // For example, with lastTick 1000 the three readings of 1000 are waited past, 1016 gives a
    // frame of 16, and the last 1016 becomes lastTick; across the wrap, 0x00000005 minus
    // 0xFFFFFFF0 is 21 modulo 2^32.
    const std::vector<TickCase> cases = {
        {"count already moved", 1000, {1016, 1017}, 16, 1017},
        {"busy wait until it moves", 1000, {1000, 1000, 1000, 1016, 1016}, 16, 1016},
        {"slow frame", 5000, {5100, 5101}, 100, 5101},
        // However long a frame took, it is counted whole: no frame is cut short.
        {"a frame of 250 ms", 5000, {5250, 5251}, 250, 5251},
        {"a frame of 1 s", 5000, {6000, 6000}, 1000, 6000},
        {"a frame of 10 s", 5000, {15000, 15002}, 10000, 15002},
        {"a frame of an hour", 5000, {3605000, 3605001}, 3600000, 3605001},
        {"the longest frame the signed time holds, 24.8 days", 5000, {5000u + 0x7FFFFFFFu, 5000u + 0x7FFFFFFFu},
         0x7FFFFFFF, 5000u + 0x7FFFFFFFu},
        {"count wraps past 2^32", 0xFFFFFFF0u, {0x00000005u, 0x00000006u}, 21, 6},
        {"wrap lands on zero", 0xFFFFFFFFu, {0xFFFFFFFFu, 0x00000000u, 0x00000001u}, 1, 1},
        // 0xFFFFF000 + 3600000 = 2^32 + 0x0036DE80: 4096 ms before the wrap, the rest after.
        {"an hour across the wrap", 0xFFFFF000u, {0x0036DE80u, 0x0036DE81u}, 3600000, 0x0036DE81u},
    };
    for (const TickCase& tickCase : cases) {
        SCOPED_TRACE(tickCase.name);
        lastTick = tickCase.lastTick;
        FeedTickReadings(tickCase.readings);

        TickFrameClock();

        EXPECT_EQ(frameTime, tickCase.expectedFrameTime);
        EXPECT_EQ(lastTick, tickCase.expectedLastTick);
        // Every queued reading must be consumed, which pins the busy wait and the second reading.
        EXPECT_EQ(TickReadingsTaken(), tickCase.readings.size());
    }
}

TEST_F(FrameClockTest, TimeBetweenTheTwoReadingsBelongsToNoFrame)
{
    // Start keeps 100; the first tick reads 116 for a frame of 16 and keeps 120; the second reads
    // 130 for a frame of 10 and keeps 131.
    FeedTickReadings({100, 116, 120, 130, 131});
    StartFrameClock();
    TickFrameClock();
    EXPECT_EQ(frameTime, 16);
    TickFrameClock();
    // The second frame counts from the reading 120, not from 116.
    EXPECT_EQ(frameTime, 10);
    EXPECT_EQ(lastTick, 131u);
}

}  // namespace
