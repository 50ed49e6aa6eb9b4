// Drawings per second: the whole heli-flexible range of the shipped catalogue, each record in
// the three views, generated into a drawing, and the same with each drawing written as DXF.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "generators/frame.h"
#include "host/morvek_command.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"

namespace {

struct Setup {
    mvk::SilentFrontEnd quiet;
    ZTKazGlobal global;
    Setup() {
        mvk::setEditorFrontEnd(&quiet);
        acdbHostApplicationServices()->setSupportPath({MORVEK_RUNTIME_DIR});
        g_pKazGlobal = &global;
        global.StartupIn(std::string(MORVEK_RUNTIME_DIR) + "/");
        global.options = kOptCenterLines | kOptSpecCode | kOptGroup | kOptBolts;
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Draws every heli-flexible record in every view; returns the number of drawings.
int drawAll(bool writeDxf, std::size_t& bytes) {
    int drawings = 0;
    for (const auto& record : setup().global.seriesList) {
        if (record->typeCode != kTypeHC)
            continue;
        LCKazSeries& s = *record;
        s.boreLeft = s.minBore;
        s.boreRight = s.maxBore;
        setup().global.currentSeries = &s;
        for (int view = 0; view < 3; ++view) {
            AcApDocument* doc = acDocManager->newDocument();
            AcDbBlockTableRecord* ms = nullptr;
            OpenModelSpace(ms);
            s.PrepareDrawParams();
            s.modelSpace = ms;
            SetBasePoints(s, AcGePoint2d(0, 0));
            GenerateSeries(s, view);
            ClearDrawnEntities(s);
            ms->close();
            if (writeDxf)
                bytes += doc->database()->dxfOutToString().size();
            acDocManager->closeDocument(doc);
            ++drawings;
        }
    }
    return drawings;
}

void BM_HeliFlexibleCatalogueIntoDrawing(benchmark::State& state) {
    int drawings = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        drawings = drawAll(false, bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawings);
    state.counters["drawings"] = drawings;
}
BENCHMARK(BM_HeliFlexibleCatalogueIntoDrawing)->Unit(benchmark::kMillisecond);

void BM_HeliFlexibleCatalogueToDxf(benchmark::State& state) {
    int drawings = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        drawings = drawAll(true, bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawings);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(BM_HeliFlexibleCatalogueToDxf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
