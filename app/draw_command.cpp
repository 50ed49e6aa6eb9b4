/*
 * Carries out `morvek draw`: it makes one coupling drawing from a catalogue record, or with --all
 * every record in its three views, by loading the plug-in and calling its ztDrawSpec with a
 * ZTDrawRequest built from the command line. A single drawing goes into a new document, or into an
 * existing DXF that is read first (--into). It can be moved to --at, and is saved as DXF, as SVG,
 * or as PNG or PDF through the window library, which is loaded only when needed. --all passes each
 * record-and-view job to runForkedJobs and lists the results in catalogue order. A StderrFrontEnd
 * stands in as the editor front end on both paths and holds back the plug-in's text; each path
 * restores the previous front end before it returns.
 */
#include "app/draw_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/forked_jobs.h"
#include "app/front_ends.h"
#include "app/window_loader.h"
#include "host/batch_api.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/db/dxf_audit.h"
#include "platform/db/opened.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "platform/win/command_line.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace mvk {
namespace {

const char* kDrawUsage =
    "usage: morvek draw SPEC [--view front|left|right] [--base left|right] [--option [no-]NAME]...\n"
    "                        [--angle DEG] [-o FILE.dxf|.svg|.png|.pdf] [--size W[xH]] [--verbose]\n"
    "                        [--into DRAWING.dxf [--at X,Y]]\n"
    "       morvek draw --all DIR [--format dxf|svg|png|pdf] [--base ...] [--option ...] [--angle ...]\n"
    "                        [--size W[xH]] [--jobs N]\n"
    "\n"
    "  SPEC       a spec code of the catalogue, e.g. HC16C3-6 (without bores: the smallest)\n"
    "  --all DIR  every record of the catalogue in its three views into DIR (made when missing):\n"
    "             SPEC-front.dxf, SPEC-left.dxf, SPEC-right.dxf, SPEC with the record's smallest\n"
    "             bores; a progress bar on a terminal; the failures listed, exit 1, when some fail\n"
    "  --format   the files --all writes (default dxf)\n"
    "  --jobs     how many drawings --all makes at once, each in a process of its own (default: one\n"
    "             a processor)\n"
    "  --view     the view to draw (default front)\n"
    "  --base     the hub whose reference point sits at the origin (default left)\n"
    "  --option   turn a drawing option on, or off with no-: centre-lines, spec-code, mirror, group,\n"
    "             bolts, fixed-angle (the others keep the settings file's values)\n"
    "  --angle    the drawing angle in degrees; turns fixed-angle on\n"
    "  -o FILE    the output: .dxf for the drawing, .svg, .png or .pdf for a picture (default SPEC.dxf,\n"
    "             with --into the drawing itself)\n"
    "  --into     place the coupling into an existing DXF drawing; without -o the drawing is saved\n"
    "             back in place (whole or not at all: a failed save leaves it as it was)\n"
    "  --at X,Y   where the coupling's reference point goes (default 0,0)\n"
    "  --size     a PNG picture's size in pixels: W wide (the height follows the drawing), or WxH\n"
    "             (default 1600 wide)\n"
    "  --verbose  show what the plug-in prints (its banner, its messages); without it they are\n"
    "             shown only when the drawing fails\n"
    "  Long options take their value after a blank or after \"=\" (--view=left).\n"
    "\n"
    "Example: morvek draw HC16C3-6 --view left -o hc16.dxf\n"
    "         morvek draw HC16C3-6 --into sheet.dxf --at 120,80 --angle 90 -o placed.dxf\n";

// Maps an --option name to its request bit.
struct OptionName {
    const char* name;
    int bit;
};
constexpr OptionName kOptionNames[] = {{"centre-lines", kOptCenterLines},
                                       {"center-lines", kOptCenterLines},
                                       {"spec-code", kOptSpecCode},
                                       {"mirror", kOptMirror},
                                       {"group", kOptGroup},
                                       {"bolts", kOptBolts},
                                       {"fixed-angle", kOptFixedAngle}};

// Everything the plug-in prints is kept back and goes to standard error only when the drawing
// fails (or at once with --verbose): standard output carries only the result.
class StderrFrontEnd : public EditorFrontEnd {
public:
    explicit StderrFrontEnd(bool verbose) : verbose_(verbose) {}
    void print(std::string_view text) override {
        if (verbose_)
            out_.write(text);
        else
            kept_ += text;
    }
    // No one answers the plug-in's prompts: the prompt text is kept like any other output and End
    // is returned.
    Input readInput(const InputRequest& request) override {
        print(request.prompt);
        return {InputStatus::End, {}};
    }
    // A message box becomes text with its caption in brackets, and is answered with the default
    // answer for its style.
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        print("\n[" + std::string(caption) + "] " + std::string(text));
        return defaultMessageBoxAnswer(style);
    }
    // What was kept back since the last take.
    std::string take() { return std::exchange(kept_, std::string()); }
    // Shows what was kept back (the drawing failed).
    void flush() {
        out_.write(kept_);
        kept_.clear();
    }

private:
    StreamOutput out_{stderr};
    bool verbose_;
    std::string kept_;
};

