// DXF writing speed on drawings of 10,000, 100,000 and 1,000,000 lines (on a few layers, some
// in a group): the text alone (handed to a sink that only counts it) and the whole save to a
// file (streamed to the temporary file, flushed to the disk, renamed). Per line the cost must
// stay flat as the drawing grows, and the writer's memory must not grow with the file: the
// counters say how much the process's peak grew while writing (ru_maxrss before and after).
// bench/ezdxf_lines.py runs these beside an independent writer on the same drawings.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"

namespace {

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

double peakRssMiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

class CountingSink : public mvk::dxf::Sink {
public:
    bool write(const char*, std::size_t size, std::string&) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

void report(benchmark::State& state, int lines, std::size_t bytes, double peakBefore) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lines);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["ns_per_line"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * lines,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["peak_rss_MiB"] = peakRssMiB();
    state.counters["rss_growth_while_writing_MiB"] = peakRssMiB() - peakBefore;
}

void BM_DxfTextOfLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    AcDbDatabase db;
    fillLines(db, lines);
    const double peakBefore = peakRssMiB();
    std::size_t bytes = 0;
    for (auto _ : state) {
        CountingSink sink;
        std::string error;
        if (!db.dxfOutTo(sink, error))
            state.SkipWithError(error.c_str());
        bytes = sink.bytes;
    }
    report(state, lines, bytes, peakBefore);
}
BENCHMARK(BM_DxfTextOfLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DxfSaveOfLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    AcDbDatabase db;
    fillLines(db, lines);
    const double peakBefore = peakRssMiB();
    // Beside the build, on the disk the drawings go to (not a memory file system).
    std::string path = "morvek-bench-" + std::to_string(::getpid()) + ".dxf";
    for (auto _ : state) {
        if (db.dxfOut(path.c_str()) != Acad::eOk)
            state.SkipWithError("save failed");
    }
    std::FILE* f = std::fopen(path.c_str(), "rb");
    std::size_t bytes = 0;
    if (f) {
        std::fseek(f, 0, SEEK_END);
        bytes = static_cast<std::size_t>(std::ftell(f));
        std::fclose(f);
    }
    std::remove(path.c_str());
    report(state, lines, bytes, peakBefore);
}
BENCHMARK(BM_DxfSaveOfLines)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_DxfTextToString(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    AcDbDatabase db;
    fillLines(db, lines);
    const double peakBefore = peakRssMiB();
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text = db.dxfOutToString();
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    report(state, lines, bytes, peakBefore);
}
BENCHMARK(BM_DxfTextToString)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_BuildLines(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AcDbDatabase db;
        fillLines(db, lines);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * lines);
}
BENCHMARK(BM_BuildLines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
