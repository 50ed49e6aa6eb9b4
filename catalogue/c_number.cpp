/*
 * Wraps the platform's leading-number parsers: a null text gives 0, and integers are clamped into
 * the int range.
 */
#include "catalogue/c_number.h"

#include <climits>

#include "platform/win/number_chars.h"

int AsciiToInt(const char* text) {
    if (!text)
        return 0;
    const long long v = mvk::leadingInteger(text);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double AsciiToDouble(const char* text) {
    return text ? mvk::leadingReal(text) : 0.0;
}
