// The front ends of the host application: a terminal (line editing, Esc and Ctrl+C cancel) and
// a script file (one answer per line).
#pragma once

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/ed/frontend.h"

namespace mvk {

// Output to a stream; message boxes are printed and answered with their default button.
class StreamOutput {
public:
    explicit StreamOutput(std::FILE* out) : out_(out) {}
    void write(std::string_view text);
    int messageBox(std::string_view text, std::string_view caption, unsigned style);

private:
    std::FILE* out_;
};

// Interactive: reads the terminal key by key so that Esc and Ctrl+C cancel the prompt, as in
// the CAD host, and Tab stands in for Shift (which a terminal cannot see on its own). When
// standard input is not a terminal it reads plain lines ("<SHIFT>" as in scripts).
class TerminalFrontEnd : public EditorFrontEnd {
public:
    TerminalFrontEnd();
    ~TerminalFrontEnd() override;
    void print(std::string_view text) override { out_.write(text); }
    Input readInput(std::string_view prompt) override;
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        return out_.messageBox(text, caption, style);
    }

private:
    Input readRawLine();
    StreamOutput out_{stdout};
    bool interactive_ = false;
};

// A script: one input per line. Lines starting with ";" are comments; a line "^C" or "<ESC>"
// cancels the prompt it answers; "<SHIFT>" presses Shift (it cycles the view of a coupling being
// placed); a blank line is Enter. Each answer is echoed after its
// prompt, so the output reads like the session would at a terminal.
class ScriptFrontEnd : public EditorFrontEnd {
public:
    // `error` says why the file cannot be read (empty when it can).
    explicit ScriptFrontEnd(const std::string& path, std::string& error);
    void print(std::string_view text) override { out_.write(text); }
    Input readInput(std::string_view prompt) override;
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        return out_.messageBox(text, caption, style);
    }
    int lineNumber() const { return lineNo_; }

private:
    std::ifstream in_;
    StreamOutput out_{stdout};
    int lineNo_ = 0;
};

}  // namespace mvk
