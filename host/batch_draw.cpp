// `morvek draw`: one coupling of the catalogue drawn into the current drawing at the origin,
// the way the MORVEK command draws it, and left visible.
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/spec_code.h"
#include "drawkit/model_space.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "host/batch_api.h"
#include "host/export.h"
#include "host/morvek_command.h"
#include "platform/ed/editor.h"

ZT_EXPORT_C int ztDrawSpec(const ZTDrawRequest* request) {
    if (!request || !request->spec || !g_pKazGlobal)
        return 2;
    ZTKazGlobal& global = *g_pKazGlobal;
    std::string error;
    auto code = ParseSpecCode(request->spec, error);
    if (!code) {
        acutPrintf("\n%s", error.c_str());
        return 2;
    }
    LCKazSeries* series = FindSpecCode(global, *code, error);
    if (!series) {
        acutPrintf("\n%s", error.c_str());
        return 1;
    }
    // The request changes the settings for this drawing only: they are put back afterwards so
    // that the settings file written at unload keeps the user's own.
    const int savedOptions = global.options, savedBase = global.baseAtRight, savedView = global.viewSelection;
    const double savedAngle = global.drawAngle;
    LCKazSeries* savedCurrent = global.currentSeries;
    global.options = (global.options | request->optionsOn) & ~request->optionsOff;
    if (request->hasAngle)
        global.drawAngle = request->angle;
    global.baseAtRight = request->baseAtRight;
    global.viewSelection = request->view;
    global.currentSeries = series;

    int rc = 1;
    AcDbBlockTableRecord* modelSpace = nullptr;
    if (OpenModelSpace(modelSpace)) {
        series->PrepareDrawParams();
        series->drawFromRight = global.baseAtRight;
        series->modelSpace = modelSpace;
        SetBasePoints(*series, AcGePoint2d(0, 0));
        Acad::ErrorStatus es = GenerateSeries(*series, global.viewSelection);
        rc = es == Acad::eOk ? 0 : 1;
        ClearDrawnEntities(*series);
        series->modelSpace = nullptr;
        modelSpace->close();
    }
    global.options = savedOptions;
    global.drawAngle = savedAngle;
    global.baseAtRight = savedBase;
    global.viewSelection = savedView;
    global.currentSeries = savedCurrent;
    return rc;
}
