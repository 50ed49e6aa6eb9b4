/*
 * Writes the installed catalogue as a PDF, one page per record. runCatalogueSheet loads the
 * plug-in, looks up its ztDrawSpec and ztPrincipalDimensions entry points and collects the
 * records. It then passes the page count and a fill callback to the window library's writeSheet.
 * That callback reaches SheetSource::fill, which draws the requested record's three views, each
 * into a new document, and gathers their dimensions; the documents stay open until the next fill
 * or the final cleanup, because the page holds their databases. The plug-in's printed text is kept
 * by the front end and shown only when the PDF is not written.
 */
#include "app/catalogue_sheet.h"

#include <cstdio>
#include <string>
#include <vector>

#include "app/draw_command.h"
#include "app/front_ends.h"
#include "app/window_loader.h"
#include "host/batch_api.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "platform/win/command_line.h"
#include "platform/win/text.h"

namespace mvk {
namespace {

const char* kSheetUsage =
    "usage: morvek catalogue sheet [-o FILE.pdf]\n"
    "\n"
    "  The installed catalogue as a PDF: one A4 page per record (type, style and size) with the\n"
    "  front and both side views at one standard drawing scale (2:1, 1:1, 1:2 ...), drawn with the\n"
    "  smallest bores, the principal dimensions (length, outer diameter, bores) as dimension lines,\n"
    "  and the record's figures (sizes, bores, fasteners, torque, speed, mass).\n"
    "  -o FILE   the PDF to write (default catalogue.pdf); written whole or not at all\n";

// Reports a command-line problem followed by the usage text, with exit status 2 as the header
// promises for usage errors.
int usage(const std::string& why) {
    std::fprintf(stderr, "morvek: error: %s\n%s", visibleText(why).c_str(), kSheetUsage);
    return 2;
}

// One view's principal dimensions as the plug-in places them on the drawing of the request.
std::vector<picture::Dimension> dimensionsOf(ZTPrincipalDimensionsFunction source,
                                             const ZTDrawRequest& request) {
    std::vector<picture::Dimension> out;
    // The callback captures nothing, so it converts to the plain function pointer the plug-in
    // takes, and the vector travels through context; a non-zero diameter field marks a diameter
    // dimension.
    auto each = [](const ZTDimension* d, void* context) {
        static_cast<std::vector<picture::Dimension>*>(context)->push_back(
            {d->diameter != 0, {d->fromX, d->fromY}, {d->toX, d->toY}, {d->outwardX, d->outwardY}, d->text});
    };
    // A plug-in without ztPrincipalDimensions gives views with no dimensions rather than an error.
    if (source)
        source(&request, each, &out);
    return out;
}

// State shared with writeSheet's fill callback through its void* context: the records, the two
// entry points, and the documents of the page drawn last.
struct SheetSource {
    std::vector<CatalogueRecord> records;
    ZTDrawSpecFunction draw = nullptr;
    ZTPrincipalDimensionsFunction dimensions = nullptr;
    std::vector<AcApDocument*> open;  // the drawings of the page drawn last

    // Called at the start of each fill and once after writeSheet returns, so at most one page's
    // three documents are open at a time.
    void closeOpen() {
        for (AcApDocument* doc : open)
            acDocManager->closeDocument(doc);
        open.clear();
    }

