/*
 * Runs the placement as a jig with two phases: first a translation makes the preview follow the
 * cursor, then, unless the angle is fixed, the preview turns about the picked point. sampler
 * computes step_ for the current phase, and the preview draws through step_ * total_. Each picked
 * step is folded into total_, which ApplyPlacement finally applies to the real entities. The
 * message filter turns Shift into a view-cycle request, which CMoveDragEx answers before sampling
 * by regenerating the series. The tip window and its text buffer live while the options ask for a
 * tip and are dropped when the drag ends.
 */
#include "placement/move_drag.h"

#include <cmath>
#include <cstring>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "generators/frame.h"
#include "generators/generate.h"
#include "placement/placement_flags.h"
#include "placement/tooltip_ex.h"
#include "platform/ap/documents.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"
#include "platform/ui/host_windows.h"

namespace {

// The jig and the message filter share this one tip window.
std::unique_ptr<CToolTipCtrl> g_tipWindow;

constexpr const char* kInsertionPrompt = "\n사양설정(S)/작도취소(X)/<삽입점>";
constexpr const char* kAnglePrompt = "\n명령취소(U)/작도취소(X)/각도 <0.0000>";

// There is no null check, so callers need g_pKazGlobal to be set.
ZTKazGlobal& Global() {
    return *g_pKazGlobal;
}

}  // namespace

CToolTipCtrl* PlacementTipWindow() {
    return g_tipWindow.get();
}

CMoveDrag::CMoveDrag()
    : monitor_(
          std::make_unique<ZTMonitor>(ZTCurrentRelease().inputPointMonitor, acDocManager->curDocument())) {
    drawSet_.ids().reserve(8);
}

CMoveDrag::~CMoveDrag() = default;

void CMoveDrag::Begin(const AcDbObjectIdArray& ids, const AcGePoint3d& basePoint) {
    drawSet_.SetIds(ids);
    basePoint_ = basePoint;
    rotating_ = 0;
    EchoPlacement(basePoint_, 0.0, 0);
}

void CMoveDrag::MaintainTipWindow() {
    const int options = Global().options;
    // A tip is wanted when either tip option is on.
    const bool wanted = (options & (kOptTipCoordinates | kOptTipDescription)) != 0;
    if (!g_tipWindow) {
        if (!wanted)
            return;
        if (ZTCurrentRelease().crosshairTip)
            g_tipWindow = std::make_unique<CToolTipEx>();
        else
            g_tipWindow = std::make_unique<CToolTipCtrl>();
        g_tipWindow->Create(acedGetAcadDwgView(), TTS_ALWAYSTIP);
        g_tipWindow->SetMaxTipWidth(500);
        const char* text = CurDocData().tipText;
        // The tool gets a copy kept in tipBuffer_, so the text pointer handed to AddTool stays
        // valid while the window lives.
        tipBuffer_ = std::make_unique<char[]>(std::strlen(text) + 1);
        std::strcpy(tipBuffer_.get(), text);
        g_tipWindow->AddTool(acedGetAcadDwgView(), tipBuffer_.get(), nullptr, 0);
        g_tipWindow->Activate(1);
    }
    // A window that already exists is dropped once the options stop asking for a tip.
    if (!wanted) {
        tipBuffer_.reset();
        g_tipWindow.reset();
    }
}

