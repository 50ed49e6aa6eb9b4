// `morvek draw`: one coupling of the catalogue drawn into the current drawing at the origin,
// the way the MORVEK command draws it, and left visible.
#include <string>

#include "catalogue/kaz_global.h"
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
    global.options = (global.options | request->optionsOn) & ~request->optionsOff;
    if (request->hasAngle)
        global.drawAngle = request->angle;
    global.baseAtRight = request->baseAtRight;
    global.viewSelection = request->view;
    global.currentSeries = series;

    mvk::db::Opened<AcDbBlockTableRecord> modelSpace;
    if (!OpenModelSpace(modelSpace.receive()))
        return 1;
    series->PrepareDrawParams();
    series->drawFromRight = global.baseAtRight;
    series->modelSpace = modelSpace.get();
    SetBasePoints(*series, AcGePoint2d(0, 0));
    Acad::ErrorStatus es = Acad::eOk;
    try {
        es = GenerateSeries(*series, global.viewSelection);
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

}  // namespace

MVK_EXPORT_C int ztDrawSpec(const ZTDrawRequest* request) {
    return ZTGuardedCall("ztDrawSpec", 1, ZTReportOnCommandLine, [&] { return DrawSpec(request); });
}
