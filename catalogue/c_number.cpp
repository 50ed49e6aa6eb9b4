#include "catalogue/c_number.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

int AsciiToInt(const char* text) {
    if (!text)
        return 0;
    errno = 0;
    long long v = std::strtoll(text, nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

double AsciiToDouble(const char* text) {
    return text ? std::strtod(text, nullptr) : 0.0;
}
