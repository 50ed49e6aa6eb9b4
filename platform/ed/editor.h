// The host's command-line services: printing, prompting for points, angles, numbers, texts and
// keywords, and the result codes every prompt returns.
#pragma once

#include <cstddef>

using ads_real = double;
using ads_point = ads_real[3];

// Result codes of the prompt functions.
constexpr int RTNORM = 5100;    // a valid answer
constexpr int RTNONE = 5000;    // Enter alone
constexpr int RTERROR = -5001;  // the call failed
constexpr int RTCAN = -5002;    // cancelled (Esc, Ctrl+C, end of input)
constexpr int RTREJ = -5003;    // the request was rejected
constexpr int RTKWORD = -5005;  // a keyword was entered; acedGetInput returns it

// Flags of acedInitGet.
constexpr int RSG_NONULL = 0x0001;  // Enter alone is not an answer
constexpr int RSG_NOZERO = 0x0002;  // zero is not an answer
constexpr int RSG_NONEG = 0x0004;   // negative numbers are not answers

// Prints on the command line (printf format). Returns the number of bytes printed.
int acutPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Sets the flags and the keyword list ("Setting eXit": capitals are the short form) for the
// next prompt only.
int acedInitGet(int flags, const char* keywords);

// A point "x,y" or "x,y,z" (or "@dx,dy" relative to basePoint when one is given).
int acedGetPoint(const ads_point basePoint, const char* prompt, ads_point result);
// An angle in radians: a number of degrees (counter-clockwise from the X axis), or a point whose
// direction from basePoint gives the angle.
int acedGetAngle(const ads_point basePoint, const char* prompt, ads_real* result);
int acedGetReal(const char* prompt, ads_real* result);
int acedGetInt(const char* prompt, int* result);
// A text of at most resultSize - 1 bytes; with allowSpaces 0 the answer ends at the first blank.
int acedGetString(int allowSpaces, const char* prompt, char* result, std::size_t resultSize);
// The keyword of the last prompt that returned RTKWORD, in its full form.
int acedGetInput(char* result, std::size_t resultSize);

// Calling convention of external (AutoLISP-callable) functions.
int acedGetFunCode();
int acedRetVoid();

// Pending-graphics flush of the current document (nothing is buffered on this platform).
void acedUpdateDisplay();

// The host's older names of the same services (the generation before the names above), which
// plug-ins built for the older host call: each does what its newer name does.
int ads_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
int ads_initget(int flags, const char* keywords);
int ads_getangle(const ads_point basePoint, const char* prompt, ads_real* result);
int ads_getfuncode();
int ads_retvoid();
