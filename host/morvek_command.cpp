#include "host/morvek_command.h"

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "dialogs/base_cpg_dlg.h"
#include "drawkit/model_space.h"
#include "generators/base_points.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "placement/doc_data.h"
#include "placement/move_drag.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"
#include "platform/ui/host_windows.h"
#include "platform/ui/message_box.h"

namespace {

enum class RunOutcome {
    Failed,    // nothing was placed (no model space, no series, a failed generation): stop
    RunAgain,  // the placement asked for the dialog ("Setting", Enter) or the same coupling ("Undo")
    Finished,  // placed, or stopped by the user
};

// Clears the record's hold on model space when the run ends, whichever way it ends.
struct SeriesModelSpace {
    LCKazSeries& series;
    SeriesModelSpace(LCKazSeries& s, AcDbBlockTableRecord* modelSpace) : series(s) {
        series.modelSpace = modelSpace;
    }
    ~SeriesModelSpace() { series.modelSpace = nullptr; }
    SeriesModelSpace(const SeriesModelSpace&) = delete;
    SeriesModelSpace& operator=(const SeriesModelSpace&) = delete;
};

// One run: model space is opened once and closed when the run ends, before any next run opens
// it again.
RunOutcome RunOnce(ZTKazGlobal& global) {
    if (ZTDrawState() != kDrawStateDialog)
        ZTDrawState() = kDrawStatePlaced;

    mvk::db::Opened<AcDbBlockTableRecord> modelSpace;
    if (!OpenModelSpace(modelSpace.receive()))
        return RunOutcome::Failed;
    LCKazSeries* series = global.currentSeries;
    if (!series) {
        // An empty catalogue has no current series: nothing to draw, and the user is told why.
        ZTPrintf(global.seriesList.empty()
                     ? "\nERROR : The catalogue is empty: there is no coupling to draw."
                     : "\nERROR : No coupling is selected: the catalogue has no HC16C to start from.");
        return RunOutcome::Failed;
    }
    series->PrepareDrawParams();
    series->drawFromRight = global.baseAtRight;

    if (ZTDrawState() == kDrawStateDialog) {
        // The add-in's own resources would be made current here; this host keeps no resource
        // chain, so there is nothing to switch.
        CBaseCpgDlg dialog(acedGetAcadFrame(), series);
        if (dialog.DoModal() == IDOK) {
            series = global.currentSeries;
            if (series) {
                series->PrepareDrawParams();
                series->drawFromRight = global.baseAtRight;
            }
        }
    }
    if (ZTDrawState() == kDrawStateStop || !series)
        return RunOutcome::Finished;

    SeriesModelSpace held(*series, modelSpace.get());
    const DrawRequest request = CurrentDrawRequest(global);
    SetBasePoints(*series, AcGePoint2d(0, 0), request);
    if (series->typeCode < 0 || series->typeCode >= kTypeCount)
        return RunOutcome::Failed;
    if (GenerateSeries(*series, request) != Acad::eOk) {
        ZTDrawState() = kDrawStatePlaced;
        return RunOutcome::Failed;
    }
    ShowDrawnEntities(*series, false);
    const AcGePoint2d& base = series->drawFromRight ? series->rightPoint : series->leftPoint;
    AcDbObjectIdArray ids = series->entities;
    CMoveDragEx jig(series);
    jig.Begin(ids, AcGePoint3d(base.x, base.y, 0));
    jig.DoDrag();
    const int state = ZTDrawState();
    ClearDrawnEntities(*series);
    return state == kDrawStatePlaced || state == kDrawStateStop ? RunOutcome::Finished : RunOutcome::RunAgain;
}

}  // namespace

void ZTMorvekCommand() {
    if (!g_pKazGlobal)
        return;
    ZTKazGlobal& global = *g_pKazGlobal;
    for (;;) {
        const RunOutcome outcome = RunOnce(global);
        if (outcome == RunOutcome::Failed)
            return;
        if (outcome == RunOutcome::RunAgain)
            continue;
        acedUpdateDisplay();
        if (!(global.options & kOptContinuous) || ZTDrawState() == kDrawStateStop)
            return;
        // Each coupling of continuous drawing is taken back on its own.
        if (AcDbDatabase* db = ZTCurrentRelease().calls.database())
            db->closeUndoStep();
    }
}
