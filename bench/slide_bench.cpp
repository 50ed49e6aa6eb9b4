// The selection dialog's preview on each repaint: the shipped MORVEK.SLB opened, searched and
// closed, and the slide drawn into a button-sized image (as the window paints it, but without a
// window). A repaint follows every change of a choice in the dialog; it should stay far below
// the frame time of a screen.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/slide_preview.h"
#include "platform/ui/image_dc.h"
#include "platform/ui/slide_file.h"
#include "platform/win/whole_file.h"

namespace {

const std::string kLibrary = std::string(MORVEK_RUNTIME_DIR) + "/MORVEK.SLB";

// About the preview button's size at the dialog's font.
constexpr int kButtonWidth = 144, kButtonHeight = 158;

void repaint(benchmark::State& state, const char* name, double angle) {
    mvk::ImageDC dc(kButtonWidth, kButtonHeight);
    for (auto _ : state) {
        DrawLibrarySlide(&dc, kLibrary, name, RECT{0, 0, kButtonWidth, kButtonHeight}, angle);
        benchmark::DoNotOptimize(dc.pixel(kButtonWidth / 2, kButtonHeight / 2));
    }
    if (dc.countNot(RGB(0, 0, 0)) == 0)
        state.SkipWithError("the slide drew nothing: is MORVEK.SLB built?");
}

// The first slide of the directory and the last: the search reads the directory entry by entry.
void BM_RepaintFirstSlide(benchmark::State& state) {
    repaint(state, "0_clamp", 0);
}
void BM_RepaintLastSlide(benchmark::State& state) {
    repaint(state, "3_screw", 0);
}
// The largest slide of the library, turned.
void BM_RepaintLargestSlideTurned(benchmark::State& state) {
    repaint(state, "2_front_2", 0.5);
}

// A library of many slides (10,000 small ones, a directory of 360 KB), as a user's own library
// of symbols might be: the preview of its first and of its last slide.
const std::string& largeLibrary() {
    static const std::string path = [] {
        mvk::slide::Slide one;
        one.width = one.height = 100;
        one.items = {mvk::slide::Item{mvk::slide::Item::Kind::Line, 1, {{0, 0}, {100, 100}}}};
        std::string bytes;
        mvk::slide::writeSlide(one, bytes, nullptr);
        std::vector<std::pair<std::string, std::string>> slides;
        for (int i = 0; i < 10000; ++i)
            slides.emplace_back("s" + std::to_string(i), bytes);
        std::string library;
        mvk::slide::writeLibrary(slides, library, nullptr);
        const std::string file = "/tmp/morvek-bench-" + std::to_string(::getpid()) + ".slb";
        mvk::writeWholeFile(file, library, nullptr);
        std::atexit([] { std::remove(largeLibrary().c_str()); });
        return file;
    }();
    return path;
}

void repaintLarge(benchmark::State& state, const char* name) {
    mvk::ImageDC dc(kButtonWidth, kButtonHeight);
    const std::string& library = largeLibrary();
    for (auto _ : state) {
        DrawLibrarySlide(&dc, library, name, RECT{0, 0, kButtonWidth, kButtonHeight}, 0);
        benchmark::DoNotOptimize(dc.pixel(kButtonWidth / 2, kButtonHeight / 2));
    }
    if (dc.countNot(RGB(0, 0, 0)) == 0)
        state.SkipWithError("the slide drew nothing");
}
void BM_RepaintFirstOfALargeLibrary(benchmark::State& state) {
    repaintLarge(state, "s0");
}
void BM_RepaintLastOfALargeLibrary(benchmark::State& state) {
    repaintLarge(state, "s9999");
}

BENCHMARK(BM_RepaintFirstSlide);
BENCHMARK(BM_RepaintLastSlide);
BENCHMARK(BM_RepaintLargestSlideTurned);
BENCHMARK(BM_RepaintFirstOfALargeLibrary);
BENCHMARK(BM_RepaintLastOfALargeLibrary);

}  // namespace

BENCHMARK_MAIN();