AcEdJig::DragStatus CMoveDrag::sampler() {
    setSpecialCursorType(kCrosshair);
    setUserInputControls(static_cast<UserInputControls>(kNullResponseAccepted | kAccept3dCoordinates));
    const double tol = AcGeContext::gTol.equalPoint();
    DragStatus status;
    if (!rotating_) {
        // CMoveDragEx's sampler has already answered a pending request before this call, so any
        // request left is cleared here.
        CurPlacementFlags().viewCycleRequested = 0;
        setKeywordList("Setting eXit");
        status = acquirePoint(cursorPoint_);
        if (status == kNormal) {
            // A cursor that stays within tol of the last applied point returns kNoChange and the
            // preview is not redrawn, unless a regeneration just left the new view at its own base
            // point.
            if (cursorPoint_.distanceTo(lastPoint_) > tol || viewRegenerated_) {
                // The translation is measured from basePoint_ rather than from the last sample, so
                // step_ alone holds this phase's whole move on top of the picked steps in total_.
                step_ = AcGeMatrix3d::translation(cursorPoint_ - basePoint_);
                drawSet_.transformation() = step_ * total_;
                lastPoint_ = cursorPoint_;
            } else {
                status = kNoChange;
            }
            viewRegenerated_ = false;
        }
        MaintainTipWindow();
        EchoPlacement(cursorPoint_, 0.0, 0);
    } else {
        setKeywordList("Undo eXit");
        CurPlacementFlags().viewCycleRequested = 0;
        setSpecialCursorType(kRubberBand);
        double angle = 0.0;
        status = acquireAngle(angle, basePoint_);
        if (status == kNormal) {
            // The rotation turns about basePoint_, which DoDrag has moved to the picked insertion
            // point.
            step_ = AcGeMatrix3d::rotation(angle, AcGeVector3d::kZAxis, basePoint_);
            // The point tolerance is used here as an angle tolerance in radians; lastAngle_ is
            // updated whether or not the preview changes.
            if (std::fabs(angle - lastAngle_) <= tol) {
                status = kNoChange;
            } else {
                drawSet_.transformation() = step_ * total_;
            }
            lastAngle_ = angle;
        } else if (status == kNull) {
            // Enter places the coupling unturned. The angle stays a full turn, but the step is
            // the identity: a rotation by 2 pi in floating point would leave traces of 1e-16 in
            // every coordinate and a text rotation of a hair below a full turn.
            angle = 2 * M_PI;
            step_ = AcGeMatrix3d::kIdentity;
            drawSet_.transformation() = step_ * total_;
            lastAngle_ = angle;
        }
        MaintainTipWindow();
        EchoPlacement(cursorPoint_, angle, 1);
    }
    return status;
}

bool CMoveDrag::update() {
    CDocData& data = CurDocData();
    // Without a monitor (the single-document build has none) nothing tells whether the cursor
    // moved, so the tip is refreshed at every sample.
    if (g_tipWindow && (data.cursorMoved || !data.monitor)) {
        // Each refresh makes a new copy, so the tip window reads a buffer that outlives this call.
        tipBuffer_ = std::make_unique<char[]>(std::strlen(data.tipText) + 3);
        std::strcpy(tipBuffer_.get(), data.tipText);
        g_tipWindow->UpdateTipText(tipBuffer_.get(), acedGetAcadDwgView(), 0);
        g_tipWindow->Update();
    }
    return true;
}

AcDbEntity* CMoveDrag::entity() const {
    return &drawSet_;
}

void CMoveDrag::ApplyPlacement() {
    for (const AcDbObjectId& id : drawSet_.ids()) {
        mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
        if (!object)
            continue;
        if (auto* entity = AcDbEntity::cast(object.get())) {
            // A failed transform ends the loop at once, and the draw state stays as it was.
            if (entity->transformBy(total_) != Acad::eOk) {
                ZTPrintf("\nERROR :  Can't create this object.");
                return;
            }
            // The dragged entities stay hidden while the preview stands in for them, and placement
            // shows them.
            entity->setVisibility(AcDb::kVisible);
        }
    }
    ZTDrawState() = kDrawStatePlaced;
}

void CMoveDrag::EraseDragged() {
    // Nothing is erased while the preview is drawing itself from these same ids.
    if (CurPlacementFlags().previewDrawing)
        return;
    auto& ids = drawSet_.ids();
    // Each id is popped whether or not it opens, so the list always ends empty.
    while (!ids.empty()) {
        mvk::db::Opened<AcDbObject> object(ids.back(), AcDb::kForWrite);
        if (object && AcDbEntity::cast(object.get()))
            object->erase();
        ids.pop_back();
    }
}

