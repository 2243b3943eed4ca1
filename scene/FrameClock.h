#pragma once

#include <cstdint>

// Tick reading taken at the end of the previous clock tick.
extern uint32_t lastTick;
// Milliseconds covered by the current frame; never 0 once a tick has run.
extern int32_t frameTime;

void StartFrameClock();

// Spins until the tick counter has moved on, then sets frameTime and lastTick.
void TickFrameClock();
