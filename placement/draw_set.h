// The entity the placement drags: it draws the generated entities through one transformation,
// so that the coupling follows the cursor without any change to the drawing.
#pragma once

#include "platform/db/entities.h"

class CDrawSet : public AcDbEntity {
public:
    CDrawSet() = default;
    ~CDrawSet() override;

    // Appends the ids; eOk when the list is not empty afterwards, else eInvalidInput.
    Acad::ErrorStatus SetIds(const AcDbObjectIdArray& ids);
    AcDbObjectIdArray& ids() { return ids_; }
    AcGeMatrix3d& transformation() { return transformation_; }

    bool worldDraw(AcGiWorldDraw* draw) const override;

    // The rest of an entity's operations keep the platform's defaults: the set is never part of
    // a drawing.
    AcDbObject* clone() const override { return nullptr; }
    Acad::ErrorStatus transformBy(const AcGeMatrix3d&) override { return Acad::eNotApplicable; }
    Acad::ErrorStatus getGeomExtents(AcDbExtents&) const override { return Acad::eNotApplicable; }
    const char* dxfName() const override { return "CDRAWSET"; }
    void dxfOutFields(mvk::dxf::Writer&) const override {}

private:
    AcDbObjectIdArray ids_;
    AcGeMatrix3d transformation_;
};
