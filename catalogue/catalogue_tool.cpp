/*
 * Runs the `morvek catalogue` command-line tool. RunCatalogueTool reads the arguments and hands
 * them to one function per command, and each returns the process status: 0 for success, 1 for
 * failure and 2 for a usage error. Every command that reads goes through Loaded, which takes
 * either a folder of source tables or a catalogue file and fills a ZTKazGlobal with the records
 * and the fastener rows. A catalogue file is written only after meetsEveryRule passes. list, show
 * and export-db work with refused records left out and report that through their status, while
 * results go to `out` and every error goes to `err` through PrintError.
 */
#include "catalogue/catalogue_tool.h"

#include <sys/stat.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "catalogue/catalogue_check.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_import.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/settings_file.h"
#include "catalogue/spec_code.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/win/command_line.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// One line on the error stream. Messages quote what files hold (a cell, a name), which may be
// anything: a NUL byte must not cut the line short, nor a control character reach the terminal.
void PrintError(std::FILE* err, const std::string& message) {
    // visibleText is applied to the whole message, so the "morvek: error: " prefix and the newline
    // are the only bytes printed as they are.
    std::fprintf(err, "morvek: error: %s\n", mvk::visibleText(message).c_str());
}

// Printed to `out` for `help` and to `err` after a usage error, and also handed to CommandLine for
// its own messages.
constexpr char kUsage[] =
    "usage: morvek catalogue <command> ...\n"
    "  list [FILE] [--csv]     the records as a table: order code, type, style, size, bore ranges,\n"
    "                          clamp bolt, set screw, mass (g), rated torque (N.m), maximum speed\n"
    "                          (r.p.m)\n"
    "  show SPEC [FILE] [--csv]\n"
    "                          every value of the record with that order code, e.g. HC16C, with\n"
    "                          what each field means; bores after the style, as in HC16C3-6, are\n"
    "                          checked against the record's bore ranges\n"
    "  check [FILE]            checks every record against the rules the drawings need;\n"
    "                          one line per violation: record, field, rule. A file without\n"
    "                          records, or one that is not whole records, fails\n"
    "  convert IN OUT          IN a source folder (HC_DATA.csv, JC_DATA.csv, DC_DATA.csv,\n"
    "                          OC_DATA.csv): writes the catalogue file OUT, only when every rule\n"
    "                          is met; IN a catalogue file: writes the four tables into the\n"
    "                          folder OUT\n"
    "  import [DSN [OUT]]      reads the tables HC_DATA, JC_DATA, DC_DATA and OC_DATA of the ODBC\n"
    "                          data source DSN and writes the catalogue file OUT; nothing is\n"
    "                          written unless all four tables are read whole and every rule is\n"
    "                          met. Without DSN the data source of the settings file, section\n"
    "                          [DATA SOURCE] (Name, User, Password; default MORVEK_DATA), without\n"
    "                          OUT the installed MORVEK.DAX\n"
    "  export-db [FILE] DB     writes the catalogue into the new SQLite database DB, one table\n"
    "                          per type in the same column layout, to seed a database\n"
    "  sheet [-o FILE.pdf]     the installed catalogue as a PDF, one page per record with its\n"
    "                          three views and its figures (morvek catalogue sheet --help)\n"
    "FILE is a catalogue file or a source folder; without it, the MORVEK.DAX installed beside\n"
    "the plug-in. Records that break the rules every reader applies (styles, finite sizes, bore\n"
    "ranges, fastener rows) are left out by list, show and export-db, each one named.\n";

// The path is built from the length that GetModuleFileNameA returns, so the buffer needs no
// terminating NUL. The folder found here locates both the default catalogue and the settings file.
std::string installedFolder() {
    char path[4096];
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    return ModuleFolderOf(std::string(path, n));
}

// The default FILE for list, show, check and export-db, and the default OUT for import.
std::string installedCatalogue() {
    return CataloguePath(installedFolder());
}