    // index must lie in 0 to records.size() - 1, the page count given to writeSheet. Returns
    // false, with error naming the record and the view, as soon as the plug-in's draw returns
    // non-zero; views drawn before that stay in page.
    bool fill(int index, SheetPage& page, std::string& error) {
        closeOpen();
        const CatalogueRecord& record = records[static_cast<std::size_t>(index)];
        page.title = record.specCode;
        page.subtitle = record.description + "  (order code " + record.orderCode + ")";
        page.figures = record.figures;
        static const char* const kViews[] = {"Front", "Left side", "Right side"};
        for (int view = 0; view < 3; ++view) {
            // The document is pushed to open before drawing, so a view that fails to draw is still
            // closed by the next closeOpen. draw receives no document; the result is read
            // afterwards from this new document's database.
            AcApDocument* doc = acDocManager->newDocument();
            open.push_back(doc);
            // Zero-initialised, so only spec and view differ from the zero defaults; base, options
            // and angle are never set here.
            ZTDrawRequest request{};
            request.spec = record.specCode.c_str();
            request.view = view;
            if (draw(&request) != 0) {
                error = record.specCode + " (" + kViews[view] + ") could not be drawn";
                return false;
            }
            page.views.emplace_back(kViews[view], doc->database());
            page.dimensions.push_back(dimensionsOf(dimensions, request));
        }
        return true;
    }
};

}  // namespace

int runCatalogueSheet(int argc, char** argv, const std::string& pluginPath) {
    std::string output = "catalogue.pdf";
    CommandLine line(kSheetUsage);
    // -o and --output share one handler; an empty value is refused just like a missing one. The
    // returned string is the error, and an empty string means the value was accepted.
    line.option({"-o", "--output"}, [&](const std::string& name, const std::optional<std::string>& v) {
        if (!v || v->empty())
            return name + " needs a file name";
        output = *v;
        return std::string();
    });
    std::vector<std::string> operands;
    if (const std::optional<int> rc = line.read(argc, argv, 1, operands))
        return *rc;
    // The sheet takes no operands, and the first one left over is named in the error.
    if (!operands.empty())
        return usage("unknown argument \"" + operands.front() + "\"");
    if (!endsWithNoCase(output, ".pdf"))
        return usage("-o takes a .pdf file");

    // The front end is swapped in before the plug-in loads, so its banner and messages are kept,
    // and it is restored only after cleanup.
    KeptOutputFrontEnd frontEnd;
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    std::string error;
    bool written = false;
    std::size_t pages = 0;
    SheetSource source;
    // If loadApp fails, error stays empty and written stays false, so the failure message carries
    // only what the front end kept.
    if (acrxDynamicLinker->loadApp(pluginPath)) {
        source.draw = reinterpret_cast<ZTDrawSpecFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztDrawSpec"));
        source.dimensions = reinterpret_cast<ZTPrincipalDimensionsFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztPrincipalDimensions"));
        source.records = catalogueRecords(pluginPath, error);
        // A missing ztDrawSpec replaces any error from catalogueRecords; an empty catalogue counts
        // as an error only when reading it raised none.
        if (!source.draw)
            error = "the plug-in has no ztDrawSpec";
        else if (error.empty() && source.records.empty())
            error = "the catalogue has no records";
        // The window library is loaded only once the plug-in side has succeeded.
        const WindowApi* api = error.empty() ? loadWindowLibrary(error) : nullptr;
        if (api) {
            pages = source.records.size();
            // Captures nothing, so it converts to writeSheet's function pointer; the SheetSource
            // arrives through context.
            auto fill = [](int index, SheetPage& page, std::string& why, void* context) {
                return static_cast<SheetSource*>(context)->fill(index, page, why);
            };
            written = api->writeSheet(output, static_cast<int>(pages), fill, &source, error);
        }
    }
    // The last page's documents are closed first, then the plug-in is unloaded and every remaining
    // document closed, and the front end is restored last.
    source.closeOpen();
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    setEditorFrontEnd(previous);
    // On failure the kept plug-in text comes first, then the file that was not written, with the
    // reason when there is one.
    if (!written) {
        std::fprintf(stderr, "%s\nmorvek: error: %s is not written%s%s\n",
                     visibleText(frontEnd.kept()).c_str(), output.c_str(), error.empty() ? "" : ": ",
                     visibleText(error).c_str());
        return 1;
    }
    std::printf("Saved %s (%zu pages).\n", output.c_str(), pages);
    return 0;
}

}  // namespace mvk
