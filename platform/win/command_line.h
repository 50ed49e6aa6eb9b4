// The command lines of morvek and its commands, read by CLI11: long options take their value
// after a blank or after "=" ("--view left", "--view=left"), short ones after a blank or joined
// ("-o out.dxf", "-oout.dxf"); "--" ends the options. What users see stays ours: each command's
// usage text, and one refusal line "morvek: error: ..." before it, exit status 2.
#pragma once

#include <cstdio>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win/export.h"

namespace mvk {

class MVK_EXPORT CommandLine {
public:
    // `usage` goes to `out` for -h and --help (when `helpOption`), and to `err` after every
    // refusal.
    explicit CommandLine(std::string usage, bool helpOption = true, std::FILE* out = stdout,
                         std::FILE* err = stderr);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    // An option without a value, under each of its names; called each time it is given. A value
    // given to it ("--window=yes") refuses the argument as unknown.
    void flag(std::initializer_list<const char*> names, std::function<void()> given);

    // What an option does with its value: the name as typed and the value (nothing when the
    // command line ends before it). Returns the problem with it, "" when it is taken.
    using Take = std::function<std::string(const std::string& name, const std::optional<std::string>& value)>;
    // An option with a value, under each of its names; `take` is called each time it is given, in
    // the order of the command line, so that the first wrong argument is the one refused.
    void option(std::initializer_list<const char*> names, Take take);

    // An option that answers at once (--version): `say` runs and the reading ends with exit
    // status 0, whatever follows it.
    void answer(std::initializer_list<const char*> names, std::function<void()> say);

    // Reads argv[first] onwards. Nothing when the command goes on: the arguments that are no
    // options are in `operands`, in their order. Else the exit status: 0 after the usage was shown
    // for --help, 2 after a refusal (an unknown option, or what an option's `take` refused).
    std::optional<int> read(int argc, char** argv, int first, std::vector<std::string>& operands);

    // A refusal found after reading: the message and the usage on `err`; returns 2.
    int refuse(const std::string& why) const;

private:
    struct Parser;
    // The first unknown option read so far, before any "--"; "" when there is none.
    std::string firstUnknown() const;

    std::unique_ptr<Parser> parser_;
    std::string usage_;
    std::FILE* out_;
    std::FILE* err_;
};

// A picture's size in pixels as --size gives it: "W" (the height follows the drawing, 0 here) or
// "WxH", each side a whole number of 1 to 20000 written in digits alone.
struct PictureSize {
    int width = 0, height = 0;
};
MVK_EXPORT std::optional<PictureSize> readPictureSize(std::string_view text);
inline constexpr const char* kPictureSizeProblem =
    "--size takes a width, or WIDTHxHEIGHT, of 1 to 20000 pixels";

}  // namespace mvk