// A missing path and a regular file both give false. Such a path is then handed to the
// catalogue-file reader, which reports the problem.
bool isFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The catalogue of a file or a source folder, with its fastener rows. With RecordRules::Refuse
// the records that every reader refuses are left out, each named on the error stream.
class Loaded {
public:
    // The fastener rows are filled before any load because both reading and refusing records
    // consult global_.
    Loaded() { FillFastenerTables(global_); }
    // Returns false only when the load itself fails. Refused records still return true, and the
    // caller learns of them through refusedSome.
    bool load(const std::string& path, std::FILE* err, RecordRules rules = RecordRules::Refuse) {
        std::string error;
        if (isFolder(path)) {
            // The source reader appends nothing on failure, so the list is still empty when this
            // returns false.
            if (!LoadCatalogueSource(path, global_.seriesList, error)) {
                PrintError(err, error);
                return false;
            }
            // For a folder, the refusal step runs here. For a file, the reader applies `rules`
            // itself and hands back its refused lines. Each line here is prefixed with the folder
            // path.
            if (rules == RecordRules::Refuse) {
                for (const std::string& line : RefuseUnloadableRecords(global_.seriesList, global_))
                    refused_.push_back(path + ": " + line + "; the record is left out");
            }
            // Runs after the refusal step. Every record still in the list gets its draw parameters
            // prepared from the loaded global.
            for (auto& r : global_.seriesList)
                r->PrepareDrawParams(global_);
        } else {
            CatalogueResult r = ReadCatalogueFile(path, global_, global_.seriesList, rules);
            if (!r.ok()) {
                PrintError(err, r.message);
                return false;
            }
            refused_ = std::move(r.refused);
        }
        // Refused lines from either path are printed the same way, as error lines.
        for (const std::string& line : refused_)
            PrintError(err, line);
        return true;
    }
    const SeriesList& records() const { return global_.seriesList; }
    // The non-const overload lets importCommand fill the list directly.
    SeriesList& records() { return global_.seriesList; }
    const ZTKazGlobal& global() const { return global_; }
    // Records were left out: the command's status says so.
    bool refusedSome() const { return !refused_.empty(); }

private:
    ZTKazGlobal global_;
    std::vector<std::string> refused_;
};

// Prints every violation of every rule; true when there is none. Catalogue files are written
// only then, so that what the tools write is what `check` passes and every reader takes whole.
bool meetsEveryRule(const Loaded& cat, const std::string& target, std::FILE* err) {
    // An empty catalogue counts as one extra violation in the total. For example, 0 records and 0
    // violations print "(1 violations)" and return false.
    std::vector<CatalogueViolation> violations = CheckCatalogue(cat.records(), cat.global());
    for (const CatalogueViolation& v : violations)
        PrintError(err, FormatViolation(v));
    if (cat.records().empty())
        std::fprintf(err, "morvek: error: there are no records; a catalogue needs at least one\n");
    if (violations.empty() && !cat.records().empty())
        return true;
    std::fprintf(err, "morvek: error: %s is not written (%zu violations)\n", target.c_str(),
                 violations.size() + (cat.records().empty() ? 1 : 0));
    return false;
}

// A set screw of size 0 means none and prints "-". Size 3 prints "M3".
std::string screwText(const LCKazSeries& r) {
    return r.setScrewSize == 0 ? std::string("-") : std::string("M") + FormatNumber(r.setScrewSize);
}

// A range of 0 to 0 means the hub has none and prints "-". The values 3 and 6 print "3-6".
std::string rangeText(double lo, double hi) {
    return lo == 0 && hi == 0 ? "-" : FormatNumber(lo) + "-" + FormatNumber(hi);
}

