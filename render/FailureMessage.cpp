/*
 * Wraps MessageBoxA so every start-up failure shares one caption and icon.
 */
#include "FailureMessage.h"

#include <windows.h>

void ShowFailureMessage(const char* text)
{
    MessageBoxA(nullptr, text, WINDOW_TITLE, MB_ICONERROR);
}