// Exit status 2 for command-line problems, with the whole usage text after the reason.
int usage(const std::string& why) {
    std::fprintf(stderr, "morvek: error: %s\n%s", visibleText(why).c_str(), kDrawUsage);
    return 2;
}

// Indexed by ZTDrawRequest::view: 0 front, 1 left, 2 right, matching --view and the --all file
// names.
const char* const kViewNames[] = {"front", "left", "right"};

// A name made of the catalogue's letters, digits, points and dashes is a plain file name in the
// output folder; anything else (a damaged catalogue) could name another folder.
bool plainFileName(const std::string& name) {
    // A leading dot (which also rules out "." and "..") or a leading dash is refused, and so is
    // '/' by the loop below. For example, "HC16C3-6" passes and "../x" fails at its first
    // character.
    if (name.empty() || name[0] == '.' || name[0] == '-')
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
            return false;
    return true;
}

// The output folder: made when missing (its parent must exist); false and why otherwise.
bool prepareFolder(const std::string& dir, std::string& error) {
    struct stat st {};
    // An existing path is accepted only when it is a directory.
    if (::stat(dir.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        error = dir + " is not a folder";
        return false;
    }
    // mkdir is tried only when stat found nothing at the path; any other stat failure, or a failed
    // mkdir such as one with a missing parent, is reported with errno's text.
    if (errno == ENOENT && ::mkdir(dir.c_str(), 0777) == 0)
        return true;
    error = "can't make the folder " + dir + ": " + std::strerror(errno);
    return false;
}

// The progress of --all on a terminal: one line, drawn over.
class ProgressBar {
public:
    // The bar is drawn only when standard output is a terminal, so redirected output gets only the
    // final summary.
    explicit ProgressBar(std::size_t total) : total_(total), shown_(::isatty(STDOUT_FILENO) == 1) {}
    void show(std::size_t done, const std::string& what) {
        if (!shown_)
            return;
        constexpr int kWidth = 30;
        // Filled cells scale done to the 30-cell bar: 7 of 12 fills 7*30/12 = 17 cells; a total of
        // zero shows the bar full instead of dividing by zero.
        const int filled = total_ ? static_cast<int>(done * kWidth / total_) : kWidth;
        // The carriage return draws over the previous bar; the label is padded and cut to 24
        // columns, so a short name covers a longer one shown before it.
        std::printf("\r[%s%s] %zu/%zu %-24.24s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
                    std::string(static_cast<std::size_t>(kWidth - filled), '.').c_str(), done, total_,
                    visibleText(what).c_str());
        std::fflush(stdout);
    }
    // The bar's line is cleared for what follows.
    void end() {
        if (shown_) {
            // After the carriage return, ESC [K erases the bar's line.
            std::printf("\r\033[K");
            std::fflush(stdout);
        }
    }

private:
    std::size_t total_;
    bool shown_;
};

}  // namespace

