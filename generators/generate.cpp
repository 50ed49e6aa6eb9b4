/*
 * Picks the generator for a series record by its type code and downcasts the record to that type's
 * series class. The view-only overload builds the request it passes on.
 */
#include "generators/generate.h"

#include "catalogue/kaz_global.h"

#include "generators/disk.h"
#include "generators/heli_flexible.h"
#include "generators/jaw.h"
#include "generators/oldham.h"

Acad::ErrorStatus GenerateSeries(LCKazSeries& s, const DrawRequest& request) {
    switch (s.typeCode) {
        case kTypeHC:
            return GenerateHeliFlexible(static_cast<LCHCSeries&>(s), request);
        case kTypeJC:
            return GenerateJaw(static_cast<LCJCSeries&>(s), request);
        case kTypeDC:
            return GenerateDisk(static_cast<LCDCSeries&>(s), request);
        case kTypeOC:
            return GenerateOldham(static_cast<LCOCSeries&>(s), request);
        default:
            return Acad::eInvalidInput;
    }
}

Acad::ErrorStatus GenerateSeries(LCKazSeries& s, int view) {
    // Without global state the request keeps its default options and angle. Only the view is set
    // here.
    DrawRequest request = g_pKazGlobal ? CurrentDrawRequest(*g_pKazGlobal) : DrawRequest{};
    request.view = view;
    return GenerateSeries(s, request);
}
