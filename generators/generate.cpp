#include "generators/generate.h"

#include "generators/disk.h"
#include "generators/heli_flexible.h"
#include "generators/jaw.h"
#include "generators/oldham.h"

Acad::ErrorStatus GenerateSeries(LCKazSeries& s, int view) {
    switch (s.typeCode) {
        case kTypeHC:
            return GenerateHeliFlexible(static_cast<LCHCSeries&>(s), view);
        case kTypeJC:
            return GenerateJaw(static_cast<LCJCSeries&>(s), view);
        case kTypeDC:
            return GenerateDisk(static_cast<LCDCSeries&>(s), view);
        case kTypeOC:
            return GenerateOldham(static_cast<LCOCSeries&>(s), view);
        default:
            return Acad::eInvalidInput;
    }
}
