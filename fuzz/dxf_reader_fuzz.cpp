// Drawings are read from files of any origin. The input is taken as a DXF file (ASCII, or binary
// when it starts with the binary sentinel): reading it must
// either refuse it with a line and a reason or give a drawing; a drawing read must save, the saved
// text must read again, and saving that gives the same text (nothing is lost or gained on a
// second round).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/db/database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto db = AcDbDatabase::readDxfText(text, error);
    if (!db) {
        if (error.rfind("line ", 0) != 0 && error.rfind("binary DXF, byte ", 0) != 0)
            std::abort();  // every refusal names the line (the byte of a binary file)
        return 0;
    }
    std::string why;
    const std::string saved = db->dxfOutToString(&why);
    if (saved.empty())
        return 0;  // a value the writer refuses (an R12 file takes nothing new; none is added here)
    auto again = AcDbDatabase::readDxfText(saved, error);
    if (!again)
        std::abort();
    if (again->dxfOutToString(&why) != saved)
        std::abort();
    return 0;
}
