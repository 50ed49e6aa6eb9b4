/*
 * Draws the record a request names into model space, using the request's settings, then puts the
 * caller's settings back. SettingsForOneDrawing takes a snapshot of five global fields when it is
 * built. Its destructor writes them back, on any return or throw. The record gets its draw
 * figures, its base side and model space, then is placed with its base hub at the origin and
 * generated.
 */
#include "generators/draw_chosen.h"

#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "platform/db/opened.h"

namespace {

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

}  // namespace

Acad::ErrorStatus DrawChosenCoupling(ZTKazGlobal& global, const DrawRequest& request) {
    LCKazSeries* series = request.record;
    if (!series)
        return Acad::eInvalidInput;
    // Built before ApplyDrawRequest, so the snapshot holds the caller's settings and not the
    // request's.
    SettingsForOneDrawing restore(global);
    ApplyDrawRequest(global, request);

    mvk::db::Opened<AcDbBlockTableRecord> modelSpace;
    if (!OpenModelSpace(modelSpace.receive()))
        return Acad::eNotOpenForWrite;
    // Set up before SetBasePoints, because it reads drawFromRight.
    series->PrepareDrawParams();
    series->drawFromRight = global.baseAtRight;
    series->modelSpace = modelSpace.get();
    SetBasePoints(*series, AcGePoint2d(0, 0), request);
    Acad::ErrorStatus es = Acad::eOk;
    try {
        es = GenerateSeries(*series, request);
    } catch (...) {
        // What was drawn stays in the drawing; the record lets go of it and of model space.
        ClearDrawnEntities(*series);
        series->modelSpace = nullptr;
        throw;
    }
    // The record keeps model space only while it generates.
    ClearDrawnEntities(*series);
    series->modelSpace = nullptr;
    return es;
}
