// Placement: one view-cycle regeneration (erase, generate, hide) of the largest coupling of the
// catalogue, the same over a long session, and one preview draw through the dragged entity. The
// preview must not touch the drawing; the benchmark checks that the handle seed stays put.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "catalogue/kaz_global.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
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
        SetBasePoints(*largest, AcGePoint2d(0, 0), CurrentDrawRequest(global));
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

// A long session: 100,000 view cycles in one drawing, timed per thousand. Each cycle leaves an
// erased set of entities and a group behind, as placements do; the cost of a cycle must not
// grow with them. The counters are the microseconds per cycle of the first and the last
// thousand, and the slowest thousand; and, steadier on a machine where one thousand can be
// caught by another program, the medians of the first and the last ten thousands.
void BM_ViewCycleLongSession(benchmark::State& state) {
    Fixture& f = fixture();
    constexpr int kCycles = 100000, kBlock = 1000;
    int view = 0;
    // Per block, the wall time and the thread's own processor time: on a shared machine the wall
    // time also counts the other programs, the processor time only this session's work.
    double first = 0, last = 0, slowest = 0, firstCpu = 0, lastCpu = 0, slowestCpu = 0;
    auto cpuNow = [] {
        timespec t{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
    };
    std::vector<double> blockCpu;
    for (auto _ : state) {
        for (int block = 0; block < kCycles / kBlock; ++block) {
            auto start = std::chrono::steady_clock::now();
            const double cpuStart = cpuNow();
            for (int i = 0; i < kBlock; ++i) {
                EraseDrawnEntities(*f.largest);
                view = (view + 1) % 3;
                f.largest->PrepareDrawParams();
                GenerateSeries(*f.largest, view);
                ShowDrawnEntities(*f.largest, false);
            }
            double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() /
                kBlock;
            double cpu = (cpuNow() - cpuStart) / kBlock;
            blockCpu.push_back(cpu);
            if (block == 0) {
                first = us;
                firstCpu = cpu;
            }
            last = us;
            lastCpu = cpu;
            slowest = std::max(slowest, us);
            slowestCpu = std::max(slowestCpu, cpu);
        }
    }
    state.counters["first_1000_us_per_cycle"] = first;
    state.counters["last_1000_us_per_cycle"] = last;
    state.counters["slowest_1000_us_per_cycle"] = slowest;
    state.counters["first_1000_cpu_us_per_cycle"] = firstCpu;
    state.counters["last_1000_cpu_us_per_cycle"] = lastCpu;
    state.counters["slowest_1000_cpu_us_per_cycle"] = slowestCpu;
    auto median = [](std::vector<double> v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    if (blockCpu.size() >= 20) {
        state.counters["first_10_median_cpu_us_per_cycle"] =
            median({blockCpu.begin(), blockCpu.begin() + 10});
        state.counters["last_10_median_cpu_us_per_cycle"] = median({blockCpu.end() - 10, blockCpu.end()});
    }
    state.counters["handles"] = static_cast<double>(f.doc->database()->handseed());
}
BENCHMARK(BM_ViewCycleLongSession)->Iterations(1)->Unit(benchmark::kSecond);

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
