// Parsing of command-line answers, shared by the prompt functions and the jig's drag loop:
// keyword lists, points and numbers, as the host's command line understands them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mvk {

// A keyword list such as "Setting eXit". A keyword is entered by its capital letters ("S", "X")
// or in full, in any letter case.
class KeywordList {
public:
    KeywordList() = default;
    explicit KeywordList(std::string_view list);

    bool empty() const { return keywords_.empty(); }
    std::size_t size() const { return keywords_.size(); }
    // Index of the keyword the answer names, or nothing.
    std::optional<std::size_t> match(std::string_view answer) const;
    const std::string& fullName(std::size_t index) const { return keywords_[index].full; }

private:
    struct Keyword {
        std::string full;
        std::string shortForm;  // the capital letters, upper case
    };
    std::vector<Keyword> keywords_;
};

struct Point3 {
    double x = 0, y = 0, z = 0;
};

// "x,y" or "x,y,z"; with a base point also "@dx,dy[,dz]" relative to it. Blanks around the
// numbers are allowed; anything else is not a point.
std::optional<Point3> parsePoint(std::string_view text, const Point3* basePoint);
// A whole number text such as "12", "-0.5", "1e3"; nothing else may follow.
std::optional<double> parseReal(std::string_view text);
std::optional<int> parseInt(std::string_view text);

// Angles typed in degrees are refused beyond this size: no drawing turns further, and the
// radians of a larger value lose the precision a placement needs.
constexpr double kMaxAngleDegrees = 1e6;
// A number of degrees within ±kMaxAngleDegrees; nothing for anything else.
std::optional<double> parseAngleDegrees(std::string_view text);

// The text as it may be shown on a terminal: line breaks and tabs stay, every other control
// character (C0, DEL and the C1 range in UTF-8) is written as ^X or \xNN, so that typed input
// echoed back can never drive the terminal.
std::string visibleText(std::string_view text);
// The same for text that must stay on its line (a name in a list or a message): line breaks and
// tabs are written as ^J and ^I too.
std::string visibleLine(std::string_view text);

}  // namespace mvk
