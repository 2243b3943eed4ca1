#pragma once

// The window title, also the caption of every failure message.
constexpr char WINDOW_TITLE[] = "Zadanie 13 - Brovanta (Sterowanie: W, S, A, D)";

// Shows a start-up failure: no owner window, the title as caption, the error
// icon and a single OK button. Returns when the user closes the box.
void ShowFailureMessage(const char* text);
