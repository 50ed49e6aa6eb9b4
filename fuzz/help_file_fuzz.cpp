// A compiled help file is outside input twice over: its layout is checked in the reader program
// before the decompressor sees a byte, and the page it hands back is turned into text for a
// terminal. Any bytes must pass or be refused with a reason, reading only inside the file, and
// any page must become text without a crash or a result out of proportion to the page.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/ui/chm_layout.h"
#include "platform/ui/help.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const mvk::ui::ReadAt readAt = [&](std::uint64_t offset, std::size_t count, unsigned char* out) {
        if (offset > size || count > size - offset)
            return false;
        if (count != 0)
            std::memcpy(out, data + offset, count);
        return true;
    };
    const mvk::ui::ChmLayout layout = mvk::ui::checkChmLayout(size, readAt);
    if (layout.verdict != mvk::ui::ChmLayout::Verdict::Sound && layout.why.empty())
        __builtin_trap();  // a refusal says why

    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::string text = mvk::ui::htmlToText(html);
    // A character reference is the only thing that grows: "&ndash;" (7 bytes) gives 3.
    if (text.size() > 2 * size + 1)
        __builtin_trap();
    return 0;
}
