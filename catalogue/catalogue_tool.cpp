#include "catalogue/catalogue_tool.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/kaz_global.h"
#include "drawkit/number_text.h"
#include "platform/ed/frontend.h"
#include "platform/win/module.h"

namespace {

constexpr char kUsage[] =
    "usage: morvek catalogue <command> ...\n"
    "  list [FILE] [--csv]     the records as a table: type, style, size, bore ranges, clamp bolt,\n"
    "                          set screw, mass (g), rated torque (N.m), maximum speed (r.p.m)\n"
    "  show SPEC [FILE] [--csv]\n"
    "                          every value of the record with that order code, e.g. HC16C\n"
    "                          (bores after the style, as in HC16C3-6, are allowed)\n"
    "  check FILE              checks every record against the rules the drawings need;\n"
    "                          one line per violation: record, field, rule\n"
    "  convert IN OUT          IN a source folder (HC_DATA.csv, JC_DATA.csv, DC_DATA.csv,\n"
    "                          OC_DATA.csv): writes the catalogue file OUT;\n"
    "                          IN a catalogue file: writes the four tables into the folder OUT\n"
    "  import [DSN [OUT]]      reads the tables HC_DATA, JC_DATA, DC_DATA and OC_DATA of the ODBC\n"
    "                          data source DSN and writes the catalogue file OUT; nothing is\n"
    "                          written unless all four tables are read whole. Without DSN the\n"
    "                          data source of MORVEK.INI [DATA SOURCE] (Name, User, Password;\n"
    "                          default MORVEK_DATA), without OUT the installed MORVEK.DAX\n"
    "  export-db [FILE] DB     writes the catalogue into the new SQLite database DB, one table\n"
    "                          per type in the same column layout, to seed a database\n"
    "FILE is a catalogue file or a source folder; without it, the MORVEK.DAX installed beside\n"
    "the plug-in.\n";

std::string installedFolder() {
    char path[4096];
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    return ModuleFolderOf(std::string(path, n));
}

std::string installedCatalogue() {
    return CataloguePath(installedFolder());
}

bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The catalogue of a file or a source folder, with its fastener rows.
class Loaded {
public:
    Loaded() { FillFastenerTables(global_); }
    bool load(const std::string& path, std::FILE* err) {
        std::string error;
        if (isFolder(path)) {
            if (!LoadCatalogueSource(path, global_.seriesList, error)) {
                std::fprintf(err, "error: %s\n", error.c_str());
                return false;
            }
            for (auto& r : global_.seriesList)
                r->PrepareDrawParams(global_);
            return true;
        }
        CatalogueResult r = ReadCatalogueFile(path, global_, global_.seriesList);
        if (!r.ok()) {
            std::fprintf(err, "error: %s\n", r.message.c_str());
            return false;
        }
        return true;
    }
    const SeriesList& records() const { return global_.seriesList; }
    const ZTKazGlobal& global() const { return global_; }

private:
    ZTKazGlobal global_;
};

std::string clampBoltText(const LCKazSeries& r) {
    if (r.clampBoltSize == 0)
        return "-";
    if (r.clampBoltSize2 == 0 || r.clampBoltSize2 == r.clampBoltSize)
        return "M" + FormatNumber(r.clampBoltSize);
    if (r.hubStyle == kStyleA || r.hubStyle == kStyleSA)
        return "M" + FormatNumber(r.clampBoltSize2);
    return "M" + FormatNumber(r.clampBoltSize2) + "/M" + FormatNumber(r.clampBoltSize);
}

std::string screwText(const LCKazSeries& r) {
    return r.setScrewSize == 0 ? "-" : "M" + FormatNumber(r.setScrewSize);
}

std::string rangeText(double lo, double hi) {
    return lo == 0 && hi == 0 ? "-" : FormatNumber(lo) + "-" + FormatNumber(hi);
}

const char* orDash(const char* s) {
    return s ? s : "?";
}

int listCommand(const std::string& file, bool csv, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err))
        return 1;
    if (csv) {
        std::fprintf(out,
                     "type,style,size,minBore,maxBore,smallHubMinBore,smallHubMaxBore,clampBolt,setScrew,"
                     "mass,ratedTorque,maxSpeed\n");
    } else {
        std::fprintf(out, "%-4s %-5s %5s  %-9s %-9s %-9s %-5s %8s %8s %7s\n", "TYPE", "STYLE", "SIZE", "BORE",
                     "NECK BORE", "CLAMP", "SCREW", "MASS g", "TORQUE", "SPEED");
    }
    for (const auto& p : cat.records()) {
        const LCKazSeries& r = *p;
        if (csv) {
            std::fprintf(out, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", orDash(SeriesTypePrefix(r.typeCode)),
                         orDash(HubStyleCode(r.hubStyle)), FormatNumber(r.outerDiameter).c_str(),
                         FormatNumber(r.minBore).c_str(), FormatNumber(r.maxBore).c_str(),
                         FormatNumber(r.dim44).c_str(), FormatNumber(r.dim45).c_str(),
                         FormatNumber(r.clampBoltSize2 != 0 ? r.clampBoltSize2 : r.clampBoltSize).c_str(),
                         FormatNumber(r.setScrewSize).c_str(), FormatNumber(r.mass).c_str(),
                         FormatNumber(r.ratedTorque).c_str(), FormatNumber(r.maxSpeed).c_str());
        } else {
            std::fprintf(out, "%-4s %-5s %5s  %-9s %-9s %-9s %-5s %8s %8s %7s\n",
                         orDash(SeriesTypePrefix(r.typeCode)), orDash(HubStyleCode(r.hubStyle)),
                         FormatNumber(r.outerDiameter).c_str(), rangeText(r.minBore, r.maxBore).c_str(),
                         rangeText(r.dim44, r.dim45).c_str(), clampBoltText(r).c_str(), screwText(r).c_str(),
                         FormatNumber(r.mass).c_str(), FormatNumber(r.ratedTorque).c_str(),
                         FormatNumber(r.maxSpeed).c_str());
        }
    }
    if (!csv)
        std::fprintf(out, "%zu records\n", cat.records().size());
    return 0;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The model code "HC16C" alone, or followed by the bores ("HC16C8-10").
