// Opening and saving a drawing of another program: 100,000 entities (lines, circles, arcs,
// lightweight polylines, texts, and blocks inserted, which are kept rather than modelled) made by
// ezdxf (bench/ezdxf_open_save.py --make). Read alone, and read then saved to text (a sink that
// only counts), entities per second. bench/ezdxf_open_save.py runs this beside ezdxf reading and
// writing the same file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"
#include "platform/win/whole_file.h"

namespace {

constexpr int kEntities = 100'000;

// The drawing: named by MORVEK_BENCH_DXF, else made once by the script beside this program.
const std::string& drawingText() {
    static const std::string text = [] {
        std::string path;
        if (const char* given = std::getenv("MORVEK_BENCH_DXF")) {
            path = given;
        } else {
            path = "/tmp/morvek-bench-open-" + std::to_string(kEntities) + ".dxf";
            const std::string cmd = "/usr/bin/python3 " MORVEK_SOURCE_DIR
                                    "/bench/ezdxf_open_save.py --make " +
                                    path + " " + std::to_string(kEntities) + " >/dev/null";
            if (std::system(cmd.c_str()) != 0)
                return std::string();
        }
        return mvk::readWholeFile(path, std::size_t{1} << 30).bytes;
    }();
    return text;
}

class CountingSink : public mvk::dxf::Sink {
public:
    bool write(const char*, std::size_t size, std::string&) override {
        bytes += size;
        return true;
    }
    std::size_t bytes = 0;
};

void BM_Open(benchmark::State& state) {
    const std::string& text = drawingText();
    if (text.empty()) {
        state.SkipWithError("no drawing (python3-ezdxf is needed to make it)");
        return;
    }
    for (auto _ : state) {
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        if (!db) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(db.get());
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_OpenAndSave(benchmark::State& state) {
    const std::string& text = drawingText();
    if (text.empty()) {
        state.SkipWithError("no drawing (python3-ezdxf is needed to make it)");
        return;
    }
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        CountingSink sink;
        if (!db || !db->dxfOutTo(sink, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        bytes = sink.bytes;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kEntities);
    state.counters["file_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OpenAndSave)->Unit(benchmark::kMillisecond);

}  // namespace
