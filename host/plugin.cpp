// ZTMorvek.so, the build for the 2000 family of the host (release key R15.0): the plain entry
// and the column every layer below describes.
#include "catalogue/release.h"
#include "host/entry.h"

const ZTRelease& ZTCurrentRelease() {
    return kZTRelease2000;
}

AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    return ZTPlainEntry(msg, appId);
}
