// Linetype files come from users' support folders: any bytes must give a definition or a
// clear problem, never a crash or an unbounded read.
#include <cstdint>
#include <string>

#include "platform/db/linetype_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string contents(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"CENTER", "HIDDEN", "CONTINUOUS", "X"}) {
        mvk::db::LinetypeDefinition def;
        std::string problem;
        Acad::ErrorStatus es = mvk::db::parseLinetypeDefinition(contents, "fuzz.lin", name, def, problem);
        if (es == Acad::eOk && !def.dashes.empty() && (def.dashes.size() < 2 || def.dashes.size() > 12))
            __builtin_trap();
        if (es == Acad::eInvalidLinetypeFile && problem.empty())
            __builtin_trap();
    }
    return 0;
}
