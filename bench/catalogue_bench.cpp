// Start-up of the add-in's global state (settings file, fastener tables, catalogue file, default
// series) and the catalogue read alone, on the catalogue the build installs. The host loads the
// add-in at its own start-up, so this is time every user waits; it should stay well under a
// millisecond.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "catalogue/catalogue_file.h"
#include "catalogue/fastener_tables.h"
#include "catalogue/kaz_global.h"

namespace {

// The build's runtime folder, where MORVEK.DAX is installed beside the plug-in.
std::string runtimeFolder() {
    return std::string(MORVEK_RUNTIME_DIR) + "/";
}

// A settings folder of its own, with a copy of the installed catalogue and a full settings file.
struct StartupFolder {
    StartupFolder() {
        folder = (std::filesystem::temp_directory_path() / ("morvek-bench-" + std::to_string(::getpid())))
                     .string() +
                 "/";
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(runtimeFolder() + "MORVEK.DAX", folder + "MORVEK.DAX",
                                   std::filesystem::copy_options::overwrite_existing);
        ZTKazGlobal g;
        g.StartupIn(folder);
        g.Shutdown();  // writes every setting
    }
    ~StartupFolder() { std::filesystem::remove_all(folder); }
    std::string folder;
};

void BM_Startup(benchmark::State& state) {
    StartupFolder dir;
    for (auto _ : state) {
        ZTKazGlobal global;
        int result = global.StartupIn(dir.folder);
        benchmark::DoNotOptimize(result);
        if (result != 0 || !global.currentSeries)
            state.SkipWithError("start-up did not read the catalogue");
    }
}
BENCHMARK(BM_Startup)->Unit(benchmark::kMicrosecond);

void BM_CatalogueRead(benchmark::State& state) {
    ZTKazGlobal tables;
    FillFastenerTables(tables);
    const std::string path = runtimeFolder() + "MORVEK.DAX";
    std::size_t records = 0;
    for (auto _ : state) {
        SeriesList list;
        CatalogueResult r = ReadCatalogueFile(path, tables, list);
        if (!r.ok())
            state.SkipWithError(r.message.c_str());
        records = list.size();
        benchmark::DoNotOptimize(list.data());
    }
    state.counters["records"] = static_cast<double>(records);
}
BENCHMARK(BM_CatalogueRead)->Unit(benchmark::kMicrosecond);

// The decoding alone, without the file system.
void BM_CatalogueParse(benchmark::State& state) {
    ZTKazGlobal tables;
    FillFastenerTables(tables);
    std::ifstream in(runtimeFolder() + "MORVEK.DAX", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    for (auto _ : state) {
        SeriesList list;
        CatalogueResult r = ParseCatalogue(bytes, tables, list, "MORVEK.DAX");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_CatalogueParse)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