// Calls the plug-in's ztEachRecord with a callback that appends one CatalogueRecord per record,
// figures included. error is set when the entry point is missing or the call returns a negative
// value; the records gathered so far are returned either way.
std::vector<CatalogueRecord> catalogueRecords(const std::string& pluginPath, std::string& error) {
    std::vector<CatalogueRecord> records;
    auto each = reinterpret_cast<ZTEachRecordFunction>(
        acrxDynamicLinker->getSymbolAddress(pluginPath, "ztEachRecord"));
    if (!each) {
        error = "the plug-in has no ztEachRecord";
        return records;
    }
    // Captures nothing, so it converts to the plug-in's function pointer; the vector comes through
    // context, and figureCount says how many figures to read.
    auto collect = [](const ZTRecordSummary* r, void* context) {
        CatalogueRecord record{r->orderCode, r->specCode, r->description,  {},
                               r->typeCode,  r->hubStyle, r->outerDiameter};
        for (int i = 0; i < r->figureCount; ++i)
            record.figures.emplace_back(r->figures[i].label, r->figures[i].value);
        static_cast<std::vector<CatalogueRecord>*>(context)->push_back(std::move(record));
    };
    if (each(collect, &records) < 0)
        error = "the plug-in has no catalogue loaded";
    return records;
}

