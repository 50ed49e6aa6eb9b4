#include "platform/win/command_line.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <map>
#include <utility>

#include "platform/ed/input.h"
#include "platform/win/number_chars.h"

namespace mvk {
namespace {

// How an option's handler stops the reading: CLI11 lets exceptions of its callbacks through, so
// the first wrong argument ends the reading where it stands.
struct Refusal {
    std::string why;
};
struct Answered {};

bool isUnknownOption(const std::string& argument) {
    return argument.size() > 1 && argument[0] == '-';
}

}  // namespace

struct CommandLine::Parser {
    CLI::App app;
    std::map<std::string, Take> takes;  // by every name, for a value missing at the end
};

CommandLine::CommandLine(std::string usage, bool helpOption, std::FILE* out, std::FILE* err)
    : parser_(std::make_unique<Parser>()), usage_(std::move(usage)), out_(out), err_(err) {
    parser_->app.set_help_flag();  // the usage text is ours, and so are its options
    parser_->app.allow_extras();   // operands and unknown options come back in their order
    if (helpOption)
        answer({"-h", "--help"}, [this] { std::fputs(usage_.c_str(), out_); });
}

CommandLine::~CommandLine() = default;

void CommandLine::flag(std::initializer_list<const char*> names, std::function<void()> given) {
    for (const char* name : names) {
        auto check = [this, name = std::string(name), given](const CLI::results_t& results) {
            if (std::string unknown = firstUnknown(); !unknown.empty())
                throw Refusal{"unknown argument \"" + unknown + "\""};
            // CLI11 gives a flag "true", or the value written after "=".
            if (!results.empty() && results.back() != "true")
                throw Refusal{"unknown argument \"" + name + "=" + results.back() + "\""};
            given();
            return true;
        };
        parser_->app.add_option(name, CLI::callback_t(check))
            ->expected(0)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
            ->trigger_on_parse();
    }
}

void CommandLine::option(std::initializer_list<const char*> names, Take take) {
    for (const char* name : names) {
        auto check = [this, name = std::string(name), take](const CLI::results_t& results) {
            // An unknown option before this one is the first wrong argument.
            if (std::string unknown = firstUnknown(); !unknown.empty())
                throw Refusal{"unknown argument \"" + unknown + "\""};
            const std::optional<std::string> value =
                results.empty() ? std::nullopt : std::optional<std::string>(results.back());
            if (std::string problem = take(name, value); !problem.empty())
                throw Refusal{std::move(problem)};
            return true;
        };
        // One value each time: repeated options each reach `take`, in their order.
        parser_->app.add_option(name, CLI::callback_t(check))
            ->expected(1)
            ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast)
            ->trigger_on_parse();
        parser_->takes.emplace(name, take);
    }
}

void CommandLine::answer(std::initializer_list<const char*> names, std::function<void()> say) {
    flag(names, [say] {
        say();
        throw Answered{};
    });
}

std::string CommandLine::firstUnknown() const {
    for (const std::string& argument : parser_->app.remaining()) {
        if (argument == "--")
            break;
        if (isUnknownOption(argument))
            return argument;
    }
    return "";
}

std::optional<int> CommandLine::read(int argc, char** argv, int first, std::vector<std::string>& operands) {
    operands.clear();
    // CLI11 reads a list from its end; the program's name is not in it. A missing argument (a
    // caller's null pointer) reads as an empty one.
    std::vector<std::string> arguments;
    for (int i = argc - 1; i >= first && i >= 0; --i)
        arguments.emplace_back(argv[i] ? argv[i] : "");
    const std::string last = arguments.empty() ? "" : arguments.front();
    try {
        parser_->app.parse(arguments);
    } catch (const Refusal& refusal) {
        return refuse(refusal.why);
    } catch (const Answered&) {
        return 0;
    } catch (const CLI::ArgumentMismatch&) {
        if (std::string unknown = firstUnknown(); !unknown.empty())
            return refuse("unknown argument \"" + unknown + "\"");
        // The command line ended where an option's value was due: the option is the last
        // argument, as typed ("-o", or "--plugin=" with nothing after the "=").
        const std::string name = last.substr(0, last.find('='));
        const auto take = parser_->takes.find(name);
        std::string problem = take == parser_->takes.end() ? "" : take->second(name, std::nullopt);
        return refuse(problem.empty() ? name + " needs a value" : problem);
    } catch (const CLI::ParseError& error) {
        return refuse(error.what());
    }
    bool optionsEnded = false;
    for (std::string& argument : parser_->app.remaining()) {
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && isUnknownOption(argument)) {
            return refuse("unknown argument \"" + argument + "\"");
        } else {
            operands.push_back(std::move(argument));
        }
    }
    return std::nullopt;
}

std::optional<PictureSize> readPictureSize(std::string_view text) {
    constexpr long long kMaxSide = 20000;
    auto side = [](std::string_view digits) -> std::optional<int> {
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
            return std::nullopt;
        const std::optional<long long> n = readInteger(digits);
        if (!n || *n < 1 || *n > kMaxSide)
            return std::nullopt;
        return static_cast<int>(*n);
    };
    const std::size_t x = text.find_first_of("xX");
    const std::optional<int> width = side(text.substr(0, x));
    const std::optional<int> height = x == std::string_view::npos ? 0 : side(text.substr(x + 1));
    if (!width || !height)
        return std::nullopt;
    return PictureSize{*width, *height};
}

int CommandLine::refuse(const std::string& why) const {
    std::fprintf(err_, "morvek: error: %s\n%s", visibleText(why).c_str(), usage_.c_str());
    return 2;
}

}  // namespace mvk
