// Prompt functions on top of the installed front end. Each prompt repeats, with the host's
// message, until it gets an answer it can use, the user cancels, or the input ends.
#include "platform/ed/editor.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/rx/call_log.h"
#include "platform/win/text.h"

namespace {

// Shared by every prompt function through state(). The flags and keywords wait here from
// acedInitGet until the next prompt takes them. lastKeyword is the full keyword name of the latest
// keyword answer, and funCode starts at -1 until setCurrentFunCode sets it.
struct PromptState {
    int flags = 0;
    mvk::KeywordList keywords;
    std::string keywordText;  // the list as acedInitGet was given it
    std::string lastKeyword;
    int funCode = -1;
};

// A function-local static, so one PromptState exists per process and is built on first use.
PromptState& state() {
    static PromptState s;
    return s;
}

// The flags and keywords of acedInitGet hold for one prompt only.
struct PromptSetup {
    // Copied from acedInitGet's pending settings when the prompt starts.
    int flags;
    mvk::KeywordList keywords;
    std::string keywordText;
    PromptSetup()
        : flags(state().flags),
          keywords(std::move(state().keywords)),
          keywordText(std::move(state().keywordText)) {
        // Reset right after the move, so the next prompt starts with no flags or keywords unless
        // acedInitGet is called again. Each Get function must build its PromptSetup before it
        // prompts, or it would read settings meant for another prompt.
        state().flags = 0;
        state().keywords = mvk::KeywordList();
        state().keywordText.clear();
    }
};

// Copies at most size - 1 characters and always ends with a terminator. For example, "Circle" into
// a buffer of size 4 gives "Cir". A null buffer or a size of zero writes nothing.
void copyOut(const std::string& text, char* out, std::size_t size) {
    if (!out || size == 0)
        return;
    std::size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// Runs one prompt. `interpret` turns a non-empty, non-keyword answer into RTNORM or returns 0
// after printing why the answer is not usable, which asks again.
int runPrompt(const char* prompt, const PromptSetup& setup, const char* retryMessage,
              const std::function<int(const std::string&)>& interpret) {
    auto& frontEnd = mvk::editorFrontEnd();
    // Lives for the whole loop, so the keyword text stays offered across every retry.
    const mvk::PromptKeywordsScope offered(setup.keywordText);
    while (true) {
        auto input = frontEnd.readInput(prompt ? prompt : "");
        // Anything but a line of text, such as a cancel or the end of input, ends the prompt with
        // RTCAN.
        if (input.status != mvk::EditorFrontEnd::InputStatus::Line) {
            frontEnd.print("*Cancel*\n");
            return RTCAN;
        }
        std::string answer(mvk::trim(input.text));
        // An answer of only blanks counts as empty. With RSG_NONULL it is refused and asked again;
        // otherwise the caller gets RTNONE.
        if (answer.empty()) {
            if (setup.flags & RSG_NONULL) {
                frontEnd.answerRefused("\nAn answer is required here.");
                continue;
            }
            return RTNONE;
        }
        // Keywords are matched before interpret runs, so an answer that is both a keyword and a
        // valid value is taken as the keyword.
        if (auto kw = setup.keywords.match(answer)) {
            state().lastKeyword = setup.keywords.fullName(*kw);
            return RTKWORD;
        }
        // Any nonzero code is passed on as it is, including RTCAN from the nested second-point
        // prompt in acedGetAngle.
        if (int rc = interpret(answer); rc != 0)
            return rc;
        std::string why = retryMessage;
        if (!setup.keywords.empty())
            why += "\nor one of the keywords of the prompt.";
        frontEnd.answerRefused(why);
    }
}

// For example, -2 with RSG_NONEG gives false, and 0 with RSG_NOZERO gives false. With no flags,
// every value is allowed.
bool numberAllowed(int flags, double value) {
    if ((flags & RSG_NOZERO) && value == 0.0)
        return false;
    if ((flags & RSG_NONEG) && value < 0.0)
        return false;
    return true;
}

}  // namespace

namespace {
int printOnCommandLine(const char* format, va_list args) {
    va_list copy;
    va_copy(copy, args);
    // The first vsnprintf only measures, so it works on a copy: a va_list used once cannot be
    // reused for the real formatting below.
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0) {
        return 0;
    }
    // One extra byte for the terminator vsnprintf writes; the resize then drops it.
    std::string text(static_cast<std::size_t>(n) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(n));
    // Failure messages follow the host's conventions, "\nERROR : ..." (the add-in's) and
    // "\nCan't ..." (the host's own): they go where the front end shows errors.
    const std::size_t start = text.find_first_not_of('\n');
    auto startsWith = [&](std::string_view word) {
        return start != std::string::npos && std::string_view(text).substr(start).starts_with(word);
    };
    if (startsWith("ERROR") || startsWith("INTERNAL ERROR") || startsWith("Can't "))
        mvk::editorFrontEnd().printError(text);
    else
        mvk::editorFrontEnd().print(text);
    // Returns the formatted length, or 0 when formatting fails and nothing is printed.
    return n;
}
}  // namespace