namespace {

// `morvek draw --all DIR`: every record in its three views, each a drawing of its own.
int drawAll(const ZTDrawRequest& base, const std::string& dir, const std::string& format, int width,
            int height, int jobs, const std::string& pluginPath) {
    // The folder is checked before the plug-in loads, so a bad folder fails without loading
    // anything.
    std::string error;
    if (!prepareFolder(dir, error)) {
        std::fprintf(stderr, "morvek: error: %s\n", visibleText(error).c_str());
        return 1;
    }
    // Never verbose: the kept text is taken after loading and after each drawing, and is shown
    // whole only when the run cannot start.
    StderrFrontEnd frontEnd(false);
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    std::vector<std::string> failures;
    std::size_t saved = 0, total = 0;
    const WindowApi* api = nullptr;
    bool started = false;
    if (acrxDynamicLinker->loadApp(pluginPath)) {
        auto draw = reinterpret_cast<ZTDrawSpecFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztDrawSpec"));
        std::vector<CatalogueRecord> records = catalogueRecords(pluginPath, error);
        if (!draw)
            error = "the plug-in has no ztDrawSpec";
        else if (error.empty() && records.empty())
            error = "the catalogue has no records";
        // Qt is loaded only for the pictures that need it.
        if (error.empty() && (format == "png" || format == "pdf"))
            api = loadWindowLibrary(error);
        // started means the plug-in loaded, ztDrawSpec exists, the catalogue was read without
        // error and is not empty, and for png or pdf the window library loaded.
        started = error.empty();
        if (started) {
            // The plug-in's banner, and the records its catalogue left out ("ERROR : record 7
            // (HC16C): ...; the record is left out"): those are drawings --all cannot make, and
            // are told as failures with the others.
            const std::string loaded = frontEnd.take();
            // Each "ERROR : " occurrence becomes a failure: the 8-character marker is skipped, the
            // text up to the newline is kept, and trailing dots and blanks are trimmed, so "record
            // 7 (HC16C): ...; the record is left out." loses its final point.
            for (std::size_t at = loaded.find("ERROR : "); at != std::string::npos;
                 at = loaded.find("ERROR : ", at + 1)) {
                const std::size_t end = loaded.find('\n', at);
                std::string line =
                    loaded.substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8);
                while (!line.empty() && (line.back() == '.' || line.back() == ' '))
                    line.pop_back();
                failures.push_back("the catalogue: " + line);
            }
            // Three jobs per record: job j is record j / 3 in view j % 3, so job 7 is record 2's
            // left view.
            total = records.size() * 3;
            ProgressBar bar(total);
            // One drawing: "" when it was saved, else why not, on one line.
            auto drawOne = [&](std::size_t job) -> std::string {
                const CatalogueRecord& record = records[job / 3];
                const int view = static_cast<int>(job % 3);
                // Checked per job, so a bad spec code fails only that record's three drawings.
                if (!plainFileName(record.specCode))
                    return "the spec code is not a file name";
                const std::string file = dir + "/" + record.specCode + "-" + kViewNames[view] + "." + format;
                // Each drawing gets its own document, which is closed before the result is
                // decided.
                AcApDocument* doc = acDocManager->newDocument();
                // Copied from the command-line request, so its side, options and angle apply to
                // every job; spec points into records, which outlives the draw call.
                ZTDrawRequest request = base;
                request.spec = record.specCode.c_str();
                request.view = view;
                std::string why;
                bool ok = draw(&request) == 0;
                // With the window library loaded (png or pdf), the picture goes through it;
                // otherwise format chooses between SVG and DXF.
                if (ok && api)
                    ok = api->writePicture(*doc->database(), file, width, height, why);
                else if (ok && format == "svg")
                    ok = writeSvg(*doc->database(), file, why);
                else if (ok)
                    ok = doc->database()->dxfOut(file.c_str()) == Acad::eOk;
                acDocManager->closeDocument(doc);
                // What the plug-in or the save said about this drawing.
                std::string said(trim(frontEnd.take()));
                std::replace(said.begin(), said.end(), '\n', ' ');
                if (ok)
                    return {};
                // The save's own reason comes before the plug-in's text; with neither, "not
                // drawn".
                return !why.empty() ? why : !said.empty() ? said : "not drawn";
            };
            // The drawings are independent: each processor draws its share in a process of its
            // own. Failures are told in the catalogue's order whatever order they finish in.
            std::vector<std::pair<std::size_t, std::string>> failed;
            std::size_t done = 0;
            // records.front() exists because started requires a non-empty catalogue.
            bar.show(0, records.front().specCode + "-" + kViewNames[0]);
            runForkedJobs(
                total,
                jobs > 0 ? static_cast<unsigned>(std::min<std::size_t>(jobs, total)) : jobWorkers(total),
                drawOne,
                [&](std::size_t job, const std::string& why) {
                    bar.show(++done, records[job / 3].specCode + "-" + kViewNames[job % 3]);
                    if (why.empty())
                        ++saved;
                    else
                        failed.emplace_back(job, why);
                },
                "its drawing process ended before it was saved");
            // Sorting by job index puts the failures back in catalogue order: record by record,
            // and front, left, right within a record.
            std::sort(failed.begin(), failed.end());
            for (const auto& [job, why] : failed)
                failures.push_back(records[job / 3].specCode + "-" + kViewNames[job % 3] + ": " + why);
            bar.show(done, "");
            bar.end();
        }
    }
    // Runs whether or not the run started: the plug-in is unloaded, the documents closed, then the
    // previous front end restored.
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    setEditorFrontEnd(previous);
    // A run that never started shows everything the plug-in printed, then the reason if one was
    // set; a failed loadApp sets none.
    if (!started) {
        frontEnd.flush();
        if (!error.empty())
            std::fprintf(stderr, "\nmorvek: error: %s", visibleText(error).c_str());
        std::fputs("\n", stderr);
        return 1;
    }
    if (failures.empty()) {
        std::printf("Saved %zu drawings in %s.\n", saved, dir.c_str());
        return 0;
    }
    // Every drawing saved while failures are still listed means all of them came from the
    // catalogue's ERROR lines.
    if (saved == total)
        std::printf("Saved %zu drawings in %s; the catalogue left records out.\n", saved, dir.c_str());
    else
        std::printf("Saved %zu of %zu drawings in %s; %zu failed.\n", saved, total, dir.c_str(),
                    failures.size());
    for (const std::string& f : failures)
        std::fprintf(stderr, "morvek: error: %s\n", visibleText(f).c_str());
    // Any failure makes the exit status 1, even when every file was written.
    return 1;
}

}  // namespace

