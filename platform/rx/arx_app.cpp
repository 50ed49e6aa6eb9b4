/*
 * Gives plug-ins a base application object that routes each entry-point message to a virtual
 * handler. The init handler unlocks the app, marks it aware of many documents and registers each
 * command-map entry; the unload handler removes each distinct group named in the map. The other
 * handlers only log their call.
 */
#include "platform/rx/arx_app.h"

#include <algorithm>
#include <string>

#include "platform/rx/call_log.h"

// Messages without a handler, such as kSaveMsg or kQuitMsg, get kRetOK without a log entry.
AcRx::AppRetCode AcRxArxApp::dispatch(AcRx::AppMsgCode msg, void* appId) {
    switch (msg) {
        case AcRx::kInitAppMsg:
            return On_kInitAppMsg(appId);
        case AcRx::kUnloadAppMsg:
            return On_kUnloadAppMsg(appId);
        case AcRx::kLoadDwgMsg:
            return On_kLoadDwgMsg(appId);
        case AcRx::kUnloadDwgMsg:
            return On_kUnloadDwgMsg(appId);
        case AcRx::kInvkSubrMsg:
            return On_kInvkSubrMsg(appId);
        default:
            return AcRx::kRetOK;
    }
}

AcRx::AppRetCode AcRxArxApp::On_kInitAppMsg(void* appId) {
    mvk::logHostCall("AcRxArxApp::On_kInitAppMsg");
    acrxDynamicLinker->unlockApplication(appId);
    acrxDynamicLinker->registerAppMDIAware(appId);
    // addCommand's status is ignored: an entry that is a duplicate or lacks a name or function is
    // left out silently, and init still answers kRetOK.
    for (const AcRxCommandMapEntry& entry : commandMap()) {
        acedRegCmds->addCommand(entry.group, entry.globalName, entry.localName, entry.flags, entry.function,
                                nullptr, -1, nullptr, nullptr);
    }
    return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kUnloadAppMsg(void*) {
    mvk::logHostCall("AcRxArxApp::On_kUnloadAppMsg");
    // Each group once, in map order: a group holds several entries.
    std::vector<std::string> removed;
    for (const AcRxCommandMapEntry& entry : commandMap()) {
        // A null or empty group is skipped; removeGroup drops every command of that group,
        // including ones registered outside the map.
        const std::string group = entry.group ? entry.group : "";
        if (group.empty() || std::find(removed.begin(), removed.end(), group) != removed.end())
            continue;
        removed.push_back(group);
        acedRegCmds->removeGroup(group.c_str());
    }
    return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kLoadDwgMsg(void*) {
    mvk::logHostCall("AcRxArxApp::On_kLoadDwgMsg");
    return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kUnloadDwgMsg(void*) {
    mvk::logHostCall("AcRxArxApp::On_kUnloadDwgMsg");
    return AcRx::kRetOK;
}

AcRx::AppRetCode AcRxArxApp::On_kInvkSubrMsg(void*) {
    mvk::logHostCall("AcRxArxApp::On_kInvkSubrMsg");
    return AcRx::kRetOK;
}
