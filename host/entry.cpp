/*
 * Answers the host's application messages and the loader's attach and detach. Attach records the
 * module handle and registers the string resources once; g_extensionModuleReady lets detach undo
 * only what attach did. Init unlocks the application, registers the commands and then starts the
 * add-in, and an exception from any of these steps runs ZTAbandonStart before it goes on to
 * ZTGuardedCall, which reports it and answers kRetError. Unload removes the commands before
 * stopping the add-in.
 */
#include "host/entry.h"

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "host/c_boundary.h"
#include "host/commands.h"
#include "host/menu_group.h"
#include "host/resource_strings.h"
#include "placement/doc_data.h"
#include "placement/placement_flags.h"
#include "platform/ed/editor.h"
#include "platform/win/module.h"
#include "platform/win/resources.h"

namespace {
// The extension-module record: whether the add-in's resources are registered.
bool g_extensionModuleReady = false;
}  // namespace

int ZTLibraryAttach() {
    // The module handle is taken from an address inside this library.
    ZTSetModuleHandle(ModuleHandleFromAddress(reinterpret_cast<const void*>(&ZTLibraryAttach)));
    if (!g_extensionModuleReady) {
        ZTRegisterStringResources(ZTModuleHandle());
        g_extensionModuleReady = true;
    }
    InitAcUiDLL();
    return 1;
}

int ZTLibraryDetach() {
    if (g_extensionModuleReady) {
        mvk::unregisterStringResources(ZTModuleHandle());
        g_extensionModuleReady = false;
    }
    return 1;
}

// The loader's attach and detach of the shared library.
__attribute__((constructor)) static void ztProcessAttach() {
    ZTLibraryAttach();
}
__attribute__((destructor)) static void ztProcessDetach() {
    ZTLibraryDetach();
}

void ZTInitApplication(void* appId) {
    const ZTRelease& release = ZTCurrentRelease();
    acrxDynamicLinker->unlockApplication(appId);
    if (release.registerMDIAware)
        acrxDynamicLinker->registerAppMDIAware(appId);
    ZTRegisterCommands();
    ZTStartAddin();
}

void ZTStartAddin() {
    // Startup runs before the document data manager and the menus, which read the global state;
    // ZTLoadMenuGroup and ZTWriteRegistryMenus return at once while g_pKazGlobal is null.
    g_pKazGlobal = new ZTKazGlobal();
    g_pKazGlobal->Startup();
    CreateDocDataManager();
    CurPlacementFlags() = PlacementFlags{};
    if (ZTCurrentRelease().menuInRegistry)
        ZTWriteRegistryMenus();
    else
        ZTLoadMenuGroup();
    ZTPrintf("%s", ZTCurrentRelease().banner);
}

void ZTUnloadApplication() {
    ZTRemoveCommands();
    ZTStopAddin();
}

void ZTStopAddin() {
    DestroyDocDataManager();
    // The null check lets a stop after an abandoned start, or a second unload, pass without
    // deleting twice.
    if (g_pKazGlobal) {
        g_pKazGlobal->Shutdown();
        delete g_pKazGlobal;
        g_pKazGlobal = nullptr;
    }
}

void ZTAbandonStart() {
    ZTRemoveCommands();
    DestroyDocDataManager();
    // Deleted without Shutdown: a start that failed half-way may not have read the settings
    // file, and writing the defaults back would lose the user's own.
    delete g_pKazGlobal;
    g_pKazGlobal = nullptr;
}

int ZTInvokeSubroutine() {
    const ZTHostCalls& calls = ZTCurrentRelease().calls;
    // The external-function call is answered with no value, and its function code is read and
    // dropped.
    calls.retVoid();
    (void)calls.getFunCode();
    return RTERROR;
}

int ztSeriesIconId(int typeCode) {
    return ZTSeriesIconId(typeCode);
}

namespace {
AcRx::AppRetCode HandleMessage(AcRx::AppMsgCode msg, void* appId) {
    switch (msg) {
        case AcRx::kInitAppMsg:
            try {
                ZTInitApplication(appId);
            } catch (...) {
                ZTAbandonStart();
                // Rethrown after the cleanup so that ZTPlainEntry's guard reports the failure and
                // answers kRetError.
                throw;
            }
            break;
        case AcRx::kUnloadAppMsg:
            ZTUnloadApplication();
            break;
        case AcRx::kInvkSubrMsg:
            ZTInvokeSubroutine();
            break;
        case AcRx::kLoadDwgMsg:
        case AcRx::kUnloadDwgMsg:
        default:
            break;
    }
    return AcRx::kRetOK;
}
}  // namespace

AcRx::AppRetCode ZTPlainEntry(AcRx::AppMsgCode msg, void* appId) {
    return ZTGuardedCall("acrxEntryPoint", AcRx::kRetError, ZTReportOnCommandLine,
                         [&] { return HandleMessage(msg, appId); });
}

int acrxGetApiVersion() {
    return kMorvekHostApiVersion;
}
