// The selection dialog's preview on each repaint: the shipped MORVEK.SLB opened, searched and
// closed, and the slide drawn into a button-sized image (as the window paints it, but without a
// window). A repaint follows every change of a choice in the dialog; it should stay far below
// the frame time of a screen.
#include <benchmark/benchmark.h>

#include <string>

#include "dialogs/slide_preview.h"
#include "platform/ui/image_dc.h"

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

BENCHMARK(BM_RepaintFirstSlide);
BENCHMARK(BM_RepaintLastSlide);
BENCHMARK(BM_RepaintLargestSlideTurned);

}  // namespace

BENCHMARK_MAIN();
