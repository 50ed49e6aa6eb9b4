// Choosing entities of model space as the host's selection prompts choose them: the entity under
// a picked point, the entities inside a window or crossing a box, the last one drawn, all of
// them; and with each picked entity the selectable groups it belongs to, whole (a placed
// coupling is one group).
#pragma once

#include <vector>

#include "platform/db/object.h"
#include "platform/ge/geometry.h"

class AcDbDatabase;

namespace mvk {

// The visible entity nearest the point within `aperture` drawing units (the one drawn last
// when several are as near); none when nothing is that near.
AcDbObjectId entityAt(AcDbDatabase& db, const AcGePoint2d& point, double aperture);
// The visible entities wholly inside the box of the two corners, or (crossing) inside it or
// crossing its edges.
std::vector<AcDbObjectId> entitiesInBox(AcDbDatabase& db, const AcGePoint2d& a, const AcGePoint2d& b,
                                        bool crossing);
// The visible entity drawn last; none in an empty drawing.
AcDbObjectId lastEntity(AcDbDatabase& db);
// Every visible entity of model space.
std::vector<AcDbObjectId> allEntities(AcDbDatabase& db);
// The entities with every member of the selectable groups they belong to, each once, in the
// order met.
std::vector<AcDbObjectId> withTheirGroups(AcDbDatabase& db, const std::vector<AcDbObjectId>& picked);

}  // namespace mvk
