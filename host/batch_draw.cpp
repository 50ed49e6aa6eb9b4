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
#include "catalogue/release.h"
#include "catalogue/spec_code.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "host/batch_api.h"
#include "host/c_boundary.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"
#include "platform/win/export.h"

namespace {

// The request changes the settings for this drawing only: they are put back when the drawing
// ends, however it ends, so that the settings file written at unload keeps the user's own.
class SettingsForOneDrawing {
public:
    explicit SettingsForOneDrawing(ZTKazGlobal& global)
        : global_(global),
          options_(global.options),
          baseAtRight_(global.baseAtRight),
          viewSelection_(global.viewSelection),
          drawAngle_(global.drawAngle),
          currentSeries_(global.currentSeries) {}
    ~SettingsForOneDrawing() {
        global_.options = options_;
        global_.drawAngle = drawAngle_;
        global_.baseAtRight = baseAtRight_;
        global_.viewSelection = viewSelection_;
        global_.currentSeries = currentSeries_;
    }
    SettingsForOneDrawing(const SettingsForOneDrawing&) = delete;
    SettingsForOneDrawing& operator=(const SettingsForOneDrawing&) = delete;

private:
    ZTKazGlobal& global_;
    const int options_, baseAtRight_, viewSelection_;
    const double drawAngle_;
    LCKazSeries* const currentSeries_;
};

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
    SettingsForOneDrawing restore(global);
    DrawRequest drawing = CurrentDrawRequest(global);
    drawing.record = series;
    drawing.boreLeft = series->boreLeft;
    drawing.boreRight = series->boreRight;
    drawing.options = (global.options | request->optionsOn) & ~request->optionsOff;
    if (request->hasAngle)
        drawing.angle = request->angle;
    drawing.baseAtRight = request->baseAtRight;
    drawing.view = request->view;
    ApplyDrawRequest(global, drawing);

    mvk::db::Opened<AcDbBlockTableRecord> modelSpace;
    if (!OpenModelSpace(modelSpace.receive()))
        return 1;
    series->PrepareDrawParams();
    series->drawFromRight = global.baseAtRight;
    series->modelSpace = modelSpace.get();
    SetBasePoints(*series, AcGePoint2d(0, 0), drawing);
    Acad::ErrorStatus es = Acad::eOk;
    try {
        es = GenerateSeries(*series, drawing);
    } catch (...) {
        // What was drawn stays in the drawing; the record lets go of it and of model space.
        ClearDrawnEntities(*series);
        series->modelSpace = nullptr;
        throw;
    }
    ClearDrawnEntities(*series);
    series->modelSpace = nullptr;
    return es == Acad::eOk ? 0 : 1;
}

std::string BoreRangeText(double low, double high) {
    return low == high ? FormatNumber(low) + " mm" : FormatNumber(low) + " - " + FormatNumber(high) + " mm";
}

std::string ThreadText(double size) {
    return size == 0 ? std::string("-") : "M" + FormatNumber(size);
}

int EachRecord(void (*each)(const ZTRecordSummary*, void*), void* context) {
    if (!g_pKazGlobal || !each)
        return -1;
    const ZTKazGlobal& global = *g_pKazGlobal;
    for (const auto& record : global.seriesList) {
        const LCKazSeries& r = *record;
        const BoreLimits leftBores = HubBoreRange(r, true), rightBores = HubBoreRange(r, false);
        const double leftLow = leftBores.low, leftHigh = leftBores.high, rightLow = rightBores.low,
                     rightHigh = rightBores.high;
        const std::string order = SeriesModelCode(r);
        const std::string spec = FormatSpecCode(r.typeCode, r.hubStyle, r.outerDiameter, leftLow, rightLow);
        const std::string description = std::string(SeriesTypeName(r.typeCode)) + ", style " +
                                        HubStyleCode(r.hubStyle) + ", size " + FormatNumber(r.outerDiameter);
        std::vector<std::pair<std::string, std::string>> texts = {
            {"Outer diameter D", FormatNumber(r.outerDiameter) + " mm"},
            {"Overall length L", FormatNumber(r.overallLength) + " mm"},
            {"Bore, left hub", BoreRangeText(leftLow, leftHigh)},
            {"Bore, right hub", BoreRangeText(rightLow, rightHigh)},
            {"Clamp bolt", ThreadText(r.clampBoltSize)},
        };
        if (r.clampBoltSize2 != 0 && r.clampBoltSize2 != r.clampBoltSize)
            texts.emplace_back("Clamp bolt, small hub", ThreadText(r.clampBoltSize2));
        texts.emplace_back("Set screw", ThreadText(r.setScrewSize));
        texts.emplace_back("Rated torque", FormatNumber(r.ratedTorque) + " N\xc2\xb7m");
        texts.emplace_back("Maximum speed", FormatNumber(r.maxSpeed) + " r.p.m");
        texts.emplace_back("Mass", FormatNumber(r.mass) + " g");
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
