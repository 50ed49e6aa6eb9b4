// `morvek catalogue ...`: lists, shows, checks and converts catalogue files for a person or a
// tool, outside the drawing commands.
#pragma once

#include <cstdio>

// argv[0] is "catalogue". Returns the exit status: 0 done, 1 the file is missing, damaged or
// breaks a rule, 2 the command line is wrong (the usage text goes to err).
int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err);
