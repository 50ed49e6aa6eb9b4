/*
 * Carries out the slide subcommands: runSlideCommand picks list, show, build or previews by
 * argv[1] and hands the rest of the command line to one function each. Every file is read whole
 * through readFile, a library is told from a single slide by its leading identification text, and
 * each slide passes checkSlide before it is listed, drawn or packed. show turns one slide into a
 * drawing database and writes it as SVG, or as PNG through the window library; build packs checked
 * slide files into a new library; previews loads the plug-in, draws catalogue records into passing
 * documents and saves each as a slide file. Exit status is 0 on success, 1 on failure and 2 on a
 * wrong command line.
 */
#include "app/slide_command.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/win/command_line.h"
#include "app/draw_command.h"
#include "app/slide_drawing.h"
#include "app/window_loader.h"
#include "host/batch_api.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "platform/ui/slide_file.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk {
namespace {

// Printed whole after every usage error and alone for help; it also goes to each CommandLine, so
// option errors show the same text.
const char* kSlideUsage =
    "usage: morvek slide list LIBRARY.slb\n"
    "       morvek slide show LIBRARY.slb NAME -o FILE.svg|FILE.png [--size W[xH]]\n"
    "       morvek slide show FILE.sld -o FILE.svg|FILE.png [--size W[xH]]\n"
    "       morvek slide build LIBRARY.slb FILE.sld...\n"
    "       morvek slide previews DIR\n"
    "\n"
    "  list      the slides of a library: name, size in bytes, width x height in pixels\n"
    "  show      a slide of a library (by name, in any letter case) or a slide file as a picture\n"
    "            on white paper: its lines and fills in their colours (7 as black);\n"
    "            --size: a PNG's width, or WxH, in pixels (default 1600 on its longer side)\n"
    "  build     a library of the slide files, each named by its file name without .sld\n"
    "            (at most 31 characters; names differ in more than letter case)\n"
    "  previews  the preview slides of the selection dialog, drawn from the installed catalogue:\n"
    "            the front view of every type and style, and the side views of the hub kinds of\n"
    "            each type, one NAME.sld file each in DIR (made when missing)\n"
    "  Files are written whole or not at all.\n"
    "\n"
    "Example: morvek slide show MORVEK.SLB 0_front_2 -o hc-front.svg\n";

// The shipped previews are square slides of this many pixels a side.
constexpr int kPreviewSlideSize = 1000;
// A slide file larger than this is no slide of ours to read whole.
constexpr std::size_t kMaxSlideFileBytes = 64u << 20;

// Status 2 sets a wrong command line apart from a command that ran and failed (status 1).
int usage(const std::string& why) {
    std::fprintf(stderr, "morvek: error: %s\n%s", visibleText(why).c_str(), kSlideUsage);
    return 2;
}

// why passes through visibleText before printing, as file names and slide names come from outside
// the program.
int failure(const std::string& why) {
    std::fprintf(stderr, "morvek: error: %s\n", visibleText(why).c_str());
    return 1;
}

// Reads a file whole for the tools; false and why (naming the file) when it cannot.
bool readFile(const std::string& path, std::string& bytes, std::string& error) {
    // The limit keeps a huge or endless file from being read into memory; anything over it comes
    // back as TooLarge without its bytes.
    WholeFile file = readWholeFile(path, kMaxSlideFileBytes);
    if (file.status == WholeFile::Status::Read) {
        bytes = std::move(file.bytes);
        return true;
    }
    // The "64 MiB" in the text is kMaxSlideFileBytes (64 << 20 = 67,108,864 bytes) and must change
    // with it; any other status keeps the error text readWholeFile gave.
    error = file.status == WholeFile::Status::Missing    ? path + ": there is no such file"
            : file.status == WholeFile::Status::TooLarge ? path + ": larger than 64 MiB, no slide file"
                                                         : file.error;
    return false;
}

bool isLibrary(const std::string& bytes) {
    // A file shorter than the identification text compares unequal, so an empty or short file is
    // taken for a slide file and left to checkSlide.
    return bytes.compare(0, slide::kLibraryIdentification.size(), slide::kLibraryIdentification) == 0;
}

// The message about a slide the check refused; `what` names it ("hub.sld", "the slide HUB of
// parts.slb").
std::string refusal(const std::string& what, const SlideCheck& check) {
    // Callers come here only with a verdict other than Usable, so every verdict not named is
    // reported as damage.
    switch (check.verdict) {
        case SlideCheck::Verdict::NotSlide:
            return what + " is not a slide (" + check.why + ")";
        case SlideCheck::Verdict::TooLarge:
            return what + " is too large to show: " + check.why;
        default:
            return what + " is damaged: " + check.why;
    }
}

// A library's directory with the place of each entry's slide.
struct Library {
    slide::Directory directory;
    std::vector<slide::Place> places;
};

// The places are computed from the directory and the library's size and stay index for index with
// directory.entries; the listing and show both rely on that pairing.
Library readLibrary(slide::ByteSource& source) {
    Library library;
    library.directory = slide::readDirectory(source);
    library.places = slide::placeSlides(library.directory, source.size());
    return library;
}

// The slides of a library, each checked as `show` checks it; entries of the same slide share one
// reading, and each slide is read up to where the next one starts, so that the listing reads each
// byte of the library once.
int listLibrary(const std::string& path) {
    std::string bytes, error;
    if (!readFile(path, bytes, error))
        return failure(error);
    if (!isLibrary(bytes))
        return failure(path +
                       " is not a slide library (it does not start with a library's identification text)");
    slide::MemorySource source(bytes);
    const Library library = readLibrary(source);
    struct Checked {
        SlideCheck check;
        SlideFacts facts;
    };
    // Keyed by the slide's starting offset: two entries that point at the same bytes are checked
    // once and both print the same result.
    std::map<std::uint64_t, Checked> checked;
    bool damaged = false, tooLarge = false;
    for (std::size_t i = 0; i < library.directory.entries.size(); ++i) {
        const std::string name = visibleLine(library.directory.entries[i].name);
        const slide::Place& place = library.places[i];
        // An entry whose place is already refused is listed as damaged without reading its slide,
        // and the listing goes on with the next entry.
        if (!place.problem.empty()) {
            std::printf("%-31s  damaged: %s\n", name.c_str(), place.problem.c_str());
            damaged = true;
            continue;
        }
        auto it = checked.find(place.begin);
        if (it == checked.end()) {
            Checked one;
            one.check = checkSlide(source, place, one.facts);
            it = checked.emplace(place.begin, std::move(one)).first;
        }
        const Checked& one = it->second;
        // A slide too large to show is kept apart from a damaged one, so the listing can end with
        // its own message for it.
        if (one.check.verdict == SlideCheck::Verdict::TooLarge) {
            std::printf("%-31s  too large to show: %s\n", name.c_str(), one.check.why.c_str());
            tooLarge = true;
        } else if (one.check.verdict != SlideCheck::Verdict::Usable) {
            std::printf("%-31s  damaged: %s\n", name.c_str(), one.check.why.c_str());
            damaged = true;
        } else {
            std::printf("%-31s %9llu bytes  %5d x %d\n", name.c_str(),
                        static_cast<unsigned long long>(one.facts.length), one.facts.header.width,
                        one.facts.header.height);
        }
    }
    // The count takes in every entry, damaged ones too, so it matches the lines printed above.
    const std::size_t count = library.directory.entries.size();
    std::printf("%zu slide%s in %s.\n", count, count == 1 ? "" : "s", visibleLine(path).c_str());
    // The summary is printed first; then an incomplete directory outranks damaged slides, which
    // outrank slides too large, so only one reason is given and each gives status 1.
    if (!library.directory.complete)
        return failure(path + " is damaged: it ends inside its directory");
    if (damaged)
        return failure(path + " is damaged: some slides cannot be read whole");
    return tooLarge ? failure(path + " holds slides too large to show") : 0;
}

int showSlide(int argc, char** argv) {
    std::vector<std::string> positional;
    std::string output;
    int width = 0, height = 0;
    CommandLine line(kSlideUsage, false);
    // An empty value is refused here, so an empty output after parsing always means -o was never
    // given.
    line.option({"-o", "--output"}, [&](const std::string& name, const std::optional<std::string>& v) {
        if (!v || v->empty())
            return name + " needs a file name";
        output = *v;
        return std::string();
    });
    line.option({"--size"}, [&](const std::string&, const std::optional<std::string>& v) {
        // A missing value and one readPictureSize rejects both yield the same message.
        const std::optional<PictureSize> size = v ? readPictureSize(*v) : std::nullopt;
        if (!size)
            return std::string(kPictureSizeProblem);
        width = size->width;
        height = size->height;
        return std::string();
    });
    // Parsing starts at argv[2], after the program and the word show; a returned value is an exit
    // status at which the command stops, as for help or a bad option.
    if (const std::optional<int> rc = line.read(argc, argv, 2, positional))
        return *rc;
    if (positional.empty() || positional.size() > 2)
        return usage("show takes a library and a slide name, or a slide file");
    if (output.empty())
        return usage("show needs -o FILE.svg or -o FILE.png");
    // The extension is matched in any letter case: "OUT.PNG" makes a PNG.
    const bool png = endsWithNoCase(output, ".png");
    if (!png && !endsWithNoCase(output, ".svg"))
        return usage("-o takes a .svg or .png file");
    // --size always sets a nonzero width, so a nonzero width shows it was given.
    if (!png && width)
        return usage("--size goes with a .png picture");

    const std::string& path = positional[0];
    std::string bytes, error;
    if (!readFile(path, bytes, error))
        return failure(error);
    slide::MemorySource source(bytes);
    // A lone slide file is one slide covering every byte read; a library replaces this with an
    // entry's place.
    slide::Place place{0, bytes.size(), {}};
    std::string what = path;
    if (isLibrary(bytes)) {
        if (positional.size() != 2)
            return usage(path + " is a library: which slide? give its name");
        // The first entry of the name, as the preview finds it, checked as the listing checks it.
        const std::string name = visibleLine(positional[1]);
        const Library library = readLibrary(source);
        // Linear search: when several entries match, the first one in directory order is shown.
        std::size_t i = 0;
        while (i < library.directory.entries.size() &&
               !slide::sameName(library.directory.entries[i].name, positional[1]))
            ++i;
        // With the directory cut short, the slide may sit in the lost part, so "damaged" is said
        // rather than "no slide named".
        if (i == library.directory.entries.size() && !library.directory.complete)
            return failure(path + " is damaged: it ends inside its directory, before any slide named " +
                           name);
        if (i == library.directory.entries.size())
            return failure(path + " has no slide named " + name + " (morvek slide list " + path +
                           " lists them)");
        // Same index as the entry, since places run parallel to entries.
        place = library.places[i];
        if (!place.problem.empty())
            return failure(path + " is damaged: the entry of the slide " + name + ": " + place.problem);
        what = "the slide " + name + " of " + path;
    } else if (positional.size() != 1) {
        return usage(path + " is not a slide library: a slide file takes no slide name");
    }
    SlideFacts facts;
    // The slide is checked before it is converted, so slideToDrawing only sees slides the listing
    // would call usable.
    if (const SlideCheck check = checkSlide(source, place, facts);
        check.verdict != SlideCheck::Verdict::Usable)
        return failure(refusal(what, check));

    AcDbDatabase db;
    SlideExtents extents;
    if (!slideToDrawing(source, place, db, extents, error))
        return failure(error);
    // Without a size, the picture's longer side is 1600 pixels: a tall slide is not drawn 1600
    // pixels wide and many times as high.
    if (png && width == 0 && !extents.empty &&
        extents.high.y - extents.low.y > extents.high.x - extents.low.x)
        height = 1600;
    bool saved = false;
    if (png) {
        // Qt is loaded only here, for the raster picture.
        if (const WindowApi* api = loadWindowLibrary(error))
            saved = api->writePicture(db, output, width, height, error);
    } else {
        saved = writeSvg(db, output, error);
    }
    if (!saved)
        return failure("can't save " + output + (error.empty() ? "" : ": " + error));
    std::printf("Saved %s.\n", output.c_str());
    return 0;
}

int buildLibrary(int argc, char** argv) {
    std::vector<std::string> positional;
    CommandLine line(kSlideUsage, false);
    if (const std::optional<int> rc = line.read(argc, argv, 2, positional))
        return *rc;
    if (positional.size() < 2)
        return usage("build takes the library to write and at least one slide file");
    const std::string& output = positional[0];
    if (!endsWithNoCase(output, ".slb"))
        return usage("the library to write is a .slb file, not " + output);
    std::vector<std::pair<std::string, std::string>> slides;
    for (std::size_t i = 1; i < positional.size(); ++i) {
        const std::string& path = positional[i];
        // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole argument is
        // the file name; "dir/hub.sld" gives "hub.sld", and the resize below leaves "hub".
        std::string name = path.substr(path.find_last_of('/') + 1);
        if (!endsWithNoCase(name, ".sld"))
            return usage("slide files end in .sld: " + path);
        // Takes off the four characters of ".sld", whose letter case the check above allowed to
        // vary.
        name.resize(name.size() - 4);
        std::string bytes, error;
        // Any unreadable or unusable slide ends the build before writing anything, so no partial
        // library appears.
        if (!readFile(path, bytes, error))
            return failure(error + "; the library is not written");
        slide::MemorySource source(bytes);
        SlideFacts facts;
        if (const SlideCheck check = checkSlide(source, slide::Place{0, bytes.size(), {}}, facts);
            check.verdict != SlideCheck::Verdict::Usable)
            return failure(refusal(path, check) + "; the library is not written");
        // facts.length is where checkSlide found the slide's end; trailing bytes are left out of
        // the library.
        bytes.resize(static_cast<std::size_t>(facts.length));  // what follows the end record is no part of it
        slides.emplace_back(name, std::move(bytes));
    }
    std::string library, error;
    // The library is assembled in memory first; if that fails no file is touched, and
    // writeWholeFile either writes it all or not at all.
    if (!slide::writeLibrary(slides, library, &error) || !writeWholeFile(output, library, &error))
        return failure(error + "; the library is not written");
    std::printf("Saved %s (%zu slide%s).\n", output.c_str(), slides.size(), slides.size() == 1 ? "" : "s");
    return 0;
}

// The word of the side view of a hub: what the dialog's preview asks for in the left (1) and
// right (2) view of each hub style.
const char* sideWord(int hubStyle, int view) {
    // Example: hub style 3 shows "clamp" in the left view and "screw" in the right; style 4 shows
    // "screw" in both.
    const int k = hubStyle;
    if (view == 1)
        return k == 4 || k == 8 ? "screw" : k == 0 || k == 1 || k == 5 || k == 6 ? "clamp_h" : "clamp";
    return k == 3 || k == 4 || k == 8 ? "screw" : k == 0 || k == 5 ? "clamp_h" : "clamp";
}

struct PreviewSlide {
    std::string name;
    const CatalogueRecord* record = nullptr;
    int view = 0;
};

// The record of the middle size among the records of a type and style: the picture a size
// range is best known by.
const CatalogueRecord* middleRecord(const std::vector<CatalogueRecord>& records, int type, int style) {
    std::vector<const CatalogueRecord*> sizes;
    for (const CatalogueRecord& r : records)
        if (r.typeCode == type && r.hubStyle == style)
            sizes.push_back(&r);
    if (sizes.empty())
        return nullptr;
    // A stable sort keeps catalogue order among equal diameters; size / 2 takes the upper middle
    // of an even count, so of four records the third smallest.
    std::stable_sort(sizes.begin(), sizes.end(), [](const CatalogueRecord* a, const CatalogueRecord* b) {
        return a->outerDiameter < b->outerDiameter;
    });
    return sizes[sizes.size() / 2];
}

// The slides the dialog can ask for: the front view of every type and style of the catalogue,
// and for each type the side views of the three hub kinds. A hub kind that no record of a type
// shows (no disk coupling has set screws, no other type a small clamped hub) is drawn from the
// first type that has it: the side view of a hub is the same picture whatever the coupling.
std::vector<PreviewSlide> previewSlides(const std::vector<CatalogueRecord>& records) {
    std::vector<PreviewSlide> slides;
    // Front views come out in the order each type and style pair first appears in the catalogue,
    // one slide per pair.
    std::map<std::pair<int, int>, bool> seen;
    for (const CatalogueRecord& r : records) {
        if (seen[{r.typeCode, r.hubStyle}])
            continue;
        seen[{r.typeCode, r.hubStyle}] = true;
        char name[32];
        // Example: type 2 with hub style 5 gives "2_front_5"; the buffer is ample for two ints and
        // the text.
        std::snprintf(name, sizeof name, "%d_front_%d", r.typeCode, r.hubStyle);
        slides.push_back({name, middleRecord(records, r.typeCode, r.hubStyle), 0});
    }
    // Searches view 1 first, then view 2, each over styles 0 to 8, and takes the first style with
    // that word for which the type has records; out is filled only on success.
    auto sideOf = [&](int type, const char* word, PreviewSlide& out) {
        for (int view = 1; view <= 2; ++view)
            for (int style = 0; style <= 8; ++style)
                if (std::strcmp(sideWord(style, view), word) == 0)
                    if (const CatalogueRecord* r = middleRecord(records, type, style)) {
                        out.record = r;
                        out.view = view;
                        return true;
                    }
        return false;
    };
    // Types 0 to 3 and the three hub words are fixed here, so at most twelve side slides are named
    // "TYPE_WORD".
    for (int type = 0; type <= 3; ++type) {
        for (const char* word : {"screw", "clamp_h", "clamp"}) {
            PreviewSlide slide{std::to_string(type) + "_" + word, nullptr, 0};
            // The fallback walks types 0 to 3 in order (the type itself again, to no effect) and
            // stops at the first that supplies the hub kind.
            if (!sideOf(type, word, slide))
                for (int other = 0; other <= 3 && !slide.record; ++other)
                    sideOf(other, word, slide);
            // A hub kind no type shows makes no slide.
            if (slide.record)
                slides.push_back(slide);
        }
    }
    return slides;
}

int makePreviews(const std::string& dir, const std::string& pluginPath) {
    // A missing folder is created at one level only (its parent must exist); any other stat error,
    // or a failed mkdir, is reported with errno's text.
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        if (errno != ENOENT || ::mkdir(dir.c_str(), 0777) != 0)
            return failure("can't make the folder " + dir + ": " + std::strerror(errno));
    } else if (!S_ISDIR(st.st_mode)) {
        return failure(dir + " is not a folder");
    }
    // Messages the plug-in prints while loading and drawing are kept rather than shown, and are
    // printed only when making the previews fails.
    KeptOutputFrontEnd frontEnd;
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    std::string error;
    std::size_t saved = 0;
    if (!acrxDynamicLinker->loadApp(pluginPath)) {
        error = "the plug-in " + pluginPath + " cannot be loaded";
    } else {
        auto draw = reinterpret_cast<ZTDrawSpecFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztDrawSpec"));
        // The catalogue is read even when ztDrawSpec is missing; the missing function then
        // replaces any catalogue error, and an empty catalogue counts only when no error was
        // given.
        const std::vector<CatalogueRecord> records = catalogueRecords(pluginPath, error);
        if (!draw)
            error = "the plug-in has no ztDrawSpec";
        else if (error.empty() && records.empty())
            error = "the catalogue has no records";
        // Any error so far leaves the list empty, so the loop below is skipped and the cleanup
        // still runs.
        const std::vector<PreviewSlide> slides =
            error.empty() ? previewSlides(records) : std::vector<PreviewSlide>{};
        for (const PreviewSlide& s : slides) {
            // Each slide gets its own new document, closed right after, so one drawing never
            // carries into the next.
            AcApDocument* doc = acDocManager->newDocument();
            ZTDrawRequest request{};
            request.spec = s.record->specCode.c_str();
            request.view = s.view;
            // The picture of the coupling alone: unturned, unmirrored, without the spec code text
            // of one size, with its centre lines and bolts.
            request.optionsOn = kOptCenterLines | kOptBolts;
            request.optionsOff = kOptSpecCode | kOptMirror | kOptFixedAngle;
            slide::Slide one;
            std::string bytes, why;
            // The steps run in order and the first that fails stops the rest; the drawing function
            // reports success with 0.
            const bool ok =
                draw(&request) == 0 &&
                drawingToSlide(*doc->database(), kPreviewSlideSize, kPreviewSlideSize, one, why) &&
                slide::writeSlide(one, bytes, &why) &&
                writeWholeFile(dir + "/" + s.name + ".sld", bytes, &why);
            acDocManager->closeDocument(doc);
            if (!ok) {
                error =
                    s.name + " (" + s.record->specCode + ") is not made" + (why.empty() ? "" : ": " + why);
                // The first failure ends the run; slide files already written stay in the folder.
                break;
            }
            ++saved;
        }
    }
    // Runs on success and failure alike: plug-ins are unloaded and documents closed before the
    // previous front end is put back.
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    setEditorFrontEnd(previous);
    if (!error.empty()) {
        std::fprintf(stderr, "%s\n", visibleText(frontEnd.kept()).c_str());
        return failure(error);
    }
    std::printf("Saved %zu slides in %s.\n", saved, dir.c_str());
    return 0;
}

}  // namespace

