// Build step: checks the catalogue source in data/ against the drawing rules and writes the
// catalogue file installed beside the plug-in. A source that breaks a rule stops the build.
#include <cstdio>
#include <string>

#include "catalogue/catalogue_tool.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SOURCE_FOLDER CATALOGUE_FILE\n",
                     argc > 0 ? argv[0] : "make_catalogue");
        return 2;
    }
    std::string command = "catalogue";
    std::string check = "check";
    std::string convert = "convert";
    char* checkArgs[] = {command.data(), check.data(), argv[1]};
    if (RunCatalogueTool(3, checkArgs, stdout, stderr) != 0)
        return 1;
    char* convertArgs[] = {command.data(), convert.data(), argv[1], argv[2]};
    return RunCatalogueTool(4, convertArgs, stdout, stderr);
}