// Returns 1 when the load fails or when any record was refused, even though the kept records are
// still listed.
int listCommand(const std::string& file, bool csv, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err))
        return 1;
    if (csv) {
        std::fprintf(
            out,
            "code,type,style,size,minBore,maxBore,smallHubMinBore,smallHubMaxBore,clampBolt,setScrew,"
            "mass,ratedTorque,maxSpeed\n");
    } else {
        // The header uses the same format string as the rows below, so the columns line up.
        std::fprintf(out, "%-8s %-4s %-5s %5s  %-9s %-9s %-9s %-5s %8s %8s %7s\n", "CODE", "TYPE", "STYLE",
                     "SIZE", "BORE", "NECK BORE", "CLAMP", "SCREW", "MASS g", "TORQUE", "SPEED");
    }
    for (const auto& p : cat.records()) {
        const LCKazSeries& r = *p;
        const std::string code = SeriesModelCode(r);
        if (csv) {
            // The CSV form prints raw numbers, with 0 meaning none, where the table uses
            // rangeText, ClampBoltText and screwText. Its clamp column prefers clampBoltSize2
            // whenever that is non-zero.
            std::fprintf(out, "%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s,%s\n", code.c_str(),
                         SeriesTypePrefix(r.typeCode), HubStyleCode(r.hubStyle),
                         FormatNumber(r.outerDiameter).c_str(), FormatNumber(r.minBore).c_str(),
                         FormatNumber(r.maxBore).c_str(), FormatNumber(r.dim44).c_str(),
                         FormatNumber(r.dim45).c_str(),
                         FormatNumber(r.clampBoltSize2 != 0 ? r.clampBoltSize2 : r.clampBoltSize).c_str(),
                         FormatNumber(r.setScrewSize).c_str(), FormatNumber(r.mass).c_str(),
                         FormatNumber(r.ratedTorque).c_str(), FormatNumber(r.maxSpeed).c_str());
        } else {
            std::fprintf(out, "%-8s %-4s %-5s %5s  %-9s %-9s %-9s %-5s %8s %8s %7s\n", code.c_str(),
                         SeriesTypePrefix(r.typeCode), HubStyleCode(r.hubStyle),
                         FormatNumber(r.outerDiameter).c_str(), rangeText(r.minBore, r.maxBore).c_str(),
                         rangeText(r.dim44, r.dim45).c_str(), ClampBoltText(r).c_str(), screwText(r).c_str(),
                         FormatNumber(r.mass).c_str(), FormatNumber(r.ratedTorque).c_str(),
                         FormatNumber(r.maxSpeed).c_str());
        }
    }
    // The count footer appears only in the table, so the CSV output is the header and the rows
    // alone.
    if (!csv)
        std::fprintf(out, "%zu records\n", cat.records().size());
    return cat.refusedSome() ? 1 : 0;
}

// The model code "HC16C" alone, or followed by the bores ("HC16C3-6").
bool specMatches(const std::string& spec, const std::string& model) {
    // The spec must start with the model code, compared without regard to case.
    if (spec.size() < model.size() ||
        !mvk::equalsNoCase(std::string_view(spec).substr(0, model.size()), model)) {
        return false;
    }
    // The character after the model must be a digit, the start of the bores. For example,
    // "HC16C3-6" matches "HC16C", but the spec "HC16C" does not match the model "HC16" because 'C'
    // follows.
    return spec.size() == model.size() || std::isdigit(static_cast<unsigned char>(spec[model.size()]));
}

// What each catalogue field holds, for `show`: the stored names are positional.
const char* fieldMeaning(std::string_view name) {
    // Searched one entry at a time by field name. The names follow those that SeriesValues
    // reports.
    static constexpr std::pair<std::string_view, const char*> kMeanings[] = {
        {"hubStyle", "shaft-fixing (hub) style"},
        {"outerDiameter", "outer diameter D, the catalogue size"},
        {"overallLength", "overall length L"},
        {"minBore", "smallest bore"},
        {"maxBore", "largest bore"},
        {"dim08", "left reference point to the left end of the outline"},
        {"dim09", "right reference point to the right end of the outline"},
        {"clampBoltSize", "clamp bolt, M size (0 = none)"},
        {"setScrewSize", "set screw, M size (0 = none)"},
        {"dim12", "clamp opening at the outer face; side-view slit width"},
        {"dim13", "width of the slit across a clamp hub"},
        {"dim14", "slit centre from the hub's outer face"},
        {"dim15", "clamp bolt offset across the hub"},
        {"dim16", "clamp bolt from the hub end face"},
        {"dim17", "clamp bolt seat depth below the outer edge"},
        {"dim18", "set-screw hole from the hub end face"},
        {"ratedTorque", "rated torque, N.m"},
        {"mass", "mass, g"},
        {"maxSpeed", "maximum speed, r.p.m"},
        {"dim22", "clamp bolt length"},
        {"dim23", "catalogue value, not drawn"},
        {"hc24", "distance between the starts of the two half slits"},
        {"hc25", "slit pitch"},
        {"jc24", "left hub body length"},
        {"jc25", "right hub body length"},
        {"jc26", "jaw length beyond the hub body"},
        {"jc27", "jaw width"},
        {"jcCount", "jaws per hub"},
        {"dc24", "catalogue value, not drawn"},
        {"dc25", "disk-pack bolt diameter seen end-on"},
        {"dc26", "radius of the disk-pack bolt circle"},
        {"dc27", "length of the C-type hubs"},
        {"dc28", "disk pack thickness"},
        {"dc29", "disk pack extent beyond the bolt circle"},
        {"dc30", "bore of the spacer and the disk packs"},
        {"dc31", "catalogue value, not drawn"},
        {"dc32", "disk-pack bolt diameter in the front view"},
        {"dc33", "catalogue value, not drawn"},
        {"dc34", "spacer length"},
        {"dim35", "length of the small left hub (A, SA); 0 = dc27"},
        {"dim36", "small hub diameter (A, B, SA, SB)"},
        {"dim37", "neck length of the small hubs"},
        {"dim38", "side-view tapped holes: distance either side of the centre"},
        {"dim39", "side-view tapped holes: thread size (0 = none)"},
        {"dim40", "slit centre from the end face of the small hubs"},
        {"dim41", "clamp bolt offset across the small hub"},
        {"dim42", "clamp bolt from the small hub's end face"},
        {"dim43", "clamp bolt seat depth of the small hub"},
        {"dim44", "smallest bore of the small hubs"},
        {"dim45", "largest bore of the small hubs"},
        {"clampBoltSize2", "clamp bolt of the small hubs, M size"},
        {"dim47", "clamp bolt length of the small hub"},
        {"oc24", "left hub length"},
        {"oc25", "recess depth in the left hub"},
        {"oc26", "recess and tongue diameter"},
        {"oc27", "right hub length"},
        {"oc28", "right hub boss length"},
        {"oc29", "right hub boss diameter"},
        {"oc30", "centre member bore length"},
    };
    for (const auto& [field, meaning] : kMeanings) {
        if (field == name)
            return meaning;
    }
    // An unknown field name gets an empty meaning, so its column is left blank.
    return "";
}

