// Slides and drawings: a drawing's visible entities as slide vectors (the previews shipped in
// MORVEK.SLB are made this way from the plug-in's own drawings), and a slide as a drawing, for
// pictures of it through the picture back-ends.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/slide_file.h"

class AcDbDatabase;

namespace mvk {

// The visible entities of the drawing's model space as lines of a slide `width` by `height`
// pixels: scaled to fit within a margin, centred; curves and linetype dashes as the picture
// layer gives them (texts are left out). Each line has its entity's colour number (ByLayer: the
// layer's), numbers above 16 as 7, since a slide preview knows only 0 to 16. False, and why, when
// the drawing has nothing to show or holds a value that is not a finite number.
bool drawingToSlide(AcDbDatabase& db, int width, int height, slide::Slide& slide, std::string& error);

// A drawing holds at most this many entities made from one slide (see slideToDrawing): each
// costs far more memory than the bytes it was read from, so a slide of countless separate lines
// is refused rather than shown.
constexpr std::uint64_t kMaxSlideStrokes = 100'000;

struct SlideFacts {
    slide::Header header;
    std::uint64_t length = 0;   // from its first byte up to and with its end record
    std::uint64_t strokes = 0;  // the entities its drawing holds
};

// Whether a slide can be used by the tools, and why not.
struct SlideCheck {
    enum class Verdict {
        Usable,
        NotSlide,  // it does not start with a slide's identification text
        Damaged,   // cut short, or running into the next slide of its library
        TooLarge,  // more points than a slide may draw, or more strokes than its drawing may hold
    };
    Verdict verdict = Verdict::Usable;
    std::string why;  // the end of a sentence: "the slide ends before its end record"
};

// The one check every tool makes before it uses a slide (listing, showing, building a library):
// the slide at `place` of the source (a slide file: all of it), its identification text, its
// header and its records up to the end record within the place, within kMaxSlidePoints points and
// kMaxSlideStrokes strokes. Reads the records without keeping them.
SlideCheck checkSlide(slide::ByteSource& source, const slide::Place& place, SlideFacts& facts);

// The slide pixels its lines and fills cover.
struct SlideExtents {
    bool empty = true;
    slide::Point low, high;
    void add(slide::Point p);
};

// The slide at `place` of the source into the drawing's model space, in slide pixels (y up),
// read as it goes: each run of lines of one colour that go on from each other's end as one
// polyline (a lone line as a line), each fill as a solid hatch of its outline, in its colour number. Colour
// 0 draws in the background colour of a slide and is left out. For a slide checkSlide passed.
// False, and why, when model space cannot be written or the slide cannot be read whole.
bool slideToDrawing(slide::ByteSource& source, const slide::Place& place, AcDbDatabase& db,
                    SlideExtents& extents, std::string& error);

}  // namespace mvk
