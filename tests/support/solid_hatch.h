// A solid hatch for the picture tests: a square filled but for a square hole in its middle.
#pragma once

#include <vector>

#include "platform/db/entities.h"

namespace mvk::test {

// The square from (x, y) with sides `side`, the hole the middle half of it, in colour `color`.
// A new entity the caller appends (or deletes).
inline AcDbHatch* solidSquareWithHole(double x, double y, double side, unsigned short color) {
    auto square = [](double x0, double y0, double s) {
        const AcGePoint2d p[4] = {{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}};
        std::vector<AcDbHatch::Edge> edges;
        for (int i = 0; i < 4; ++i) {
            AcDbHatch::Edge e;
            e.kind = AcDbHatch::Edge::kLine;
            e.start = p[i];
            e.end = p[(i + 1) % 4];
            edges.push_back(e);
        }
        return edges;
    };
    auto* hatch = new AcDbHatch();
    hatch->setPattern(AcDbHatch::kPreDefined, "SOLID");
    hatch->appendLoopEdges(AcDbHatch::kExternal, square(x, y, side));
    hatch->appendLoopEdges(AcDbHatch::kDefault, square(x + side / 4, y + side / 4, side / 2));
    hatch->evaluateHatch();
    hatch->setColorIndex(color);
    return hatch;
}

}  // namespace mvk::test
