#include "FakeTickCounter.h"

#include "TickCounter.h"

#include <gtest/gtest.h>

namespace {
std::vector<uint32_t> tickReadings;
size_t readingsTaken = 0;
}

void FeedTickReadings(const std::vector<uint32_t>& readings)
{
    tickReadings = readings;
    readingsTaken = 0;
}

size_t TickReadingsTaken()
{
    return readingsTaken;
}

uint32_t ReadTickCounter()
{
    if (readingsTaken >= tickReadings.size()) {
        // A clock that asks for more readings than the test fed is a fault;
        // moving the count on keeps the busy wait from hanging the test.
        ADD_FAILURE() << "tick counter read more often than expected";
        return tickReadings.empty() ? 1u : tickReadings.back() + 1u;
    }
    return tickReadings[readingsTaken++];
}
