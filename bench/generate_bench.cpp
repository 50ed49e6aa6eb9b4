// Drawings per second: each coupling type's range of the shipped catalogue and the whole
// catalogue, each record in the three views, generated into a drawing, and the same with each
// drawing written as DXF, and as SVG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "catalogue/fastener_tables.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "picture/svg_export.h"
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

// The range a benchmark argument names: a type code, or every record.
constexpr int kWholeCatalogue = kTypeCount;

// What each drawing is written as after it is generated.
enum class Output { None, Dxf, Svg };

// Draws every record of the range in every view; returns the number of drawings.
int drawAll(int range, Output output, std::size_t& bytes) {
    int drawings = 0;
    for (const auto& record : setup().global.seriesList) {
        if (range != kWholeCatalogue && record->typeCode != range)
            continue;
        LCKazSeries& s = *record;
        s.boreLeft = HubBoreRange(s, true).low;
        s.boreRight = HubBoreRange(s, false).high;
        setup().global.currentSeries = &s;
        for (int view = 0; view < 3; ++view) {
            AcApDocument* doc = acDocManager->newDocument();
            AcDbBlockTableRecord* ms = nullptr;
            OpenModelSpace(ms);
            s.PrepareDrawParams();
            s.modelSpace = ms;
            SetBasePoints(s, AcGePoint2d(0, 0), CurrentDrawRequest(setup().global));
            GenerateSeries(s, view);
            ClearDrawnEntities(s);
            ms->close();
            if (output == Output::Dxf)
                bytes += doc->database()->dxfOutToString().size();
            else if (output == Output::Svg)
                bytes += mvk::drawingToSvg(*doc->database()).size();
            acDocManager->closeDocument(doc);
            ++drawings;
        }
    }
    return drawings;
}

void label(benchmark::State& state) {
    const int range = static_cast<int>(state.range(0));
    state.SetLabel(range == kWholeCatalogue ? "whole catalogue" : SeriesTypeName(range));
}

void BM_CatalogueIntoDrawing(benchmark::State& state) {
    int drawings = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        drawings = drawAll(static_cast<int>(state.range(0)), Output::None, bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawings);
    state.counters["drawings"] = drawings;
    label(state);
}
BENCHMARK(BM_CatalogueIntoDrawing)->DenseRange(0, kWholeCatalogue)->Unit(benchmark::kMillisecond);

void written(benchmark::State& state, Output output) {
    int drawings = 0;
    std::size_t bytes = 0;
    for (auto _ : state)
        drawings = drawAll(static_cast<int>(state.range(0)), output, bytes);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * drawings);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.counters["drawings"] = drawings;
    label(state);
}
void BM_CatalogueToDxf(benchmark::State& state) {
    written(state, Output::Dxf);
}
BENCHMARK(BM_CatalogueToDxf)->DenseRange(0, kWholeCatalogue)->Unit(benchmark::kMillisecond);

// The web configurator's SVG preview of each drawing.
void BM_CatalogueToSvg(benchmark::State& state) {
    written(state, Output::Svg);
}
BENCHMARK(BM_CatalogueToSvg)->DenseRange(0, kWholeCatalogue)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
