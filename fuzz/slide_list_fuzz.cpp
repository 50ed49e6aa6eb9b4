// `morvek slide list` and `show` read a library the way the tools do: the directory, the place of
// each entry's slide, the one check before use, and the slide into a drawing. Any bytes must end
// in a listing or a refusal, with every place inside the library and after its directory, each
// byte checked at most once, and a slide the check passed read into a drawing within the bounds
// the check promised.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "app/slide_drawing.h"
#include "platform/db/database.h"
#include "platform/ui/slide_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    mvk::slide::MemorySource source(bytes);
    const mvk::slide::Directory directory = mvk::slide::readDirectory(source);
    const std::vector<mvk::slide::Place> places = mvk::slide::placeSlides(directory, source.size());
    if (places.size() != directory.entries.size())
        __builtin_trap();

    std::set<std::uint64_t> checked;
    std::uint64_t checkedBytes = 0;
    for (const mvk::slide::Place& place : places) {
        if (!place.problem.empty())
            continue;
        if (place.begin < directory.end || place.begin > place.end || place.end > size)
            __builtin_trap();  // an entry pointing into the directory, or beyond the data, is refused
        if (!checked.insert(place.begin).second)
            continue;  // entries of one slide share one reading
        checkedBytes += place.end - place.begin;
        if (checkedBytes > size)
            __builtin_trap();  // slides overlap: the listing would read bytes again

        mvk::SlideFacts facts;
        const mvk::SlideCheck check = mvk::checkSlide(source, place, facts);
        if (check.verdict != mvk::SlideCheck::Verdict::Usable) {
            if (check.why.empty())
                __builtin_trap();  // a refusal says why
            continue;
        }
        if (facts.length > place.end - place.begin || facts.strokes > mvk::kMaxSlideStrokes)
            __builtin_trap();

        AcDbDatabase db;
        mvk::SlideExtents extents;
        std::string error;
        if (!mvk::slideToDrawing(source, place, db, extents, error) && error.empty())
            __builtin_trap();
    }
    return 0;
}