int acutPrintf(const char* format, ...) {
    mvk::logHostCall("acutPrintf");
    va_list args;
    va_start(args, format);
    const int n = printOnCommandLine(format, args);
    va_end(args);
    return n;
}

int ads_printf(const char* format, ...) {
    mvk::logHostCall("ads_printf");
    va_list args;
    va_start(args, format);
    const int n = printOnCommandLine(format, args);
    va_end(args);
    return n;
}

// The settings wait in state() until the next prompt's PromptSetup takes them. A null keyword
// string is treated as an empty one.
int acedInitGet(int flags, const char* keywords) {
    mvk::logHostCall("acedInitGet");
    state().flags = flags;
    state().keywords = mvk::KeywordList(keywords ? keywords : "");
    state().keywordText = keywords ? keywords : "";
    return RTNORM;
}

int acedGetPoint(const ads_point basePoint, const char* prompt, ads_point result) {
    PromptSetup setup;
    mvk::Point3 base;
    if (basePoint)
        base = {basePoint[0], basePoint[1], basePoint[2]};
    // result is written only when the answer parses as a point. When basePoint is given,
    // parsePoint receives it.
    return runPrompt(prompt, setup, "\nInvalid point: enter x,y or x,y,z.", [&](const std::string& answer) {
        auto p = mvk::parsePoint(answer, basePoint ? &base : nullptr);
        if (!p)
            return 0;
        result[0] = p->x;
        result[1] = p->y;
        result[2] = p->z;
        return RTNORM;
    });
}

int acedGetAngle(const ads_point basePoint, const char* prompt, ads_real* result) {
    mvk::logHostCall("acedGetAngle");
    PromptSetup setup;
    int rc =
        runPrompt(prompt, setup,
                  "\nRequires a numeric angle in degrees (at most 1000000 either way) or a second point.",
                  [&](const std::string& answer) {
                      if (auto deg = mvk::parseReal(answer)) {
                          // Both parsers must accept a numeric answer; a number that
                          // parseAngleDegrees rejects asks again. Degrees become radians, so 90
                          // gives π/2.
                          if (!mvk::parseAngleDegrees(answer))
                              return 0;
                          *result = *deg * M_PI / 180.0;
                          return RTNORM;
                      }
                      mvk::Point3 base;
                      if (basePoint)
                          base = {basePoint[0], basePoint[1], basePoint[2]};
                      auto p = mvk::parsePoint(answer, basePoint ? &base : nullptr);
                      if (!p)
                          return 0;
                      // Without a base point, the parsed point becomes the base and a second point
                      // is asked for. An empty answer there turns into RTCAN, which ends the outer
                      // prompt.
                      if (!basePoint) {
                          // A first point: the angle runs from it to a second one.
                          ads_point first = {p->x, p->y, p->z};
                          ads_point second;
                          int rc2 = acedGetPoint(first, "\nSpecify second point: ", second);
                          if (rc2 != RTNORM)
                              return rc2 == RTNONE ? RTCAN : rc2;
                          base = *p;
                          p = mvk::Point3{second[0], second[1], second[2]};
                      }
                      // atan2 returns a value in (-π, π], and negatives are shifted into [0, 2π).
                      // For example, from (0,0) to (0,-1) gives -π/2, which becomes 3π/2.
                      double a = std::atan2(p->y - base.y, p->x - base.x);
                      if (a < 0)
                          a += 2 * M_PI;
                      *result = a;
                      return RTNORM;
                  });
    return rc;
}

