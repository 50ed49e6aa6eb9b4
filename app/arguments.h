// Reading a command line: long options take their value after a blank or after "="
// ("--view left" and "--view=left"), short ones after a blank ("-o out.dxf").
#pragma once

#include <optional>
#include <string>

namespace mvk {

class ArgumentReader {
public:
    // Reads argv[first] onwards.
    ArgumentReader(int argc, char** argv, int first = 1) : argc_(argc), argv_(argv), next_(first) {}

    // Moves to the next argument; false after the last one.
    bool next() {
        if (next_ >= argc_)
            return false;
        raw_ = argv_[next_++];
        inline_.reset();
        name_ = raw_;
        if (raw_.rfind("--", 0) == 0) {
            if (std::size_t eq = raw_.find('='); eq != std::string::npos) {
                name_ = raw_.substr(0, eq);
                inline_ = raw_.substr(eq + 1);
            }
        }
        return true;
    }
    // The option's name ("--view" of "--view=left"), or the whole argument.
    const std::string& name() const { return name_; }
    // The argument as given.
    const std::string& raw() const { return raw_; }
    // Whether the value came with the name, after "=".
    bool hasInlineValue() const { return inline_.has_value(); }
    // The option's value: the text after "=", or else the next argument (taken); nothing when
    // there is none.
    std::optional<std::string> value() {
        if (inline_)
            return inline_;
        if (next_ >= argc_)
            return std::nullopt;
        return std::string(argv_[next_++]);
    }

private:
    int argc_;
    char** argv_;
    int next_;
    std::string raw_, name_;
    std::optional<std::string> inline_;
};

}  // namespace mvk
