// How morvek and its commands read their command lines: values after a blank or "=", the first
// wrong argument refused with the command's usage and exit status 2, --help and --version
// answered at once, "--" ending the options; and the picture sizes --size takes.
#include "platform/win/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = "usage: test [--window] [-o FILE] [--version] [OPERAND]...\n";

struct Read {
    std::optional<int> rc;
    std::vector<std::string> operands, outputs;
    bool window = false;
    std::string out, err;
};

Read read(std::vector<std::string> args) {
    args.insert(args.begin(), "test");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    Read r;
    mvk::CommandLine line(kUsage);
    line.flag({"--window"}, [&] { r.window = true; });
    line.option({"-o", "--output"}, [&](const std::string& name, const std::optional<std::string>& v) {
        if (!v || v->empty())
            return name + " needs a file name";
        r.outputs.push_back(*v);
        return std::string();
    });
    line.answer({"--version"}, [] { std::fputs("test 1.0\n", stdout); });
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    r.rc = line.read(static_cast<int>(argv.size()), argv.data(), 1, r.operands);
    r.err = testing::internal::GetCapturedStderr();
    r.out = testing::internal::GetCapturedStdout();
    return r;
}

TEST(CommandLine, ReadsOptionsAndOperandsAndRefusesTheFirstWrongArgument) {
    using Strings = std::vector<std::string>;
    struct Case {
        Strings args;
        std::optional<int> rc;
        Strings operands, outputs;
        bool window;
        std::string said;  // on standard error, followed by the usage; or on standard output
    } cases[] = {
        {{"a.dxf", "--window", "-o", "x.dxf"}, std::nullopt, {"a.dxf"}, {"x.dxf"}, true, ""},
        // Every value in its order, whether after a blank, "=", or joined to a short name.
        {{"--output=x.dxf", "-oy.svg", "--output", "z.png"},
         std::nullopt,
         {},
         {"x.dxf", "y.svg", "z.png"},
         false,
         ""},
        // A value is taken whatever it looks like: a negative number, a name with a dash.
        {{"-o", "-30", "--output", "--window"}, std::nullopt, {}, {"-30", "--window"}, false, ""},
        {{"-o"}, 2, {}, {}, false, "morvek: error: -o needs a file name\n"},
        {{"--output="}, 2, {}, {}, false, "morvek: error: --output needs a file name\n"},
        {{"-o", ""}, 2, {}, {}, false, "morvek: error: -o needs a file name\n"},
        {{"--window=yes"}, 2, {}, {}, false, "morvek: error: unknown argument \"--window=yes\"\n"},
        {{"--bogus=3", "a"}, 2, {}, {}, false, "morvek: error: unknown argument \"--bogus=3\"\n"},
        {{"--bogus", "-o", "x"}, 2, {}, {}, false, "morvek: error: unknown argument \"--bogus\"\n"},
        {{"--bogus", "--help"}, 2, {}, {}, false, "morvek: error: unknown argument \"--bogus\"\n"},
        {{"-o", "", "--bogus"}, 2, {}, {}, false, "morvek: error: -o needs a file name\n"},
        {{"-x\x1b[31m"}, 2, {}, {}, false, "morvek: error: unknown argument \"-x^[[31m\"\n"},
        // "--" ends the options; a lone "-" is an operand.
        {{"--", "-x", "--window", "-"}, std::nullopt, {"-x", "--window", "-"}, {}, false, ""},
        {{"-", "b"}, std::nullopt, {"-", "b"}, {}, false, ""},
        // Answered at once, whatever follows.
        {{"--help", "--bogus"}, 0, {}, {}, false, kUsage},
        {{"-h"}, 0, {}, {}, false, kUsage},
        {{"--window", "--version", "-o"}, 0, {}, {}, true, "test 1.0\n"},
    };
    for (const Case& c : cases) {
        std::string args;
        for (const std::string& a : c.args)
            args += "[" + a + "] ";
        const Read r = read(c.args);
        EXPECT_EQ(r.rc, c.rc) << args;
        EXPECT_EQ(r.operands, c.operands) << args;
        EXPECT_EQ(r.outputs, c.outputs) << args;
        EXPECT_EQ(r.window, c.window) << args;
        if (c.rc == 2) {
            EXPECT_EQ(r.err, c.said + kUsage) << args;
            EXPECT_EQ(r.out, "") << args;
        } else {
            EXPECT_EQ(r.out, c.said) << args;
            EXPECT_EQ(r.err, "") << args;
        }
    }
}

TEST(CommandLine, ReadsPictureSizesInDigitsOnly) {
    struct Case {
        const char* text;
        std::optional<int> width, height;
    } cases[] = {
        {"640", 640, 0},
        {"640x320", 640, 320},
        {"640X320", 640, 320},
        {"1", 1, 0},
        {"20000x20000", 20000, 20000},
        {"0640", 640, 0},
        {"0", {}, {}},
        {"20001", {}, {}},
        {"640x0", {}, {}},
        {"640x-3", {}, {}},
        {"+640", {}, {}},
        {" 640", {}, {}},
        {"640 ", {}, {}},
        {"640x", {}, {}},
        {"x320", {}, {}},
        {"", {}, {}},
        {"1e3", {}, {}},
        {"640x320junk", {}, {}},
        {"640x320x2", {}, {}},
        {"99999999999999999999", {}, {}},
        {"6,4", {}, {}},
    };
    for (const Case& c : cases) {
        const std::optional<mvk::PictureSize> size = mvk::readPictureSize(c.text);
        ASSERT_EQ(size.has_value(), c.width.has_value()) << '"' << c.text << '"';
        if (size) {
            EXPECT_EQ(size->width, *c.width) << c.text;
            EXPECT_EQ(size->height, *c.height) << c.text;
        }
    }
}

}  // namespace
