#pragma once

#include <cstdint>

// The platform's millisecond tick counter: grows by the time elapsed and wraps
// modulo 2^32. The program links the GetTickCount implementation; tests link a
// counter that replays readings of their choice.
uint32_t ReadTickCounter();
