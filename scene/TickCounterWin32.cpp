/*
 * Supplies the program's tick readings straight from the platform's GetTickCount.
 */
#include "TickCounter.h"

#include <windows.h>

uint32_t ReadTickCounter()
{
    return GetTickCount();
}