bool specMatches(const std::string& spec, const std::string& model) {
    if (spec.size() < model.size() ||
        !equalsIgnoringCase(std::string_view(spec).substr(0, model.size()), model)) {
        return false;
    }
    return spec.size() == model.size() || std::isdigit(static_cast<unsigned char>(spec[model.size()]));
}

int showCommand(const std::string& spec, const std::string& file, bool csv, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err))
        return 1;
    const SeriesList& records = cat.records();
    std::size_t found = records.size();
    std::size_t more = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (!specMatches(spec, SeriesModelCode(*records[i])))
            continue;
        if (found == records.size()) {
            found = i;
        } else {
            ++more;
        }
    }
    if (found == records.size()) {
        std::fprintf(err, "error: %s: no record with the order code %s\n", file.c_str(), spec.c_str());
        return 1;
    }
    const LCKazSeries& r = *records[found];
    std::span<const SeriesValue> values = SeriesValues(r.typeCode);
    if (csv) {
        std::fprintf(out, "position,field,value\n");
    } else {
        std::fprintf(out, "%s  %s, style %s, size %s  (record %zu of %zu)\n", SeriesModelCode(r).c_str(),
                     orDash(SeriesTypeName(r.typeCode)), orDash(HubStyleCode(r.hubStyle)),
                     FormatNumber(r.outerDiameter).c_str(), found + 1, records.size());
        if (more)
            std::fprintf(out, "  (%zu later records have the same code; this first one is used)\n", more);
        std::fprintf(out, "  %3s  %-15s %s\n", "pos", "field", "value");
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        double v = values[k].get(r);
        std::string text = values[k].isInteger ? std::to_string(static_cast<int>(v)) : FormatNumber(v);
        if (csv) {
            std::fprintf(out, "%zu,%s,%s\n", k + 1, values[k].name, text.c_str());
        } else {
            if (k == 0)
                text += std::string(" (") + orDash(HubStyleCode(r.hubStyle)) + ")";
            std::fprintf(out, "  %3zu  %-15s %s\n", k + 1, values[k].name, text.c_str());
        }
    }
    return 0;
}

int checkCommand(const std::string& file, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err))
        return 1;
    std::vector<CatalogueViolation> violations = CheckCatalogue(cat.records(), cat.global());
    for (const CatalogueViolation& v : violations)
        std::fprintf(out, "%s\n", FormatViolation(v).c_str());
    if (violations.empty()) {
        std::fprintf(out, "%s: %zu records, all rules met\n", file.c_str(), cat.records().size());
        return 0;
    }
    std::fprintf(out, "%s: %zu records, %zu violations\n", file.c_str(), cat.records().size(),
                 violations.size());
    return 1;
}

