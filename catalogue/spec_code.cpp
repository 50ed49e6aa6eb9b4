/*
 * Turns a typed spec code such as HC16C3-6 into its parts and then into a catalogue record.
 * ParseSpecCode checks only the form: a two-letter type prefix, a decimal size, the longest
 * matching hub style code, and optionally two bores joined by a hyphen. FindSpecCode looks the
 * parts up in the global catalogue and, when the record is missing, builds a message listing what
 * the catalogue does offer. Otherwise it checks the bores against the record's hub ranges and
 * writes them into the catalogue's own record.
 */
#include "catalogue/spec_code.h"

#include "catalogue/hub_styles.h"

#include <cctype>
#include <charconv>
#include <cstring>
#include <set>

#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "platform/win/text.h"

namespace {

// A plain decimal number ("16", "6.35"); advances pos past it.
bool ReadNumber(const std::string& text, std::size_t& pos, double& value) {
    // Digits and dots are gathered first and converted as one run; pos stays past the run even
    // when the conversion fails, so callers must stop on false.
    std::size_t start = pos;
    while (pos < text.size() && (std::isdigit(static_cast<unsigned char>(text[pos])) || text[pos] == '.'))
        ++pos;
    if (pos == start)
        return false;
    auto [end, ec] = std::from_chars(text.data() + start, text.data() + pos, value);
    // The whole run must convert: for 6.3.5 from_chars stops after 6.3, end falls short of pos and
    // the number is refused.
    return ec == std::errc() && end == text.data() + pos;
}

// A number of the spec code as the user typed it: the drawing's three-decimal form when that
// reads back as the same value, else every digit it needs (6.350000000001 is not 6.35).
std::string TypedNumber(double value) {
    std::string shown = FormatNumber(value);
    double back = 0;
    auto [end, ec] = std::from_chars(shown.data(), shown.data() + shown.size(), back);
    if (ec == std::errc() && end == shown.data() + shown.size() && back == value)
        return shown;
    char buffer[64];
    auto [last, ec2] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec2 == std::errc() ? std::string(buffer, last) : shown;
}

}  // namespace

std::optional<ParsedSpecCode> ParseSpecCode(const std::string& raw, std::string& error) {
    // Matching uses an upper-case copy, so hc16c3-6 is accepted, while the messages quote the text
    // as typed.
    std::string text = mvk::toUpper(raw);
    ParsedSpecCode out;
    for (int t = 0; t < kTypeCount; ++t)
        if (text.compare(0, 2, SeriesTypePrefix(t)) == 0)
            out.typeCode = t;
    if (out.typeCode < 0) {
        error =
            "\"" + raw + "\" is not a spec code: it must start with HC, JC, DC or OC (for example HC16C3-6).";
        return std::nullopt;
    }
    // Tracing HC16C3-6: the size 16 ends at index 4, style C moves pos to 5, the left bore 3 ends
    // at 6, the hyphen is skipped and the right bore 6 ends at 8, the end of the text.
    std::size_t pos = 2;
    if (!ReadNumber(text, pos, out.size)) {
        error = "\"" + raw + "\" is not a spec code: the size must follow the type (for example HC16C3-6).";
        return std::nullopt;
    }
    // The longest style code that follows (CS before C, SA before S).
    int bestLength = 0;
    for (int st = 0; st < kStyleCount; ++st) {
        const char* code = HubStyleCode(st);
        int len = static_cast<int>(std::strlen(code));
        // A longer code replaces a shorter one only when it matches here too, so HC16CS picks CS
        // while HC16C3 keeps C.
        if (len > bestLength && text.compare(pos, static_cast<std::size_t>(len), code) == 0) {
            out.hubStyle = st;
            bestLength = len;
        }
    }
    if (out.hubStyle < 0) {
        error = "\"" + raw +
                "\" is not a spec code: the hub style (A, B, C, CS, S, SA, SB, SC or SS) must follow "
                "the size.";
        return std::nullopt;
    }
    pos += static_cast<std::size_t>(bestLength);
    if (pos == text.size())
        return out;
    out.hasBores = true;
    // A left bore, a hyphen, a right bore and then nothing further must follow in turn; a missing
    // hyphen or any trailing character rejects the whole code.
    if (!ReadNumber(text, pos, out.boreLeft) || pos >= text.size() || text[pos] != '-' ||
        !ReadNumber(text, ++pos, out.boreRight) || pos != text.size()) {
        error = "\"" + raw +
                "\" is not a spec code: the bores must follow the style as LEFT-RIGHT (for example "
                "HC16C3-6).";
        return std::nullopt;
    }
    return out;
}

LCKazSeries* FindSpecCode(const ZTKazGlobal& global, const ParsedSpecCode& code, std::string& error) {
    LCKazSeries* series = global.FindSeries(code.typeCode, code.hubStyle, code.size);
    if (!series) {
        // Gathers every size of the requested type, and the styles offered at exactly the
        // requested size, to say what could have been meant.
        std::set<double> sizes;
        std::set<std::string> styles;
        for (const auto& s : global.seriesList) {
            if (s->typeCode != code.typeCode)
                continue;
            sizes.insert(s->outerDiameter);
            if (s->outerDiameter == code.size)
                styles.insert(HubStyleCode(s->hubStyle));
        }
        std::string name = std::string(SeriesTypePrefix(code.typeCode)) + TypedNumber(code.size) +
                           HubStyleCode(code.hubStyle);
        error = "The catalogue has no " + name + ".";
        // Three cases: no record of the type at all; the size exists but not in this style, so its
        // styles are listed; or the size is missing, so all sizes of the type are listed in
        // ascending order.
        if (sizes.empty()) {
            error += std::string(" It holds no ") + SeriesTypePrefix(code.typeCode) + " couplings at all.";
        } else if (!styles.empty()) {
            error += " Size " + FormatNumber(code.size) + " comes in the styles";
            for (const auto& st : styles)
                error += " " + st;
            error += ".";
        } else {
            error += std::string(" ") + SeriesTypePrefix(code.typeCode) + " sizes:";
            for (double sz : sizes) {
                error += ' ';
                error += FormatNumber(sz);
            }
            error += ".";
        }
        return nullptr;
    }
    const BoreLimits left = HubBoreRange(*series, true), right = HubBoreRange(*series, false);
    const double lowL = left.low, highL = left.high, lowR = right.low, highR = right.high;
    // Without bores the record takes the low end of each hub's range.
    if (!code.hasBores) {
        series->boreLeft = lowL;
        series->boreRight = lowR;
        return series;
    }
    auto check = [&](double bore, double low, double high, const char* hub) {
        if (bore >= low && bore <= high)
            return true;
        error = "The " + std::string(hub) + " bore " + TypedNumber(bore) + " is outside the range of " +
                SeriesTypePrefix(code.typeCode) + FormatNumber(code.size) + HubStyleCode(code.hubStyle) +
                ": " + FormatNumber(low) + " to " + FormatNumber(high) + ".";
        return false;
    };
    // Ranges are inclusive (for 3 to 8, bores 3 and 8 pass, 2.5 fails); the left bore is checked
    // first, so only one failing bore is named, and the record is written only after both pass.
    if (!check(code.boreLeft, lowL, highL, "left") || !check(code.boreRight, lowR, highR, "right"))
        return nullptr;
    series->boreLeft = code.boreLeft;
    series->boreRight = code.boreRight;
    return series;
}