// The bores of an order code with bores against the record's ranges; empty when they fit (or
// the code has none).
std::string boreProblem(const std::string& spec, const LCKazSeries& r) {
    std::string error;
    // When the code does not parse, the parser's message is returned as the problem.
    std::optional<ParsedSpecCode> code = ParseSpecCode(spec, error);
    if (!code)
        return error;
    if (!code->hasBores)
        return {};
    // The left bore is checked first, and the right only when the left fits, so just the first
    // bore outside its range is reported. HubBoreRange is asked with true for the left bore and
    // false for the right.
    for (bool right : {false, true}) {
        const BoreLimits range = HubBoreRange(r, !right);
        const double low = range.low, high = range.high;
        const double bore = right ? code->boreRight : code->boreLeft;
        if (!range.contains(bore)) {
            return std::string("the ") + (right ? "right" : "left") + " bore " + FormatNumber(bore) +
                   " is outside the range of " + SeriesModelCode(r) + ": " + FormatNumber(low) + " to " +
                   FormatNumber(high);
        }
    }
    return {};
}

// The first record whose code matches is shown. Its values are printed before the bores are
// checked, so a bore outside its range still shows the record but returns 1.
int showCommand(const std::string& spec, const std::string& file, bool csv, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err))
        return 1;
    const SeriesList& records = cat.records();
    // records.size() serves as the "none found" marker. The first matching index replaces it, and
    // `more` counts each later match.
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
        std::fprintf(err, "morvek: error: %s: no record with the order code %s\n",
                     mvk::visibleText(file).c_str(), spec.c_str());
        return 1;
    }
    const LCKazSeries& r = *records[found];
    // The type's positional fields, each with a name, a getter and an integer flag. Position k+1
    // is printed for entry k.
    std::span<const SeriesValue> values = SeriesValues(r.typeCode);
    if (csv) {
        std::fprintf(out, "position,field,value\n");
    } else {
        std::fprintf(out, "%s  %s, style %s, size %s  (record %zu of %zu)\n", SeriesModelCode(r).c_str(),
                     SeriesTypeName(r.typeCode), HubStyleCode(r.hubStyle),
                     FormatNumber(r.outerDiameter).c_str(), found + 1, records.size());
        if (more)
            std::fprintf(out, "  (%zu later records have the same code; this first one is used)\n", more);
        std::fprintf(out, "  %3s  %-15s %-10s %s\n", "pos", "field", "value", "meaning (lengths in mm)");
    }
    for (std::size_t k = 0; k < values.size(); ++k) {
        double v = values[k].get(r);
        // Integer fields are printed through an int cast, so they never carry a fraction.
        std::string text = values[k].isInteger ? std::to_string(static_cast<int>(v)) : FormatNumber(v);
        if (csv) {
            std::fprintf(out, "%zu,%s,%s\n", k + 1, values[k].name, text.c_str());
        } else {
            // In the table, the first value is printed with the style code beside it.
            if (k == 0)
                text += std::string(" (") + HubStyleCode(r.hubStyle) + ")";
            std::fprintf(out, "  %3zu  %-15s %-10s %s\n", k + 1, values[k].name, text.c_str(),
                         fieldMeaning(values[k].name));
        }
    }
    // Without bores in the spec this is empty, and only the refusals decide the status.
    const std::string bores = boreProblem(spec, r);
    if (!bores.empty()) {
        std::fprintf(err, "morvek: error: %s: %s\n", spec.c_str(), bores.c_str());
        return 1;
    }
    return cat.refusedSome() ? 1 : 0;
}

