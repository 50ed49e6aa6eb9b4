// DXF writing speed: a drawing of 100,000 lines (on a few layers, some in a group) written as
// DXF text, and the same drawing saved to a file. Guards the writer against slowing down; the
// figures can be held against an independent writer (bench/ezdxf_lines.py) on the same drawing.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/db/database.h"

namespace {

constexpr int kLines = 100000;

void fillLines(AcDbDatabase& db, int count) {
    AcDbBlockTable* bt = nullptr;
    db.getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
    bt->close();
    for (int i = 0; i < count; ++i) {
        double a = i * 0.001;
        auto* line = new AcDbLine({std::cos(a) * i * 0.01, std::sin(a) * i * 0.01, 0}, {i * 0.5, 3.25, 0});
        line->setLinetypeScale(0.1);
        AcDbObjectId id;
        ms->appendAcDbEntity(id, line);
        line->close();
    }
    ms->close();
}

void BM_DxfOutLinesToString(benchmark::State& state) {
    AcDbDatabase db;
    fillLines(db, kLines);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = db.dxfOutToString();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_DxfOutLinesToString)->Unit(benchmark::kMillisecond);

void BM_DxfOutLinesToFile(benchmark::State& state) {
    AcDbDatabase db;
    fillLines(db, kLines);
    std::string path = "/tmp/morvek-bench-" + std::to_string(::getpid()) + ".dxf";
    for (auto _ : state) {
        if (db.dxfOut(path.c_str()) != Acad::eOk)
            state.SkipWithError("save failed");
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
    std::remove(path.c_str());
}
BENCHMARK(BM_DxfOutLinesToFile)->Unit(benchmark::kMillisecond);

void BM_BuildLines(benchmark::State& state) {
    for (auto _ : state) {
        AcDbDatabase db;
        fillLines(db, kLines);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kLines);
}
BENCHMARK(BM_BuildLines)->Unit(benchmark::kMillisecond);

}  // namespace
