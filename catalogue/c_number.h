// Number conversions with the C runtime's atoi/atof rules, which the catalogue and settings files
// were written for: leading white space, a sign, the longest number that follows, anything after
// it ignored, 0 when the text does not start with a number. Unlike atoi these are defined for
// every input: an integer beyond the int range gives INT_MAX or INT_MIN, as the Windows runtime's
// atoi does.
#pragma once

int AsciiToInt(const char* text);
double AsciiToDouble(const char* text);
