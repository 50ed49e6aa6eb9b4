// `morvek draw`: one coupling of the catalogue drawn into the current drawing at the origin,
// the way the MORVEK command draws it, and left visible.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue_source.h"
#include "catalogue/draw_request.h"
#include "catalogue/hub_styles.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/record_figures.h"
#include "catalogue/release.h"
#include "catalogue/spec_code.h"
#include "generators/draw_chosen.h"
#include "generators/principal_dimensions.h"
#include "host/batch_api.h"
#include "host/c_boundary.h"
#include "platform/ed/editor.h"
#include "platform/win/export.h"

namespace {

// The drawing a batch request asks for, over the settings of the global state; none, with the
// status ztDrawSpec answers, when the request is wrong or names nothing of the catalogue.
std::optional<DrawRequest> RequestOf(const ZTDrawRequest* request, int& status) {
    // Every return before a record is found answers 2, a wrong request. A spec code that parses
    // but names no record answers 1.
    status = 2;
    if (!request || !request->spec || !g_pKazGlobal)
        return std::nullopt;
    ZTKazGlobal& global = *g_pKazGlobal;
    std::string error;
    auto code = ParseSpecCode(request->spec, error);
    if (!code) {
        ZTPrintf("\n%s", error.c_str());
        return std::nullopt;
    }
    LCKazSeries* series = FindSpecCode(global, *code, error);
    if (!series) {
        ZTPrintf("\n%s", error.c_str());
        status = 1;
        return std::nullopt;
    }
    // The drawing starts from the settings held in the global state, and only what the batch
    // request carries is overwritten.
    DrawRequest drawing = CurrentDrawRequest(global);
    drawing.record = series;
    // The bores drawn are the record's own; the request has no bore fields.
    drawing.boreLeft = series->boreLeft;
    drawing.boreRight = series->boreRight;
    // Bits are set before they are cleared, so a bit in both words ends up cleared. Global 0b0101,
    // on 0b0010 and off 0b0100 give 0b0011.
    drawing.options = (global.options | request->optionsOn) & ~request->optionsOff;
    // Without hasAngle, the angle from the settings stays.
    if (request->hasAngle)
        drawing.angle = request->angle;
    drawing.baseAtRight = request->baseAtRight;
    drawing.view = request->view;
    status = 0;
    return drawing;
}

int DrawSpec(const ZTDrawRequest* request) {
    int status = 0;
    const std::optional<DrawRequest> drawing = RequestOf(request, status);
    if (!drawing)
        return status;
    // Any status other than eOk from the drawing answers 1.
    return DrawChosenCoupling(*g_pKazGlobal, *drawing) == Acad::eOk ? 0 : 1;
}

int EachPrincipalDimension(const ZTDrawRequest* request, void (*each)(const ZTDimension*, void*),
                           void* context) {
    int status = 0;
    const std::optional<DrawRequest> drawing = RequestOf(request, status);
    // The status from RequestOf is dropped here. A wrong request, an unknown record and a missing
    // callback all give -1.
    if (!drawing || !each)
        return -1;
    const std::vector<DimensionLine> dimensions = PrincipalDimensions(*drawing);
    for (const DimensionLine& d : dimensions) {
        // text points into the vector's strings, which live only until this function returns.
        const ZTDimension out{d.kind == DimensionLine::Kind::Diameter ? 1 : 0,
                              d.from.x,
                              d.from.y,
                              d.to.x,
                              d.to.y,
                              d.outward.x,
                              d.outward.y,
                              d.text.c_str()};
        each(&out, context);
    }
    return static_cast<int>(dimensions.size());
}

int EachRecord(void (*each)(const ZTRecordSummary*, void*), void* context) {
    if (!g_pKazGlobal || !each)
        return -1;
    const ZTKazGlobal& global = *g_pKazGlobal;
    for (const auto& record : global.seriesList) {
        const LCKazSeries& r = *record;
        // The spec code uses each hub's lowest bore, so it names the smallest-bore variant of the
        // record.
        const BoreLimits leftBores = HubBoreRange(r, true), rightBores = HubBoreRange(r, false);
        const std::string order = SeriesModelCode(r);
        const std::string spec =
            FormatSpecCode(r.typeCode, r.hubStyle, r.outerDiameter, leftBores.low, rightBores.low);
        const std::string description = std::string(SeriesTypeName(r.typeCode)) + ", style " +
                                        HubStyleCode(r.hubStyle) + ", size " + FormatNumber(r.outerDiameter);
        const std::vector<std::pair<std::string, std::string>> texts = RecordFigures(r);
        std::vector<ZTFigure> figures;
        // Each figure points into texts, a local of this loop pass, so the pointers are valid only
        // during the each call.
        for (const auto& [label, value] : texts)
            figures.push_back({label.c_str(), value.c_str()});
        // All of the summary's strings end with this loop pass.
        const ZTRecordSummary summary{order.c_str(),
                                      spec.c_str(),
                                      description.c_str(),
                                      figures.data(),
                                      static_cast<int>(figures.size()),
                                      r.typeCode,
                                      r.hubStyle,
                                      r.outerDiameter};
        each(&summary, context);
    }
    // The count is the size of the whole list, returned after every record has been passed to
    // each.
    return static_cast<int>(global.seriesList.size());
}

}  // namespace

MVK_EXPORT_C int ztEachRecord(void (*each)(const ZTRecordSummary*, void*), void* context) {
    // The -1 given to ZTGuardedCall is the same value the API answers when no catalogue is loaded.
    return ZTGuardedCall("ztEachRecord", -1, ZTReportOnCommandLine,
                         [&] { return EachRecord(each, context); });
}

MVK_EXPORT_C int ztPrincipalDimensions(const ZTDrawRequest* request, void (*each)(const ZTDimension*, void*),
                                       void* context) {
    return ZTGuardedCall("ztPrincipalDimensions", -1, ZTReportOnCommandLine,
                         [&] { return EachPrincipalDimension(request, each, context); });
}

MVK_EXPORT_C int ztDrawSpec(const ZTDrawRequest* request) {
    // The 1 given here is the same answer ztDrawSpec gives for a failed drawing.
    return ZTGuardedCall("ztDrawSpec", 1, ZTReportOnCommandLine, [&] { return DrawSpec(request); });
}