// argv[1] is the subcommand; option parsing begins at argv[2] in every branch.
int runSlideCommand(int argc, char** argv, const std::string& pluginPath) {
    if (argc < 2)
        return usage("which slide command? list, show, build or previews");
    const std::string command = argv[1];
    // Help goes to standard output with status 0, unlike the usage text shown with an error.
    if (command == "-h" || command == "--help" || command == "help") {
        std::fputs(kSlideUsage, stdout);
        return 0;
    }
    std::vector<std::string> operands;
    // list and previews take no options, so their single operand is checked here; show and build
    // read their own options.
    if (command == "list") {
        CommandLine line(kSlideUsage, false);
        if (const std::optional<int> rc = line.read(argc, argv, 2, operands))
            return *rc;
        if (operands.size() != 1)
            return usage("list takes one library");
        return listLibrary(operands.front());
    }
    if (command == "show")
        return showSlide(argc, argv);
    if (command == "build")
        return buildLibrary(argc, argv);
    if (command == "previews") {
        CommandLine line(kSlideUsage, false);
        if (const std::optional<int> rc = line.read(argc, argv, 2, operands))
            return *rc;
        if (operands.size() != 1)
            return usage("previews takes the folder to write the slides in");
        return makePreviews(operands.front(), pluginPath);
    }
    return usage("unknown slide command \"" + command + "\"");
}

}  // namespace mvk