// Loads with KeepAll so that every record is checked, including those the other commands would
// leave out. Violations go to `out`, since they are the command's result.
int checkCommand(const std::string& file, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(file, err, RecordRules::KeepAll))
        return 1;
    std::vector<CatalogueViolation> violations = CheckCatalogue(cat.records(), cat.global());
    for (const CatalogueViolation& v : violations)
        std::fprintf(out, "%s\n", FormatViolation(v).c_str());
    // An empty catalogue fails even with no violations, the same rule that meetsEveryRule applies
    // before writing.
    if (cat.records().empty()) {
        std::fprintf(out, "%s: no records; a catalogue needs at least one\n", file.c_str());
        return 1;
    }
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
    // Every record is read: a damaged catalogue file converts to its source whole, so that it can
    // be mended there, and a source is written as a catalogue file only when it meets every rule.
    if (!cat.load(in, err, RecordRules::KeepAll))
        return 1;
    std::string error;
    // The direction is chosen by the input. A folder becomes a catalogue file, and anything else
    // is read as a catalogue file and written out as a folder of tables.
    if (isFolder(in)) {
        if (!meetsEveryRule(cat, outPath, err))
            return 1;
        if (!WriteCatalogueFile(outPath, cat.records(), error)) {
            PrintError(err, error);
            return 1;
        }
        std::fprintf(out, "%s: %zu records written\n", outPath.c_str(), cat.records().size());
        return 0;
    }
    // This direction is not checked against the rules, so a damaged catalogue can still be turned
    // into tables and mended there.
    if (!SaveCatalogueSource(outPath, cat.records(), error)) {
        PrintError(err, error);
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
    // Installs itself as the editor front end and keeps the one it replaces. The destructor puts
    // that one back, so the redirection lasts exactly as long as this object. Copying is deleted
    // because a copy would restore the previous front end a second time.
    explicit MessagesToStream(std::FILE* stream) : stream_(stream) {
        previous_ = mvk::setEditorFrontEnd(this);
    }
    ~MessagesToStream() override { mvk::setEditorFrontEnd(previous_); }
    MessagesToStream(const MessagesToStream&) = delete;
    MessagesToStream& operator=(const MessagesToStream&) = delete;

    // Leading newlines are dropped and exactly one is added after the text. A message made only of
    // newlines prints nothing.
    void print(std::string_view text) override {
        while (!text.empty() && text.front() == '\n')
            text.remove_prefix(1);
        if (!text.empty())
            std::fprintf(stream_, "%.*s\n", static_cast<int>(text.size()), text.data());
    }
    // No input can be given while importing, so every request returns an empty Input. A message
    // box gets the default answer for its style.
    Input readInput(const mvk::InputRequest&) override { return {}; }
    int messageBox(std::string_view, std::string_view, unsigned style) override {
        return mvk::defaultMessageBoxAnswer(style);
    }

private:
    std::FILE* stream_;
    mvk::EditorFrontEnd* previous_ = nullptr;
};