namespace {
// Counts the model-space entities before drawing; 0 when model space cannot be opened.
std::size_t modelSpaceEntityCount(AcDbDatabase& db) {
    const db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForRead);
    return ms ? ms->entityIds().size() : 0;
}

// The coupling is drawn about the origin; --at moves what the drawing gained to the point.
void moveDrawnEntities(AcDbDatabase& db, std::size_t from, const AcGeVector3d& offset) {
    // The ids from index from onwards are copied first, while model space is open for read; each
    // entity is then opened for write on its own and moved.
    std::vector<AcDbObjectId> ids;
    if (const db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForRead); ms)
        ids.assign(ms->entityIds().begin() + static_cast<std::ptrdiff_t>(from), ms->entityIds().end());
    // --at 120,80 translates each new entity by (120, 80, 0).
    const AcGeMatrix3d move = AcGeMatrix3d::translation(offset);
    for (const AcDbObjectId& id : ids)
        if (const db::Opened<AcDbEntity> ent(id, AcDb::kForWrite); ent)  // erased along the way: the preview
            ent->transformBy(move);
}
}  // namespace

int runDrawCommand(int argc, char** argv, const std::string& pluginPath) {
    // Zero-initialised: front view, left base, no option bits and no angle until the handlers
    // below change them.
    ZTDrawRequest request{};
    std::string spec, output, into;
    bool verbose = false, atGiven = false;
    double atX = 0, atY = 0;
    int width = 0, height = 0, jobs = 0;
    std::string allDir, format;
    bool viewGiven = false;
    // Each handler returns the error text for its option, or an empty string when the value is
    // accepted; a value from read is the exit status to return at once.
    CommandLine line(kDrawUsage);
    using Value = std::optional<std::string>;
    line.flag({"--verbose"}, [&] { verbose = true; });
    line.option({"--all"}, [&](const std::string&, const Value& v) -> std::string {
        if (!v || v->empty())
            return "--all needs a folder";
        allDir = *v;
        return "";
    });
    line.option({"--format"}, [&](const std::string&, const Value& v) -> std::string {
        // Lower-cased, so --format PNG is stored as "png".
        format = v ? toLower(*v) : "";
        if (format != "dxf" && format != "svg" && format != "png" && format != "pdf")
            return "--format takes dxf, svg, png or pdf";
        return "";
    });
    line.option({"--view"}, [&](const std::string&, const Value& v) -> std::string {
        // Recorded so that --all can refuse an explicit --view.
        viewGiven = true;
        const std::string view = v ? toUpper(*v) : "";
        if (view == "FRONT") {
            request.view = 0;
        } else if (view == "LEFT") {
            request.view = 1;
        } else if (view == "RIGHT") {
            request.view = 2;
        } else {
            return "--view takes front, left or right";
        }
        return "";
    });
    line.option({"--base"}, [&](const std::string&, const Value& v) -> std::string {
        const std::string base = v ? toUpper(*v) : "";
        if (base != "LEFT" && base != "RIGHT")
            return "--base takes left or right";
        request.baseAtRight = base == "RIGHT";
        return "";
    });
    line.option({"--option"}, [&](const std::string&, const Value& v) -> std::string {
        if (!v)
            return "--option needs a name";
        std::string_view name = *v;
        // A no- prefix turns the option off: "no-mirror" clears kOptMirror.
        const bool off = name.substr(0, 3) == "no-";
        if (off)
            name.remove_prefix(3);
        int bit = 0;
        // Names compare without regard to case, and both centre-line spellings map to the same
        // bit.
        for (const auto& o : kOptionNames)
            if (equalsNoCase(o.name, name))
                bit = o.bit;
        if (!bit)
            return "unknown option \"" + *v + "\"";
        (off ? request.optionsOff : request.optionsOn) |= bit;
        (off ? request.optionsOn : request.optionsOff) &= ~bit;
        return "";
    });
    line.option({"--angle"}, [&](const std::string&, const Value& v) -> std::string {
        // parseReal tells a non-number apart from a number that parseAngleDegrees refuses, so each
        // gets its own message.
        if (!v || !parseReal(*v))
            return "--angle needs a number of degrees";
        const auto angle = parseAngleDegrees(*v);
        if (!angle)
            return "--angle " + *v + " is too large: an angle lies between -1000000 and 1000000 degrees";
        // An angle turns fixed-angle on and undoes an earlier --option no-fixed-angle; a later one
        // still turns it off.
        request.hasAngle = 1;
        request.angle = *angle;
        request.optionsOn |= kOptFixedAngle;
        request.optionsOff &= ~kOptFixedAngle;
        return "";
    });
    line.option({"--size"}, [&](const std::string&, const Value& v) -> std::string {
        const std::optional<PictureSize> size = v ? readPictureSize(*v) : std::nullopt;
        if (!size)
            return kPictureSizeProblem;
        width = size->width;
        height = size->height;
        return "";
    });
    line.option({"--jobs"}, [&](const std::string&, const Value& v) -> std::string {
        const std::optional<long long> n = v ? readInteger(*v) : std::nullopt;
        // Only 1 to 256 is accepted, so the int cast cannot overflow.
        if (!n || *n < 1 || *n > 256)
            return "--jobs needs a number of processes from 1 to 256";
        jobs = static_cast<int>(*n);
        return "";
    });
    line.option({"--into"}, [&](const std::string&, const Value& v) -> std::string {
        if (!v || v->empty())
            return "--into needs a drawing (.dxf)";
        into = *v;
        return "";
    });
    line.option({"--at"}, [&](const std::string&, const Value& v) -> std::string {
        // Splits at the first comma: "120,80" gives x 120 and y 80; with no comma, both stay empty
        // and the value is refused, as are coordinates larger than 1e9 in size.
        const std::size_t comma = v ? v->find(',') : std::string::npos;
        const auto x = comma == std::string::npos ? std::nullopt : readReal(v->substr(0, comma));
        const auto y = comma == std::string::npos ? std::nullopt : readReal(v->substr(comma + 1));
        if (!x || !y || std::fabs(*x) > 1e9 || std::fabs(*y) > 1e9)
            return "--at takes a point X,Y, e.g. --at 120,80";
        atX = *x;
        atY = *y;
        atGiven = true;
        return "";
    });
    line.option({"-o", "--output"}, [&](const std::string& name, const Value& v) -> std::string {
        if (!v || v->empty())
            return name + " needs a file name";
        output = *v;
        return "";
    });
    std::vector<std::string> operands;
    if (const std::optional<int> rc = line.read(argc, argv, 1, operands))
        return *rc;
    // At most one operand, the spec code.
    if (operands.size() > 1)
        return usage("one spec code at a time");
    if (!operands.empty())
        spec = operands.front();
    // --all refuses every option that names a single drawing, and format defaults to dxf.
    if (!allDir.empty()) {
        if (!spec.empty())
            return usage("--all draws every record: no spec code goes with it");
        if (!output.empty())
            return usage("--all names a folder: -o does not go with it");
        if (viewGiven)
            return usage("--all draws the three views: --view does not go with it");
        if (verbose)
            return usage("--verbose goes with one drawing, not with --all");
        if (!into.empty() || atGiven)
            return usage("--into and --at place one coupling, not --all");
        return drawAll(request, allDir, format.empty() ? "dxf" : format, width, height, jobs, pluginPath);
    }
    // Options that only --all uses are refused for a single drawing.
    if (!format.empty())
        return usage("--format goes with --all; one drawing takes its format from -o");
    if (jobs > 0)
        return usage("--jobs goes with --all; one drawing is one job");
    if (spec.empty())
        return usage("which coupling? give its spec code");
    // The default output is SPEC.dxf, or with --into the drawing that was read, saved back in
    // place.
    if (output.empty())
        output = into.empty() ? spec + ".dxf" : into;
    // The extension, compared case-insensitively, chooses the writer; .png and .pdf need the
    // window library.
    const bool raster = endsWithNoCase(output, ".png") || endsWithNoCase(output, ".pdf");
    if (!endsWithNoCase(output, ".dxf") && !endsWithNoCase(output, ".svg") && !raster)
        return usage("-o takes a .dxf, .svg, .png or .pdf file");
    // request.spec points into spec, which stays alive past the draw call.
    request.spec = spec.c_str();

    StderrFrontEnd frontEnd(verbose);
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    std::unique_ptr<AcDbDatabase> drawing;
    if (!into.empty()) {
        std::string error;
        mvk::db::DxfReport report;
        // Read with a report; on failure the front end is restored before returning, since nothing
        // has been loaded yet.
        drawing = AcDbDatabase::readDxf(into.c_str(), error, &report);
        if (!drawing) {
            setEditorFrontEnd(previous);
            std::fprintf(stderr, "morvek draw: error: can't open %s: %s\n", into.c_str(), error.c_str());
            return 1;
        }
        // Said whatever becomes of the drawing: the save writes the repairs.
        for (const mvk::db::DxfFinding& finding : report.findings)
            std::fprintf(stderr, "morvek draw: %s: %s\n", visibleText(into).c_str(),
                         visibleText(finding.text).c_str());
    }
    // A drawing read with --into becomes the document under its own path; otherwise a new empty
    // document is made.
    AcApDocument* doc =
        drawing ? acDocManager->openDocument(std::move(drawing), into) : acDocManager->newDocument();
    // Counted before drawing, so moveDrawnEntities moves only what the plug-in adds and not the
    // drawing's own entities.
    const std::size_t entitiesBefore = modelSpaceEntityCount(*doc->database());
    // rc stays 1 if the plug-in does not load or has no ztDrawSpec; otherwise it takes draw's
    // return value, where non-zero means failure.
    int rc = 1;
    if (acrxDynamicLinker->loadApp(pluginPath)) {
        auto draw = reinterpret_cast<ZTDrawSpecFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztDrawSpec"));
        if (!draw) {
            frontEnd.print("\nThe plug-in has no ztDrawSpec.");
        } else if ((rc = draw(&request)) == 0) {
            // --at moves the entities only after a successful draw and before any save.
            if (atGiven)
                moveDrawnEntities(*doc->database(), entitiesBefore, AcGeVector3d(atX, atY, 0));
            std::string error;
            bool saved = false;
            if (raster) {
                // Qt is loaded only here, for the pictures that need it.
                if (const WindowApi* api = loadWindowLibrary(error))
                    saved = api->writePicture(*doc->database(), output, width, height, error);
            } else {
                saved = endsWithNoCase(output, ".svg") ? writeSvg(*doc->database(), output, error)
                                                       : doc->database()->dxfOut(output.c_str()) == Acad::eOk;
            }
            // A failed save with no reason from the writer adds no text but still fails the
            // command.
            if (!saved) {
                if (!error.empty())
                    frontEnd.print("\nCan't save the picture: " + error);
                rc = 1;
            }
        }
    }
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    // On failure the kept text is shown; with --verbose it was already shown, so only a closing
    // newline is written.
    if (rc != 0) {
        frontEnd.flush();
        std::fputs("\n", stderr);
    } else if (verbose) {
        std::fputs("\n", stderr);
    }
    setEditorFrontEnd(previous);
    // Standard output carries only the saved line.
    if (rc == 0)
        std::printf("Saved %s.\n", output.c_str());
    return rc;
}

}  // namespace mvk
