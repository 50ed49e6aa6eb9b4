// The examples users copy stay true: every morvek command of the README's shell blocks runs and
// succeeds, and every spec code the help texts and messages give as an example is one the
// shipped catalogue holds and draws.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    // Unlike the other tests this defaults to the working folder.
    return b ? std::string(b) : std::string(".");
}

struct Example {
    std::string command;  // as the README writes it
    // Empty unless the command has -s; filled when the README's next plain block closes.
    std::string script;   // for "-s FILE": the README's next plain block, which shows that file
};

// The morvek commands of the README's ```sh blocks.
std::vector<Example> readmeExamples() {
    std::ifstream in(std::string(MORVEK_SOURCE_DIR) + "/README.md");
    std::vector<Example> examples;
    std::string line;
    // A fence toggles between text and a block; the opening fence alone decides the kind: only
    // ```sh is a shell block, any other fence is plain.
    enum { Text, Shell, Plain } block = Text;
    bool wantScript = false;
    std::string plain;
    while (std::getline(in, line)) {
        if (line.rfind("```", 0) == 0) {
            if (block == Text) {
                block = line == "```sh" ? Shell : Plain;
                plain.clear();
            } else {
                // Only a plain block closing after a -s command becomes that command's script;
                // later plain blocks are ignored.
                if (block == Plain && wantScript) {
                    examples.back().script = plain;
                    wantScript = false;
                }
                block = Text;
            }
            continue;
        }
        if (block == Plain) {
            plain += line + "\n";
        } else if (block == Shell) {
            // Only lines starting with morvek or build/bin/morvek are taken; other shell lines are
            // skipped.
            if (line.rfind("build/bin/morvek", 0) == 0 || line.rfind("morvek", 0) == 0) {
                examples.push_back({line, {}});
                wantScript = line.find(" -s ") != std::string::npos;
            }
        }
    }
    return examples;
}

mvk::test::CommandResult runIn(const mvk::test::TempFolder& folder, std::string command) {
    // A bare morvek is given the README's build/bin/ prefix first, so both forms are mapped the
    // same way below.
    if (command.rfind("morvek", 0) == 0)
        command = "build/bin/" + command;
    // The README's commands run from the top of the tree: build/bin/ there is the build's bin().
    for (std::size_t at = 0; (at = command.find("build/bin/", at)) != std::string::npos;) {
        command.replace(at, std::string("build/bin/").size(), bin() + "/");
        // Moving past the replacement keeps a bin() that itself contains build/bin/ from being
        // replaced again.
        at += bin().size() + 1;
    }
    // stdin from /dev/null and timeout 60 keep a command that waits for input from stalling the
    // test.
    return mvk::test::runCommand("cd '" + folder.folder() + "' && timeout 60 " + command + " </dev/null");
}

TEST(Examples, EveryMorvekCommandOfTheReadmeSucceeds) {
    const auto examples = readmeExamples();
    ASSERT_GE(examples.size(), 4u) << "the README's examples were not found";
    for (const auto& e : examples) {
        mvk::test::TempFolder folder;
        // The script file is written under the name the command gives, so -s finds it in the
        // working folder.
        if (std::smatch m; std::regex_search(e.command, m, std::regex(" -s (\\S+)"))) {
            ASSERT_FALSE(e.script.empty()) << e.command << ": the README shows no script after it";
            folder.write(m[1], e.script);
        }
        auto r = runIn(folder, e.command);
        EXPECT_EQ(r.exitCode, 0) << e.command << "\n" << r.output;
        if (std::smatch m; std::regex_search(e.command, m, std::regex(" -o (\\S+)"))) {
            EXPECT_TRUE(folder.exists(m[1])) << e.command;
        }
    }
}

// Spec codes such as HC16C3-6 in a text.
std::set<std::string> specCodesIn(const std::string& text) {
    std::set<std::string> codes;
    // A family prefix, a number, a style, then an optional bore pair: HC16C3-6 matches as HC, 16,
    // C and 3-6; HC16C alone matches too.
    static const std::regex code(
        "\\b(?:HC|JC|DC|OC)\\d+(?:\\.\\d+)?(?:A|B|C|CS|S|SA|SB|SC|SS)"
        "(?:\\d+(?:\\.\\d+)?-\\d+(?:\\.\\d+)?)?\\b");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), code); it != std::sregex_iterator(); ++it)
        codes.insert(it->str());
    return codes;
}

TEST(Examples, TheSpecCodesOfTheHelpTextsAndMessagesAreInTheCatalogue) {
    std::string texts;
    for (const char* args :
         {"--help", "draw --help", "catalogue help", "draw XX16C", "draw HC", "draw HC16C8"})
        texts += mvk::test::runCommand(bin() + "/morvek " + args + " </dev/null").output + "\n";
    const auto codes = specCodesIn(texts);
    ASSERT_GE(codes.size(), 2u) << texts;
    for (const auto& code : codes) {
        auto shown = mvk::test::runCommand(bin() + "/morvek catalogue show " + code + " </dev/null");
        EXPECT_EQ(shown.exitCode, 0) << code << "\n" << shown.output;
        mvk::test::TempFolder folder;
        auto drawn = runIn(folder, "morvek draw " + code + " -o x.dxf");
        EXPECT_EQ(drawn.exitCode, 0) << code << "\n" << drawn.output;
    }
}

TEST(Examples, TheExampleLinesOfTheHelpTextsRun) {
    int ran = 0;
    for (const char* args : {"--help", "draw --help", "catalogue help"}) {
        std::istringstream help(mvk::test::runCommand(bin() + "/morvek " + args + " </dev/null").output);
        std::string line;
        while (std::getline(help, line)) {
            const std::size_t at = line.find("Example: ");
            if (at == std::string::npos)
                continue;
            mvk::test::TempFolder folder;
            // 9 is the length of "Example: ", so the command starts right after it.
            const std::string command = line.substr(at + 9);
            auto r = runIn(folder, command);
            EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.output;
            ++ran;
        }
    }
    EXPECT_GE(ran, 1) << "morvek draw --help gives an example line";
}

}  // namespace
