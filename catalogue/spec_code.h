// Reading a spec code back ("HC16C3-6": type, size, hub style, the two bores) and finding the
// catalogue record it names.
#pragma once

#include <optional>
#include <string>

class LCKazSeries;
class ZTKazGlobal;

struct ParsedSpecCode {
    int typeCode = -1;
    double size = 0.0;
    int hubStyle = -1;
    bool hasBores = false;  // "HC16C" names the series without bores
    double boreLeft = 0.0;
    double boreRight = 0.0;
};

// Nothing (and why, in `error`) when the text is not a spec code.
std::optional<ParsedSpecCode> ParseSpecCode(const std::string& text, std::string& error);

// The record the code names, with its bores set (the smallest of each range when the code has
// none). Null, with a message naming what is wrong and what the catalogue offers, when the
// catalogue has no such series or a bore is outside the record's range.
LCKazSeries* FindSpecCode(const ZTKazGlobal& global, const ParsedSpecCode& code, std::string& error);
