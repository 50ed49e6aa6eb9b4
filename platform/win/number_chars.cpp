#include "platform/win/number_chars.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "platform/win/text.h"

namespace mvk {
namespace {

// std::from_chars takes a leading minus but no plus; the C runtime takes both.
std::string_view withoutPlus(std::string_view text) {
    if (!text.empty() && text.front() == '+' && (text.size() == 1 || text[1] != '-'))
        text.remove_prefix(1);
    return text;
}

// The C runtime's start of a number: white space, then one sign. Takes both off the text.
struct NumberStart {
    std::size_t blanks = 0, sign = 0;
    bool negative = false;
};
NumberStart skipBlanksAndSign(std::string_view& text) {
    NumberStart start;
    const std::string_view rest = trimStart(text);
    start.blanks = text.size() - rest.size();
    text = rest;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        start.negative = text.front() == '-';
        start.sign = 1;
        text.remove_prefix(1);
    }
    return start;
}

}  // namespace

std::optional<double> readReal(std::string_view text) {
    text = withoutPlus(trim(text));
    if (text.empty())
        return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> readInteger(std::string_view text) {
    text = withoutPlus(trim(text));
    if (text.empty())
        return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

double leadingReal(std::string_view text, std::size_t* used) {
    const auto [blanks, sign, negative] = skipBlanksAndSign(text);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    const std::size_t taken = static_cast<std::size_t>(end - text.data());
    if (taken == 0 || (!text.empty() && text.front() == '-')) {
        if (used)
            *used = 0;
        return 0.0;
    }
    if (ec == std::errc::result_out_of_range) {
        // strtod gives HUGE_VAL for an overflow and 0 (or the smallest denormal) for an
        // underflow; from_chars leaves the value alone. Tell them apart by the exponent's sign.
        const std::string_view digits = text.substr(0, taken);
        const std::size_t e = digits.find_first_of("eE");
        const bool tiny = e != std::string_view::npos && e + 1 < digits.size() && digits[e + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    if (used)
        *used = blanks + sign + taken;
    return negative ? -value : value;
}

long long leadingInteger(std::string_view text, std::size_t* used) {
    const auto [blanks, sign, negative] = skipBlanksAndSign(text);
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (used)
        *used = digits == 0 ? 0 : blanks + sign + digits;
    if (digits == 0)
        return 0;
    // Accumulated as a negative number, whose range is one larger, so that the smallest value
    // is read without overflow.
    long long value = 0;
    constexpr long long kMin = std::numeric_limits<long long>::min();
    for (std::size_t i = 0; i < digits; ++i) {
        const int d = text[i] - '0';
        if (value < (kMin + d) / 10)
            return negative ? kMin : std::numeric_limits<long long>::max();
        value = value * 10 - d;
    }
    if (negative)
        return value;
    return value == kMin ? std::numeric_limits<long long>::max() : -value;
}

std::string fixedText(double value, int decimals) {
    char buffer[400];  // the largest double has 309 digits before the point
    if (decimals < 0)
        decimals = 0;
    if (decimals > 60)
        decimals = 60;
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

std::string generalText(double value) {
    char buffer[64];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

std::string shortestText(double value) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (ec != std::errc())
        return {};
    return std::string(buffer, end);
}

}  // namespace mvk
