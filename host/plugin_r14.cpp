// ZTMorvekR14.so, the build for the single-document host of release R14: the plain entry, no
// registration for many documents, the older generation of command-line names, and one draw
// state for the one drawing.
#include "catalogue/release.h"
#include "host/entry.h"
#include "platform/ap/documents.h"
#include "platform/rx/application.h"

namespace {
const ZTRelease kReleaseR14 = {
    "R14",
    "\n>>KAZ-Coupling Library Program ...",
    ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET,
    false,
    true,
    207,
    false,
    true,
    false,
    false,
    {ads_printf, ads_initget, ads_getangle, ads_getfuncode, ads_retvoid, acdbCurDwg},
};
}  // namespace

const ZTRelease& ZTCurrentRelease() {
    return kReleaseR14;
}

AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    return ZTPlainEntry(msg, appId);
}