int convertCommand(const std::string& in, const std::string& outPath, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(in, err))
        return 1;
    std::string error;
    if (isFolder(in)) {
        if (!WriteCatalogueFile(outPath, cat.records(), error)) {
            std::fprintf(err, "error: %s\n", error.c_str());
            return 1;
        }
        std::fprintf(out, "%s: %zu records written\n", outPath.c_str(), cat.records().size());
        return 0;
    }
    if (!SaveCatalogueSource(outPath, cat.records(), error)) {
        std::fprintf(err, "error: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %zu records written as HC_DATA.csv, JC_DATA.csv, DC_DATA.csv, OC_DATA.csv\n",
                 outPath.c_str(), cat.records().size());
    return 0;
}

// The driver's diagnostics, printed as command-line messages, become lines on the tool's error
// stream while the import runs.
class MessagesToStream : public mvk::EditorFrontEnd {
public:
    explicit MessagesToStream(std::FILE* stream) : stream_(stream) {
        previous_ = mvk::setEditorFrontEnd(this);
    }
    ~MessagesToStream() override { mvk::setEditorFrontEnd(previous_); }
    MessagesToStream(const MessagesToStream&) = delete;
    MessagesToStream& operator=(const MessagesToStream&) = delete;

    void print(std::string_view text) override {
        while (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
        if (!text.empty())
            std::fprintf(stream_, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    Input readInput(std::string_view) override { return {}; }
    int messageBox(std::string_view, std::string_view, unsigned style) override {
        return mvk::defaultMessageBoxAnswer(style);
    }

private:
    std::FILE* stream_;
    mvk::EditorFrontEnd* previous_ = nullptr;
};

int importCommand(const std::string* dsn, const std::string& outPath, std::FILE* out, std::FILE* err) {
    MessagesToStream messages(err);
    CatalogueDataSource source = ReadDataSourceSettings(SettingsPath(installedFolder()));
    if (dsn)
        source.name = *dsn;
    SeriesList records;
    CatalogueImportResult result = ImportCatalogueFrom(source, records);
    for (const std::string& problem : result.problems)
        std::fprintf(err, "error: %s\n", problem.c_str());
    if (!result.complete()) {
        std::fprintf(err, "error: %s is not written\n", outPath.c_str());
        return 1;
    }
    std::string error;
    if (!WriteCatalogueFile(outPath, records, error)) {
        std::fprintf(err, "error: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %zu records imported from the data source %s\n", outPath.c_str(), records.size(),
                 source.name.c_str());
    return 0;
}

int exportDbCommand(const std::string& in, const std::string& db, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(in, err))
        return 1;
    std::string error;
    if (!ExportCatalogueDatabase(db, cat.records(), error)) {
        std::fprintf(err, "error: %s\n", error.c_str());
        return 1;
    }
    std::fprintf(out, "%s: %zu records written as the tables HC_DATA, JC_DATA, DC_DATA, OC_DATA\n",
                 db.c_str(), cat.records().size());
    return 0;
}

int usage(std::FILE* err, const char* problem) {
    if (problem)
        std::fprintf(err, "error: %s\n", problem);
    std::fputs(kUsage, err);
    return 2;
}

}  // namespace

int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::vector<std::string> args;
    bool csv = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i] ? argv[i] : "";
        if (a == "--csv") {
            csv = true;
        } else if (a == "-h" || a == "--help" || a == "help") {
            std::fputs(kUsage, out);
            return 0;
        } else if (a.size() > 1 && a[0] == '-') {
            return usage(err, ("unknown option " + a).c_str());
        } else {
            args.push_back(a);
        }
    }
    if (args.empty())
        return usage(err, "a command is missing");
    const std::string& command = args[0];
    const std::size_t n = args.size() - 1;
    if (csv && command != "list" && command != "show")
        return usage(err, "--csv goes with list and show only");
    if (command == "list" && n <= 1)
        return listCommand(n == 1 ? args[1] : installedCatalogue(), csv, out, err);
    if (command == "show" && (n == 1 || n == 2)) {
        return showCommand(args[1], n == 2 ? args[2] : installedCatalogue(), csv, out, err);
    }
    if (command == "check" && n == 1)
        return checkCommand(args[1], out, err);
    if (command == "convert" && n == 2)
        return convertCommand(args[1], args[2], out, err);
    if (command == "import" && n <= 2)
        return importCommand(n >= 1 ? &args[1] : nullptr, n == 2 ? args[2] : installedCatalogue(), out, err);
    if (command == "export-db" && (n == 1 || n == 2))
        return exportDbCommand(n == 2 ? args[1] : installedCatalogue(), args[n], out, err);
    if (command == "list" || command == "show" || command == "check" || command == "convert" ||
        command == "import" || command == "export-db") {
        return usage(err, ("wrong number of arguments for " + command).c_str());
    }
    return usage(err, ("unknown command " + command).c_str());
}
