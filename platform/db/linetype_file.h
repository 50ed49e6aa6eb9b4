// Reader of linetype files (.lin): "*NAME,description" lines, each followed by its pattern
// "A,dash,gap,...". Simple linetypes only; the file is read with bounded lines and size.
#pragma once

#include <string>
#include <vector>

#include "platform/db/status.h"

namespace mvk::db {

struct LinetypeDefinition {
    std::string name;  // as the file spells it
    std::string description;
    std::vector<double> dashes;
};

// Finds the definition of `name` (any letter case) in the file. eFileAccessErr when the file
// cannot be read, eInvalidLinetypeFile when the file (or that definition) is malformed,
// eUndefinedLineType when the file holds no such linetype. `problem` says what is wrong, with
// the file name and line, whenever the file itself is at fault.
Acad::ErrorStatus readLinetypeDefinition(const std::string& path, const std::string& name,
                                         LinetypeDefinition& out, std::string& problem);

// Parses file contents (for tests and fuzzing). `fileLabel` names the file in messages.
Acad::ErrorStatus parseLinetypeDefinition(const std::string& contents, const std::string& fileLabel,
                                          const std::string& name, LinetypeDefinition& out,
                                          std::string& problem);

}  // namespace mvk::db
