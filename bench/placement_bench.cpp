// Placement: one view-cycle regeneration (erase, generate, hide) and one preview draw of the
// largest coupling of the catalogue through the dragged entity. The preview must not touch the
// drawing; the benchmark checks that the handle seed stays put.
#include <benchmark/benchmark.h>

#include <string>

#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "generators/frame.h"
#include "host/morvek_command.h"
#include "placement/draw_set.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"
#include "platform/gi/world_draw.h"

namespace {

struct Fixture {
    mvk::SilentFrontEnd quiet;
    ZTKazGlobal global;
    AcApDocument* doc = nullptr;
    AcDbBlockTableRecord* ms = nullptr;
    LCKazSeries* largest = nullptr;
    Fixture() {
        mvk::setEditorFrontEnd(&quiet);
        acdbHostApplicationServices()->setSupportPath({MORVEK_RUNTIME_DIR});
        g_pKazGlobal = &global;
        global.StartupIn(std::string(MORVEK_RUNTIME_DIR) + "/");
        global.options = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts;
        for (const auto& s : global.seriesList)
            if (!largest || s->outerDiameter > largest->outerDiameter)
                largest = s.get();
        largest->boreLeft = largest->minBore;
        largest->boreRight = largest->maxBore;
        global.currentSeries = largest;
        doc = acDocManager->newDocument();
        OpenModelSpace(ms);
        largest->PrepareDrawParams();
        largest->modelSpace = ms;
        SetBasePoints(*largest, AcGePoint2d(0, 0));
        GenerateSeries(*largest, 0);
        ShowDrawnEntities(*largest, false);
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_ViewCycleRegeneration(benchmark::State& state) {
    Fixture& f = fixture();
    int view = 0;
    for (auto _ : state) {
        EraseDrawnEntities(*f.largest);
        view = (view + 1) % 3;
        f.largest->PrepareDrawParams();
        GenerateSeries(*f.largest, view);
        ShowDrawnEntities(*f.largest, false);
    }
    state.counters["entities"] = static_cast<double>(f.largest->entities.size());
}
BENCHMARK(BM_ViewCycleRegeneration)->Unit(benchmark::kMicrosecond);

void BM_PreviewDrawOfTheLargestCoupling(benchmark::State& state) {
    Fixture& f = fixture();
    EraseDrawnEntities(*f.largest);
    GenerateSeries(*f.largest, 0);
    ShowDrawnEntities(*f.largest, false);
    CDrawSet set;
    set.SetIds(f.largest->entities);
    set.transformation() = AcGeMatrix3d::translation({10, 20, 0});
    mvk::CountingWorldDraw sink;
    const auto seed = f.doc->database()->handseed();
    for (auto _ : state)
        set.worldDraw(&sink);
    if (f.doc->database()->handseed() != seed)
        state.SkipWithError("the preview wrote to the drawing");
    state.counters["entities"] = static_cast<double>(set.ids().size());
    state.counters["primitives_per_draw"] =
        static_cast<double>(sink.points) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PreviewDrawOfTheLargestCoupling)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
