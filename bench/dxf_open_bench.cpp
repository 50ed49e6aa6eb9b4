// Opening and saving a drawing of another program: 10,000, 100,000 and 1,000,000 entities (lines,
// circles, arcs, lightweight polylines, texts, and blocks inserted, which are kept rather than
// modelled) made by ezdxf (bench/ezdxf_open_save.py --make). Read alone, and read then saved to
// text (a sink that only counts), entities per second.
//
// `bench_dxf_open --once open|save FILE` instead opens FILE once (and saves it beside itself,
// flushed to the disk as every save is) and prints the time and the process's peak memory as
// JSON: bench/ezdxf_open_save.py runs it as a process of its own per size, beside ezdxf doing
// the same, so that the peak is that size's alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"
#include "platform/win/whole_file.h"

namespace {

constexpr int kSizes[] = {10'000, 100'000, 1'000'000};

// The drawing of n entities: MORVEK_BENCH_DXF_DIR/drawing-N.dxf when the script made it, else
// made once by the script into /tmp.
const std::string& drawingText(int n) {
    static std::map<int, std::string> texts;
    if (auto found = texts.find(n); found != texts.end())
        return found->second;
    std::string path;
    if (const char* dir = std::getenv("MORVEK_BENCH_DXF_DIR")) {
        path = std::string(dir) + "/drawing-" + std::to_string(n) + ".dxf";
    } else {
        path = "/tmp/morvek-bench-open-" + std::to_string(n) + ".dxf";
        const std::string cmd = "test -s " + path +
                                " || /usr/bin/python3 " MORVEK_SOURCE_DIR
                                "/bench/ezdxf_open_save.py --make " +
                                path + " " + std::to_string(n) + " >/dev/null";
        if (std::system(cmd.c_str()) != 0)
            return texts[n];
    }
    return texts[n] = mvk::readWholeFile(path, std::size_t{1} << 30).bytes;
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
    const int n = static_cast<int>(state.range(0));
    const std::string& text = drawingText(n);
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
        // Closing the drawing is not opening it (ezdxf's time beside it leaves its clean-up out
        // too); the open and save as a process counts both.
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Open)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);

void BM_OpenAndSave(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string& text = drawingText(n);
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
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
    state.counters["file_bytes"] = static_cast<double>(bytes);
    state.counters["ns_per_entity"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * n * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_OpenAndSave)->Arg(kSizes[0])->Arg(kSizes[1])->Arg(kSizes[2])->Unit(benchmark::kMillisecond);

// The process's peak resident memory (VmHWM): ru_maxrss would also count what the process it
// was forked from held before its exec.
double peakMiB() {
    if (std::FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        double kib = -1;
        while (std::fgets(line, sizeof line, status))
            if (std::strncmp(line, "VmHWM:", 6) == 0)
                kib = std::strtod(line + 6, nullptr);
        std::fclose(status);
        if (kib >= 0)
            return kib / 1024.0;
    }
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// One open (and save) as the program does it, from the file on disk to the file on disk.
int once(const std::string& what, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    auto db = AcDbDatabase::readDxf(path.c_str(), error);
    if (!db) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    const double openMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const double openPeak = peakMiB();
    if (what == "save") {
        const std::string saved = path + ".saved.dxf";
        if (db->dxfOut(saved.c_str()) != Acad::eOk) {
            std::fprintf(stderr, "%s: the save failed\n", saved.c_str());
            return 1;
        }
        std::remove(saved.c_str());
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("{\"open_ms\": %.3f, \"ms\": %.3f, \"open_peak_MiB\": %.3f, \"peak_MiB\": %.3f}\n", openMs,
                ms, openPeak, peakMiB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--once") == 0)
        return once(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