void CMoveDrag::DoDrag() {
    std::string prompt = std::string(kInsertionPrompt) + ": ";
    if (!filterInstalled_) {
        // If registration fails, only a message is printed; the drag still runs, but without Shift
        // cycling or tip relaying.
        if (acedRegisterFilterWinMsg(ZTPlacementFilter)) {
            filterInstalled_ = 1;
        } else {
            ZTPrintf("\nERROR : Can't register Windows Msg hook.");
        }
    }
    MaintainTipWindow();
    bool erase = false;
    while (true) {
        setDispPrompt(prompt.c_str());
        // The sampler sets the phase's keywords again at every sample; set here, they are the
        // right ones from the drag's first input on (a window offers them before any sample).
        setKeywordList(rotating_ ? "Undo eXit" : "Setting eXit");
        const DragStatus status = drag();
        // Enter at the insertion point returns to the dialog and erases the entities. During
        // rotation, Enter applies the identity step the sampler chose, so the coupling stays
        // unturned.
        if (status == kNull) {
            if (!rotating_) {
                ZTDrawState() = kDrawStateDialog;
                erase = true;
            } else {
                total_ = step_ * total_;
                ApplyPlacement();
            }
            break;
        }
        if (status == kKW1) {
            // kKW1 is the first keyword of the phase's list: Setting reopens the dialog, and Undo
            // draws the same coupling again.
            ZTDrawState() = rotating_ ? kDrawStateAgain : kDrawStateDialog;
            erase = true;
            break;
        }
        if (status == kCancel || status == kKW2) {
            // While a view-cycle request is still pending, a cancel or eXit erases the entities
            // but keeps the earlier draw state.
            if (!CurPlacementFlags().viewCycleRequested)
                ZTDrawState() = kDrawStateStop;
            erase = true;
            break;
        }
        // A picked point or angle.
        total_ = step_ * total_;
        basePoint_ += step_.translation();
        // A picked angle, or a fixed angle after the insertion pick, ends the drag.
        if (rotating_ || (Global().options & kOptFixedAngle)) {
            ApplyPlacement();
            break;
        }
        rotating_ = 1;
        prompt = kAnglePrompt;
    }
    if (erase)
        EraseDragged();
    // The tip window and its buffer are dropped together with the filter.
    if (filterInstalled_) {
        acedRemoveFilterWinMsg(ZTPlacementFilter);
        filterInstalled_ = 0;
        tipBuffer_.reset();
        g_tipWindow.reset();
    }
}

AcEdJig::DragStatus CMoveDragEx::sampler() {
    // Shift redraws the view only while the insertion point is being picked.
    if (!rotating_ && CurPlacementFlags().viewCycleRequested)
        Regenerate();
    return CMoveDrag::sampler();
}

void CMoveDragEx::Regenerate() {
    ZTKazGlobal& global = Global();
    PlacementFlags& flags = CurPlacementFlags();
    // While the preview is drawing, the request is only cleared.
    if (!flags.previewDrawing) {
        EraseDrawnEntities(*series_);
        EraseDragged();
        // The view cycles through 0, 1 and 2 and then back to 0.
        global.viewSelection = (global.viewSelection + 1) % 3;
        series_->PrepareDrawParams();
        GenerateSeries(*series_, CurrentDrawRequest(global));
        ShowDrawnEntities(*series_, false);
        // The new entities are dragged from the series' right or left point, as the series was
        // drawn.
        const AcGePoint2d& base = series_->drawFromRight ? series_->rightPoint : series_->leftPoint;
        basePoint_ = AcGePoint3d(base.x, base.y, 0);
        // EraseDragged has just emptied the id list, so SetIds fills it with the new view's
        // entities only.
        drawSet_.SetIds(series_->entities);
        // The new view's entities stand at their own base point: the sample that follows moves
        // them to the cursor even when the cursor has not moved since the last one.
        viewRegenerated_ = true;
        flags.nudgePending = 1;
        // The tip names the view: it changes with the view whether the cursor moved or not, so
        // it is written for the new view and handed to the tip at once.
        EchoPlacement(cursorPoint_, 0.0, 0);
        if (g_tipWindow)
            g_tipWindow->UpdateTipText(CurDocData().tipText, acedGetAcadDwgView(), 0);
    }
    flags.viewCycleRequested = 0;
}

bool ZTPlacementFilter(MSG* message) {
    if (!g_pKazGlobal || !message)
        return false;
    PlacementFlags& flags = CurPlacementFlags();
    // Key repeats are ignored while a request is pending. The mouse move sent at the cursor makes
    // the jig sample, so the request is answered without any motion from the user.
    if (message->message == WM_KEYDOWN && message->wParam == VK_SHIFT && !flags.viewCycleRequested) {
        flags.viewCycleRequested = 1;
        POINT p = message->pt;
        ScreenToClient(acedGetAcadDwgView(), &p);
        SendMessage(acedGetAcadDwgView(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    }
    if (flags.nudgePending) {
        POINT p = message->pt;
        ScreenToClient(acedGetAcadDwgView(), &p);
        // A move one pixel left of the cursor triggers one more sample after the regeneration.
        SendMessage(acedGetAcadDwgView(), WM_MOUSEMOVE, 0, MAKELPARAM(p.x - 1, p.y));
        flags.nudgePending = 0;
    }
    // Events are relayed only while the drawing view has focus, and a hidden tip is redrawn.
    if (g_tipWindow && GetFocus() == acedGetAcadDwgView()) {
        g_tipWindow->RelayEvent(message);
        if (!g_tipWindow->IsWindowVisible())
            g_tipWindow->Update();
    }
    // Every message also goes on to the host.
    return false;
}
