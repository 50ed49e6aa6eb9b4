// The placement jig: the generated coupling follows the cursor until the insertion point (and,
// unless the angle is fixed, the angle) is picked; then the real entities are moved, turned and
// shown. Shift redraws the coupling in the next view while the insertion point is picked.
#pragma once

#include <memory>
#include <string>

#include "catalogue/kaz_series.h"
#include "placement/doc_data.h"
#include "placement/draw_set.h"
#include "platform/ed/jig.h"
#include "platform/ui/tooltip.h"

class CMoveDrag : public AcEdJig {
public:
    CMoveDrag();
    ~CMoveDrag() override;

    // The ids of the drawn entities and the point they are moved from.
    void Begin(const AcDbObjectIdArray& ids, const AcGePoint3d& basePoint);
    // The whole interaction; drawState of the current document tells how it ended.
    void DoDrag();

    DragStatus sampler() override;
    bool update() override;
    AcDbEntity* entity() const override;

    const AcGeMatrix3d& totalTransformation() const { return total_; }
    const AcGePoint3d& basePoint() const { return basePoint_; }
    bool rotating() const { return rotating_ != 0; }

protected:
    void MaintainTipWindow();
    void ApplyPlacement();
    void EraseDragged();

    mutable CDrawSet drawSet_;
    AcGePoint3d basePoint_, lastPoint_, cursorPoint_;
    double lastAngle_ = 0.0;
    AcGeMatrix3d total_, step_;
    int rotating_ = 0;
    int filterInstalled_ = 0;
    // Set when Shift drew the next view: the next sample places it, moved or not.
    bool viewRegenerated_ = false;
    std::unique_ptr<ZTMonitor> monitor_;
    std::unique_ptr<char[]> tipBuffer_;
};

class CMoveDragEx : public CMoveDrag {
public:
    explicit CMoveDragEx(LCKazSeries* series) : series_(series) {}
    DragStatus sampler() override;

private:
    void Regenerate();
    LCKazSeries* series_;
};

// The message filter of the placement (Shift cycles the view; the nudge; tip relaying).
bool ZTPlacementFilter(MSG* message);

// The add-in's one tip window (null when there is none).
CToolTipCtrl* PlacementTipWindow();
