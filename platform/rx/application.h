// Application messages, the dynamic linker that loads plug-ins, and the command stack.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/status.h"

namespace AcRx {
enum AppMsgCode {
    kNullMsg = 0,
    kInitAppMsg = 1,
    kUnloadAppMsg = 2,
    kLoadDwgMsg = 3,
    kUnloadDwgMsg = 4,
    kInvkSubrMsg = 5,
    kCfgMsg = 6,
    kEndMsg = 7,
    kQuitMsg = 8,
    kSaveMsg = 9,
};
enum AppRetCode { kRetOK = 0, kRetError = 3 };
}  // namespace AcRx

// The entry every plug-in exports (extern "C", named "acrxEntryPoint").
using AcRxEntryPointFunction = AcRx::AppRetCode (*)(AcRx::AppMsgCode msg, void* appId);

// Flags of addCommand.
constexpr int ACRX_CMD_MODAL = 0;
constexpr int ACRX_CMD_TRANSPARENT = 1;
constexpr int ACRX_CMD_USEPICKSET = 2;

using AcRxFunctionPtr = void (*)();

struct AcEdUIContext;
struct AcEdCommand {
    std::string group, globalName, localName;
    int flags = 0;
    AcRxFunctionPtr function = nullptr;
    int functionCode = -1;
};

// The commands of all loaded applications, in groups.
class AcEdCommandStack {
public:
    // eDuplicateKey when the group already has a command of that global or local name.
    Acad::ErrorStatus addCommand(const char* group, const char* globalName, const char* localName, int flags,
                                 AcRxFunctionPtr function, AcEdUIContext* context = nullptr,
                                 int functionCode = -1, void* resourceHandle = nullptr,
                                 AcEdCommand** commandOut = nullptr);
    Acad::ErrorStatus removeCmd(const char* group, const char* globalName);
    Acad::ErrorStatus removeGroup(const char* group);
    // Finds a command by name, without regard to letter case; global names are found with a
    // leading underscore too.
    const AcEdCommand* lookupCmd(const char* name) const;
    const AcEdCommand* lookupGlobalCmd(const char* name) const;
    const AcEdCommand* lookupLocalCmd(const char* name) const;
    // All commands, group by group.
    std::vector<const AcEdCommand*> commands() const;
    // Drops every command whose handler lies in [begin, end) of a module being unloaded.
    int removeCommandsOfModule(const void* moduleBase, const std::function<bool(const void*)>& inModule);

private:
    std::vector<std::unique_ptr<AcEdCommand>> commands_;
};

AcEdCommandStack* acedRegCmdsPtr();
#define acedRegCmds acedRegCmdsPtr()

// Loads and unloads plug-ins and holds their registrations.
class AcRxDynamicLinker {
public:
    // Loads the shared library, finds its entry and sends kInitAppMsg, then kLoadDwgMsg for
    // each open drawing. On failure (an entry that answers kInitAppMsg with kRetError among
    // them: the library is unloaded again) it says why on the command line and returns false.
    bool loadApp(const std::string& path, bool printErrors = true);
    // Sends kUnloadAppMsg (and kUnloadDwgMsg first for each open drawing) and unloads the
    // library. A locked application (one that never unlocked itself) stays loaded.
    bool unloadApp(const std::string& nameOrPath, bool printErrors = true);
    bool unlockApplication(void* appId);
    bool lockApplication(void* appId);
    bool registerAppMDIAware(void* appId);
    bool isApplicationLocked(const std::string& nameOrPath) const;
    bool isAppMDIAware(void* appId) const;
    // Sends a message to every loaded application (document events).
    void sendToAll(AcRx::AppMsgCode msg, void* data = nullptr);
    // An exported symbol of a loaded application (null when there is none).
    void* getSymbolAddress(const std::string& appName, const char* symbolName);
    // File names of the loaded applications, in load order.
    std::vector<std::string> loadedApps() const;
    // Unloads everything that will go (at the end of the host's session).
    void unloadAll();

private:
    struct App {
        std::string path;
        std::string name;  // file name without folder and extension
        void* handle = nullptr;
        AcRxEntryPointFunction entry = nullptr;
        bool locked = true;
        bool mdiAware = false;
    };
    App* find(const std::string& nameOrPath);
    App* findById(void* appId);
    // Removes the commands whose functions lie in the application's library, with a warning.
    void dropCommandsOf(const App& app);
    std::vector<std::unique_ptr<App>> apps_;
};

AcRxDynamicLinker* acrxDynamicLinkerPtr();
#define acrxDynamicLinker acrxDynamicLinkerPtr()

// The version of the host's programming interface; plug-ins answer it from acrxGetApiVersion.
constexpr int kMorvekHostApiVersion = 1;

namespace mvk {
void setCurrentFunCode(int code);
}
