// `morvek draw`: one coupling of the catalogue drawn into the current drawing at the origin,
// the way the MORVEK command draws it, and left visible.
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
#include "host/batch_api.h"
#include "host/c_boundary.h"
#include "platform/ed/editor.h"
#include "platform/win/export.h"

namespace {

int DrawSpec(const ZTDrawRequest* request) {
    if (!request || !request->spec || !g_pKazGlobal)
        return 2;
    ZTKazGlobal& global = *g_pKazGlobal;
    std::string error;
    auto code = ParseSpecCode(request->spec, error);
    if (!code) {
        ZTPrintf("\n%s", error.c_str());
        return 2;
    }
    LCKazSeries* series = FindSpecCode(global, *code, error);
    if (!series) {
        ZTPrintf("\n%s", error.c_str());
        return 1;
    }
    DrawRequest drawing = CurrentDrawRequest(global);
    drawing.record = series;
    drawing.boreLeft = series->boreLeft;
    drawing.boreRight = series->boreRight;
    drawing.options = (global.options | request->optionsOn) & ~request->optionsOff;
    if (request->hasAngle)
        drawing.angle = request->angle;
    drawing.baseAtRight = request->baseAtRight;
    drawing.view = request->view;
    return DrawChosenCoupling(global, drawing) == Acad::eOk ? 0 : 1;
}

int EachRecord(void (*each)(const ZTRecordSummary*, void*), void* context) {
    if (!g_pKazGlobal || !each)
        return -1;
    const ZTKazGlobal& global = *g_pKazGlobal;
    for (const auto& record : global.seriesList) {
        const LCKazSeries& r = *record;
        const BoreLimits leftBores = HubBoreRange(r, true), rightBores = HubBoreRange(r, false);
        const std::string order = SeriesModelCode(r);
        const std::string spec =
            FormatSpecCode(r.typeCode, r.hubStyle, r.outerDiameter, leftBores.low, rightBores.low);
        const std::string description = std::string(SeriesTypeName(r.typeCode)) + ", style " +
                                        HubStyleCode(r.hubStyle) + ", size " + FormatNumber(r.outerDiameter);
        const std::vector<std::pair<std::string, std::string>> texts = RecordFigures(r);
        std::vector<ZTFigure> figures;
        for (const auto& [label, value] : texts)
            figures.push_back({label.c_str(), value.c_str()});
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
    return static_cast<int>(global.seriesList.size());
}

}  // namespace

MVK_EXPORT_C int ztEachRecord(void (*each)(const ZTRecordSummary*, void*), void* context) {
    return ZTGuardedCall("ztEachRecord", -1, ZTReportOnCommandLine,
                         [&] { return EachRecord(each, context); });
}

MVK_EXPORT_C int ztDrawSpec(const ZTDrawRequest* request) {
    return ZTGuardedCall("ztDrawSpec", 1, ZTReportOnCommandLine, [&] { return DrawSpec(request); });
}
