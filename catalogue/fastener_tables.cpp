/*
 * Builds the bolt, counterbore and tap lists in ZTKazGlobal from one constant array, so row i of
 * each list describes the same M size.
 */
#include "catalogue/fastener_tables.h"

#include <memory>

#include "catalogue/kaz_global.h"

namespace {

// One size's dimensions for all three tables. FillFastenerTables splits each row into a tagBOLT, a
// tagBORING and a tagTAP.
struct FastenerRow {
    double size, pitch, headHeight, headDiameter, headChamfer, bodyDiameter, counterboreDiameter,
        holeDiameter;
};

// Row i of every table belongs to the same size. The smallest size is M2.6, not M2.5.
constexpr FastenerRow kRows[] = {
    {2.6, 0.45, 2.6, 4.5, 0.26, 2.3, 5.0, 3.0},  {3.0, 0.5, 3.0, 5.5, 0.3, 2.86, 6.0, 3.4},
    {4.0, 0.7, 4.0, 7.0, 0.4, 3.82, 8.0, 4.5},   {5.0, 0.8, 5.0, 8.5, 0.5, 4.82, 9.5, 5.5},
    {6.0, 1.0, 6.0, 10.0, 0.6, 5.82, 11.0, 6.6}, {8.0, 1.25, 8.0, 13.0, 0.8, 7.78, 14.0, 9.0},
};

}  // namespace

void FillFastenerTables(ZTKazGlobal& global) {
    // Appends without clearing, so rows already in the lists stay ahead of these six, which run
    // from M2.6 to M8.
    for (const FastenerRow& r : kRows) {
        global.boltList.push_back(std::make_unique<tagBOLT>(
            tagBOLT{r.size, r.pitch, r.headHeight, r.headDiameter, r.headChamfer, r.bodyDiameter}));
        global.boringList.push_back(
            std::make_unique<tagBORING>(tagBORING{r.size, r.pitch, r.counterboreDiameter, r.holeDiameter}));
        global.tapList.push_back(std::make_unique<tagTAP>(tagTAP{r.size, r.pitch}));
    }
}
