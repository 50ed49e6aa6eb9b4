// ZTMorvekR16.so, the build for the 2004 host (release key R16.0): an application object whose
// frame unlocks the application, registers it for many documents and registers the command map
// (transparent commands), and removes the map's groups at unload. Each handler lets the frame
// do its part first. A missing catalogue file is filled from the maker's database.
#include <vector>

#include "catalogue/release.h"
#include "host/c_boundary.h"
#include "host/commands.h"
#include "host/entry.h"
#include "host/menu_group.h"
#include "host/morvek_command.h"
#include "platform/rx/arx_app.h"

namespace {
const ZTRelease kReleaseR16 = {
    "R16",
    "\n>>KAZ Coupling Library Program ...",
    ACRX_CMD_TRANSPARENT,
    true,
    false,
    200,
    true,
    false,
    true,
    true,
    {acutPrintf, acedInitGet, acedGetAngle, acedGetFunCode, acedRetVoid, ZTWorkingDatabase},
};

class CMorvek2004App : public AcRxArxApp {
public:
    AcRx::AppRetCode On_kInitAppMsg(void* appId) override {
        const AcRx::AppRetCode rc = AcRxArxApp::On_kInitAppMsg(appId);
        if (rc != AcRx::kRetOK)
            return rc;
        try {
            ZTStartAddin();
        } catch (...) {
            ZTAbandonStart();
            throw;
        }
        return AcRx::kRetOK;
    }
    AcRx::AppRetCode On_kUnloadAppMsg(void* appId) override {
        const AcRx::AppRetCode rc = AcRxArxApp::On_kUnloadAppMsg(appId);
        ZTStopAddin();
        return rc;
    }
    // Nothing per drawing: the per-document records are made when first needed.
    AcRx::AppRetCode On_kLoadDwgMsg(void* appId) override { return AcRxArxApp::On_kLoadDwgMsg(appId); }
    AcRx::AppRetCode On_kUnloadDwgMsg(void* appId) override { return AcRxArxApp::On_kUnloadDwgMsg(appId); }
    AcRx::AppRetCode On_kInvkSubrMsg(void* appId) override {
        const AcRx::AppRetCode rc = AcRxArxApp::On_kInvkSubrMsg(appId);
        ZTInvokeSubroutine();
        return rc;
    }

protected:
    std::vector<AcRxCommandMapEntry> commandMap() const override {
        return {
            {kZTCommandGroup, "MORVEK", "MORVEK", kReleaseR16.commandFlags, ZTMorvekCommand},
            {kZTCommandGroup, "KAZHELP", "KAZHELP", kReleaseR16.commandFlags, ZTKazHelpCommand},
        };
    }
};

CMorvek2004App& theApp() {
    static CMorvek2004App app;
    return app;
}
}  // namespace

const ZTRelease& ZTCurrentRelease() {
    return kReleaseR16;
}

AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId) {
    return ZTGuardedCall("acrxEntryPoint", AcRx::kRetError, ZTReportOnCommandLine,
                         [&] { return theApp().dispatch(msg, appId); });
}
