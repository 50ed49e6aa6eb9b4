// Runs `morvek catalogue ...` in process and keeps what it wrote to its two streams.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "catalogue/catalogue_tool.h"

namespace mvk::test {

struct ToolRun {
    int status;
    std::string out, err;
};

// args are what follows "catalogue" on the command line.
inline ToolRun RunCatalogueToolWith(std::vector<std::string> args) {
    args.insert(args.begin(), "catalogue");
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    int status = RunCatalogueTool(static_cast<int>(argv.size()), argv.data(), out, err);
    auto slurp = [](std::FILE* f) {
        std::string s;
        std::rewind(f);
        for (int c; (c = std::fgetc(f)) != EOF;)
            s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    };
    return {status, slurp(out), slurp(err)};
}

}  // namespace mvk::test
