#include "FrameClock.h"

#include "TickCounter.h"

uint32_t lastTick = 0;
int32_t frameTime = 0;

void StartFrameClock()
{
    lastTick = ReadTickCounter();
}

void TickFrameClock()
{
    // Unsigned subtraction gives the true elapsed time across a wrap of the count.
    do {
        frameTime = static_cast<int32_t>(ReadTickCounter() - lastTick);
    } while (frameTime == 0);
    // A fresh reading: the time between the two calls belongs to no frame.
    lastTick = ReadTickCounter();
}