// With `dsn` null, the data source named in the settings file is used. Otherwise only its name is
// replaced, and the rest of the settings stay as read.
int importCommand(const std::string* dsn, const std::string& outPath, std::FILE* out, std::FILE* err) {
    MessagesToStream messages(err);
    ZTProfile settings;
    OpenSettings(settings, installedFolder());
    CatalogueDataSource source = ReadDataSourceSettings(settings, SettingsPath(installedFolder()));
    if (dsn)
        source.name = *dsn;
    Loaded cat;
    SeriesList& records = cat.records();
    // The records are imported straight into the list that Loaded owns, so meetsEveryRule checks
    // them against cat's fastener rows. Every problem is printed, whether or not the import
    // completed.
    CatalogueImportResult result = ImportCatalogueFrom(source, records, {}, kMaxCatalogueFileBytes);
    for (const std::string& problem : result.problems)
        PrintError(err, problem);
    // An incomplete read writes nothing and skips the rule check, so the existing OUT stays as it
    // was.
    if (!result.complete()) {
        std::fprintf(err, "morvek: error: %s is not written\n", outPath.c_str());
        return 1;
    }
    // The rules and the reader's limits before anything is written: the old catalogue stays
    // unless the new one is whole and sound.
    if (!meetsEveryRule(cat, outPath, err))
        return 1;
    std::string error;
    if (!WriteCatalogueFile(outPath, records, error)) {
        PrintError(err, error);
        return 1;
    }
    std::fprintf(out, "%s: %zu records imported from the data source %s\n", outPath.c_str(), records.size(),
                 source.name.c_str());
    return 0;
}

// Any refused record fails the command, so a database is never seeded from part of the catalogue.
int exportDbCommand(const std::string& in, const std::string& db, std::FILE* out, std::FILE* err) {
    Loaded cat;
    if (!cat.load(in, err))
        return 1;
    if (cat.refusedSome()) {
        std::fprintf(err, "morvek: error: %s is not written\n", db.c_str());
        return 1;
    }
    // An empty catalogue is refused as well, so every database written holds at least one record.
    if (cat.records().empty()) {
        std::fprintf(err, "morvek: error: there are no records; %s is not written\n", db.c_str());
        return 1;
    }
    std::string error;
    if (!ExportCatalogueDatabase(db, cat.records(), error)) {
        PrintError(err, error);
        return 1;
    }
    std::fprintf(out, "%s: %zu records written as the tables HC_DATA, JC_DATA, DC_DATA, OC_DATA\n",
                 db.c_str(), cat.records().size());
    return 0;
}

// Status 2 marks a usage error. The usage text always follows the problem line.
int usage(std::FILE* err, const char* problem) {
    if (problem)
        PrintError(err, problem);
    std::fputs(kUsage, err);
    return 2;
}

}  // namespace

// Parses the arguments and runs one command. It returns that command's status, or the status
// CommandLine gives when it handles the arguments itself.
int RunCatalogueTool(int argc, char** argv, std::FILE* out, std::FILE* err) {
    std::vector<std::string> args;
    bool csv = false;
    mvk::CommandLine line(kUsage, true, out, err);
    line.flag({"--csv"}, [&] { csv = true; });
    // `--csv` may appear anywhere among the arguments, and everything else is collected into
    // `args` in order.
    if (const std::optional<int> rc = line.read(argc, argv, 1, args))
        return *rc;
    if (args.empty())
        return usage(err, "a command is missing");
    const std::string& command = args[0];
    if (command == "help") {
        std::fputs(kUsage, out);
        return 0;
    }
    // `n` counts the operands after the command name.
    const std::size_t n = args.size() - 1;
    // `--csv` is rejected before the operand count is checked, so `check --csv` reports the flag
    // rather than the count.
    if (csv && command != "list" && command != "show")
        return usage(err, "--csv goes with list and show only");
    if (command == "list" && n <= 1)
        return listCommand(n == 1 ? args[1] : installedCatalogue(), csv, out, err);
    if (command == "show" && (n == 1 || n == 2)) {
        return showCommand(args[1], n == 2 ? args[2] : installedCatalogue(), csv, out, err);
    }
    if (command == "check" && n <= 1)
        return checkCommand(n == 1 ? args[1] : installedCatalogue(), out, err);
    if (command == "convert" && n == 2)
        return convertCommand(args[1], args[2], out, err);
    if (command == "import" && n <= 2)
        return importCommand(n >= 1 ? &args[1] : nullptr, n == 2 ? args[2] : installedCatalogue(), out, err);
    if (command == "export-db" && (n == 1 || n == 2))
        return exportDbCommand(n == 2 ? args[1] : installedCatalogue(), args[n], out, err);
    // A known command with the wrong operand count gets its own message, so it is not reported as
    // unknown.
    if (command == "list" || command == "show" || command == "check" || command == "convert" ||
        command == "import" || command == "export-db") {
        return usage(err, ("wrong number of arguments for " + command).c_str());
    }
    return usage(err, ("unknown command " + command).c_str());
}
