// Slide files and libraries come from users' folders and from other programs: any bytes, read as
// a library and as a lone slide, must draw or stop without a crash or an unbounded read, and a
// slide the writer accepts must read back as the same lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "dialogs/slide_preview.h"
#include "platform/ui/image_dc.h"
#include "platform/ui/slide_file.h"

namespace {

bool sameLine(const mvk::slide::Item& a, const mvk::slide::Item& b) {
    if (a.kind != b.kind || a.colour != b.colour)
        return false;
    if (a.points == b.points)
        return true;
    return a.kind == mvk::slide::Item::Kind::Line && a.points[0] == b.points[1] && a.points[1] == b.points[0];
}

void checkSlide(std::string_view bytes) {
    mvk::slide::MemorySource source(bytes);
    mvk::slide::Slide slide;
    std::string error;
    const bool whole = mvk::slide::readSlide(source, slide, &error);
    if (!whole && error.empty())
        __builtin_trap();  // a refusal says why
    if (source.position() > bytes.size())
        __builtin_trap();
    for (const auto& item : slide.items)
        if (item.points.empty() || item.points.size() > mvk::slide::kMaxFillVertices)
            __builtin_trap();
    std::string written;
    if (mvk::slide::writeSlide(slide, written, nullptr)) {
        mvk::slide::MemorySource again(written);
        mvk::slide::Slide back;
        if (!mvk::slide::readSlide(again, back, nullptr) || back.items.size() != slide.items.size() ||
            back.width != slide.width || back.height != slide.height)
            __builtin_trap();
        for (std::size_t i = 0; i < slide.items.size(); ++i)
            if (!sameLine(slide.items[i], back.items[i]))
                __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkSlide(bytes);

    mvk::slide::MemorySource library(bytes);
    const mvk::slide::Directory directory = mvk::slide::readDirectory(library);
    if (directory.entries.size() > size / 36)
        __builtin_trap();
    for (const auto& entry : directory.entries) {
        if (entry.offset < size)
            checkSlide(bytes.substr(entry.offset));
        // Drawn as the preview draws it: found by name, turned, into a small button.
        mvk::slide::MemorySource found(bytes);
        if (mvk::slide::findSlide(found, entry.name)) {
            mvk::ImageDC dc(37, 23);
            DrawSlide(&dc, found, RECT{0, 0, 37, 23}, 0.7);
        }
    }
    mvk::slide::MemorySource lone(bytes);
    mvk::ImageDC dc(16, 40);
    DrawSlide(&dc, lone, RECT{0, 0, 16, 40}, -2.0);
    return 0;
}
