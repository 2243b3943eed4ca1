#pragma once

#include <cstdint>
#include <vector>

// Replaces the platform's tick counter: ReadTickCounter returns these readings
// one after another.
void FeedTickReadings(const std::vector<uint32_t>& readings);

// How many readings have been taken since the last FeedTickReadings.
size_t TickReadingsTaken();
