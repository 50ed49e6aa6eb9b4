#include "host/morvek_command.h"

#include "catalogue/kaz_global.h"
#include "dialogs/base_cpg_dlg.h"
#include "drawkit/model_space.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "placement/doc_data.h"
#include "placement/move_drag.h"
#include "platform/ed/editor.h"
#include "platform/ui/host_windows.h"
#include "platform/ui/message_box.h"

void SetBasePoints(LCKazSeries& s, const AcGePoint2d& p) {
    double offset = s.overallLength - (s.dim09 + s.dim08);
    if (g_pKazGlobal && (g_pKazGlobal->options & kOptMirror))
        offset = -offset;
    if (s.drawFromRight) {
        s.rightPoint = p;
        s.leftPoint = AcGePoint2d(p.x - offset, p.y);
    } else {
        s.leftPoint = p;
        s.rightPoint = AcGePoint2d(p.x + offset, p.y);
    }
}

// The command run. Its re-runs ("Setting", "Undo", continuous drawing) are nested runs, each
// with its own model space, so that every run opens and closes model space exactly once.
void ZTMorvekCommand() {
    if (!g_pKazGlobal)
        return;
    ZTKazGlobal& global = *g_pKazGlobal;
    CDocData& data = CurDocData();
    if (data.drawState != kDrawStateDialog)
        data.drawState = kDrawStatePlaced;

    AcDbBlockTableRecord* modelSpace = nullptr;
    if (!OpenModelSpace(modelSpace))
        return;
    bool modelSpaceOpen = true;
    LCKazSeries* series = global.currentSeries;
    if (!series) {
        // An empty catalogue has no current series: nothing to draw, and the user is told why.
        acutPrintf(global.seriesList.empty()
                       ? "\nERROR : The catalogue is empty: there is no coupling to draw."
                       : "\nERROR : No coupling is selected: the catalogue has no HC16C to start from.");
        modelSpace->close();
        return;
    }
    series->PrepareDrawParams();
    series->drawFromRight = global.baseAtRight;

    if (data.drawState == kDrawStateDialog) {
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

    if (CurDocData().drawState != kDrawStateStop && series) {
        series->modelSpace = modelSpace;
        SetBasePoints(*series, AcGePoint2d(0, 0));
        if (series->typeCode < 0 || series->typeCode >= kTypeCount) {
            series->modelSpace = nullptr;
            modelSpace->close();
            return;
        }
        if (GenerateSeries(*series, global.viewSelection) != Acad::eOk) {
            CurDocData().drawState = kDrawStatePlaced;
            series->modelSpace = nullptr;
            modelSpace->close();
            return;
        }
        ShowDrawnEntities(*series, false);
        const AcGePoint2d& base = series->drawFromRight ? series->rightPoint : series->leftPoint;
        AcDbObjectIdArray ids = series->entities;
        auto* jig = new CMoveDragEx(series);
        jig->Begin(ids, AcGePoint3d(base.x, base.y, 0));
        jig->DoDrag();
        const int state = CurDocData().drawState;
        ClearDrawnEntities(*series);
        if (state == kDrawStatePlaced || state == kDrawStateStop) {
            delete jig;
        } else {
            series->modelSpace = nullptr;
            modelSpace->close();
            modelSpaceOpen = false;
            delete jig;
            ZTMorvekCommand();
        }
    }
    if (modelSpaceOpen) {
        series->modelSpace = nullptr;
        modelSpace->close();
    }
    acedUpdateDisplay();
    if ((global.options & kOptContinuous) && CurDocData().drawState != kDrawStateStop)
        ZTMorvekCommand();
}