int acedGetReal(const char* prompt, ads_real* result) {
    PromptSetup setup;
    return runPrompt(prompt, setup, "\nRequires a number.", [&](const std::string& answer) {
        auto v = mvk::parseReal(answer);
        if (!v || !numberAllowed(setup.flags, *v))
            return 0;
        *result = *v;
        return RTNORM;
    });
}

int acedGetInt(const char* prompt, int* result) {
    PromptSetup setup;
    return runPrompt(prompt, setup, "\nRequires an integer.", [&](const std::string& answer) {
        // The int converts to double for numberAllowed, so the RSG_NOZERO and RSG_NONEG rules
        // match acedGetReal's.
        auto v = mvk::parseInt(answer);
        if (!v || !numberAllowed(setup.flags, *v))
            return 0;
        *result = *v;
        return RTNORM;
    });
}

int acedGetString(int allowSpaces, const char* prompt, char* result, std::size_t resultSize) {
    // Pending acedInitGet settings are discarded here, not applied. The string is read once, with
    // no keywords and no retry.
    state().flags = 0;
    state().keywords = mvk::KeywordList();
    state().keywordText.clear();
    const mvk::PromptKeywordsScope offered("");
    auto input = mvk::editorFrontEnd().readInput(prompt ? prompt : "");
    if (input.status != mvk::EditorFrontEnd::InputStatus::Line) {
        mvk::editorFrontEnd().print("*Cancel*\n");
        return RTCAN;
    }
    std::string text = input.text;
    // Without spaces allowed, the text is trimmed and cut at its first space, so "  ab cd " gives
    // "ab".
    if (!allowSpaces) {
        std::string_view t = mvk::trim(text);
        text = std::string(t.substr(0, t.find(' ')));
    }
    copyOut(text, result, resultSize);
    return RTNORM;
}

int acedGetInput(char* result, std::size_t resultSize) {
    // Gives the keyword of the latest keyword answer from any prompt. It stays until another
    // keyword answer replaces it, and it is empty before the first one.
    copyOut(state().lastKeyword, result, resultSize);
    return RTNORM;
}

int acedGetFunCode() {
    mvk::logHostCall("acedGetFunCode");
    // Returns -1 until setCurrentFunCode has set a code.
    return state().funCode;
}
int acedRetVoid() {
    mvk::logHostCall("acedRetVoid");
    return RTNORM;
}
void acedUpdateDisplay() {}

// The older names: the same services, recorded under the name that was called.
int ads_initget(int flags, const char* keywords) {
    mvk::logHostCall("ads_initget");
    mvk::HostCallQuiet quiet;
    return acedInitGet(flags, keywords);
}
int ads_getangle(const ads_point basePoint, const char* prompt, ads_real* result) {
    mvk::logHostCall("ads_getangle");
    mvk::HostCallQuiet quiet;
    return acedGetAngle(basePoint, prompt, result);
}
int ads_getfuncode() {
    mvk::logHostCall("ads_getfuncode");
    mvk::HostCallQuiet quiet;
    return acedGetFunCode();
}
int ads_retvoid() {
    mvk::logHostCall("ads_retvoid");
    mvk::HostCallQuiet quiet;
    return acedRetVoid();
}

namespace mvk {
// Set by the dynamic linker around an external-function invocation.
void setCurrentFunCode(int code) {
    // This is the value acedGetFunCode and ads_getfuncode return.
    state().funCode = code;
}
}  // namespace mvk
