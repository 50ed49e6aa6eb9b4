// Number texts: the check applied to numbers the user types, and the one format in which every
// dimension is shown or written (dialog fields, spec codes, catalogue file, settings file).
#pragma once

#include <string>

// 1 when the text holds only digits and at most one decimal point (the empty text included),
// 0 otherwise after telling the user why in a message box.
int CheckNumberText(std::string text);

// The value printed with three decimals, then stripped of trailing zeros and of a trailing
// point: 12.5 -> "12.5", 3 -> "3", 100 -> "100", -0.0001 -> "-0".
std::string FormatNumber(double value);
