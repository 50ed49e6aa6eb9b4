#include "catalogue/release.h"

#include "platform/db/database.h"
#include "platform/rx/application.h"

const ZTRelease kZTRelease2000 = {
    "R15",
    "\n>>KAZ Coupling Library Program ...",
    ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET,
    true,
    false,
    207,
    false,
    false,
    true,
    false,
    {acutPrintf, acedInitGet, acedGetAngle, acedGetFunCode, acedRetVoid, ZTWorkingDatabase},
};

// A plug-in library's entry file defines its own column; code linked without one (the tests of
// the lower layers) runs as the 2000 build.
__attribute__((weak)) const ZTRelease& ZTCurrentRelease() {
    return kZTRelease2000;
}

AcDbDatabase* ZTWorkingDatabase() {
    return acdbHostApplicationServices()->workingDatabase();
}

int ZTSeriesIconId(int typeCode) {
    return ZTCurrentRelease().seriesIconBase + typeCode;
}
