// Numbers as text, the same in every locale. The windowing library sets the process locale from
// the environment when it starts, and from then on strtod, atof and printf read and write a
// decimal comma under German or French settings: a catalogue, a settings file or a drawing
// written in one locale would read differently in another. Every reader and writer of numbers
// goes through these instead: a point is always the decimal point.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace mvk {

// The whole text as a finite real: blanks around it, a sign, digits with "." as the point and
// an exponent are allowed; anything else (a comma, a second number, "inf") gives nothing.
std::optional<double> readReal(std::string_view text);
// The whole text as an integer in range, with the same rules and no point.
std::optional<long long> readInteger(std::string_view text);

// The C runtime's atof rules: leading white space, a sign, the longest number that follows
// (infinities and NaN included, as strtod reads them), anything after it ignored, 0 when the
// text does not start with a number. `used` (when given) receives how many characters the
// number took, 0 when there was none.
double leadingReal(std::string_view text, std::size_t* used = nullptr);
// The same for integers (strtoll's rules in base 10); out of range clamps to the type's limits.
long long leadingInteger(std::string_view text, std::size_t* used = nullptr);

// printf's "%.*f": the value with `decimals` digits after the point, rounded as printf rounds.
std::string fixedText(double value, int decimals);
// printf's "%g": six significant digits, the shorter of fixed and exponent form.
std::string generalText(double value);
// The shortest text that reads back as the same double.
std::string shortestText(double value);

}  // namespace mvk
