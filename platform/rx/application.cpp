/*
 * Keeps the host's command registry and loads and unloads plug-in libraries. The command stack
 * holds each command in one vector, newest first, and every look-up scans from the front, so a
 * later registration of a name shadows an earlier one; names match without regard to letter case.
 * The dynamic linker opens a library with dlopen, calls its acrxEntryPoint with kInitAppMsg and
 * then kLoadDwgMsg for the current document; unloading sends kUnloadDwgMsg for each document and
 * kUnloadAppMsg, then uses the command stack to drop any command whose function still lies in the
 * library before dlclose. Both objects are function-local statics reached through acedRegCmds and
 * acrxDynamicLinker.
 */
#include "platform/rx/application.h"

#include <dlfcn.h>
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/ap/documents.h"
#include "platform/ed/editor.h"
#include "platform/rx/call_log.h"
#include "platform/win/whole_file.h"

// ----- command stack ----------------------------------------------------------------------

namespace {
// True only when b is not null and equals a ignoring ASCII letter case (strcasecmp); a null name
// matches nothing, so removeCmd or removeGroup with a null group finds nothing.
bool sameName(const std::string& a, const char* b) {
    return b && strcasecmp(a.c_str(), b) == 0;
}
}  // namespace

Acad::ErrorStatus AcEdCommandStack::addCommand(const char* group, const char* globalName,
                                               const char* localName, int flags, AcRxFunctionPtr function,
                                               AcEdUIContext*, int functionCode, void*,
                                               AcEdCommand** commandOut) {
    // Group, global name and function are required; a missing local name falls back to the global
    // name, so lookupLocalCmd finds the command by either name.
    if (!group || !*group || !globalName || !*globalName || !function)
        return Acad::eInvalidInput;
    if (!localName || !*localName)
        localName = globalName;
    mvk::logHostCall("addCommand " + std::string(group) + " " + globalName + " " + std::to_string(flags));
    // Duplicates are checked within one group only: "TOOLS/LINEX" twice gives eDuplicateKey, but
    // "A/LINEX" and "B/LINEX" both register, and the one added later is found first.
    for (const auto& c : commands_) {
        if (sameName(c->group, group) &&
            (sameName(c->globalName, globalName) || sameName(c->localName, localName)))
            return Acad::eDuplicateKey;
    }
    auto cmd = std::make_unique<AcEdCommand>();
    cmd->group = group;
    cmd->globalName = globalName;
    cmd->localName = localName;
    cmd->flags = flags;
    cmd->function = function;
    cmd->functionCode = functionCode;
    // The pointer handed out stays valid while the vector grows, since only the unique_ptrs move,
    // and dangles once the command is removed.
    if (commandOut)
        *commandOut = cmd.get();
    // The newest registration of a name wins the look-up, as on a stack.
    commands_.insert(commands_.begin(), std::move(cmd));
    return Acad::eOk;
}

// Only the first match from the front goes, i.e. the newest registration; the local name is not
// consulted.
Acad::ErrorStatus AcEdCommandStack::removeCmd(const char* group, const char* globalName) {
    auto it = std::find_if(commands_.begin(), commands_.end(), [&](const auto& c) {
        return sameName(c->group, group) && sameName(c->globalName, globalName);
    });
    if (it == commands_.end())
        return Acad::eKeyNotFound;
    commands_.erase(it);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const char* group) {
    mvk::logHostCall("removeGroup " + std::string(group ? group : ""));
    // remove_if reports no count, so the sizes before and after tell whether the group had any
    // command.
    auto before = commands_.size();
    commands_.erase(std::remove_if(commands_.begin(), commands_.end(),
                                   [&](const auto& c) { return sameName(c->group, group); }),
                    commands_.end());
    return commands_.size() == before ? Acad::eKeyNotFound : Acad::eOk;
}

const AcEdCommand* AcEdCommandStack::lookupGlobalCmd(const char* name) const {
    if (!name)
        return nullptr;
    // One leading underscore is skipped, so "_LINE" and "LINE" find the same global name.
    if (name[0] == '_')
        ++name;
    for (const auto& c : commands_)
        if (sameName(c->globalName, name))
            return c.get();
    return nullptr;
}

// A null name gives nullptr here because sameName rejects null.
const AcEdCommand* AcEdCommandStack::lookupLocalCmd(const char* name) const {
    for (const auto& c : commands_)
        if (sameName(c->localName, name))
            return c.get();
    return nullptr;
}

const AcEdCommand* AcEdCommandStack::lookupCmd(const char* name) const {
    if (!name || !*name)
        return nullptr;
    // An underscore forces a global look-up; otherwise local names win, so a local name "COPY" in
    // one group shadows another group's global "COPY".
    if (name[0] == '_')
        return lookupGlobalCmd(name);
    if (const AcEdCommand* c = lookupLocalCmd(name))
        return c;
    return lookupGlobalCmd(name);
}

std::vector<const AcEdCommand*> AcEdCommandStack::commands() const {
    std::vector<const AcEdCommand*> out;
    for (const auto& c : commands_)
        out.push_back(c.get());
    // Sorted by group, then global name, both case-insensitive; being stable, equal keys keep
    // their stack order, newest first.
    std::stable_sort(out.begin(), out.end(), [](const AcEdCommand* a, const AcEdCommand* b) {
        int g = strcasecmp(a->group.c_str(), b->group.c_str());
        return g != 0 ? g < 0 : strcasecmp(a->globalName.c_str(), b->globalName.c_str()) < 0;
    });
    return out;
}

// moduleBase is not used; the predicate alone decides for each function address. Returns the
// number removed.
int AcEdCommandStack::removeCommandsOfModule(const void*, const std::function<bool(const void*)>& inModule) {
    auto before = commands_.size();
    commands_.erase(
        std::remove_if(commands_.begin(), commands_.end(),
                       [&](const auto& c) { return inModule(reinterpret_cast<const void*>(c->function)); }),
        commands_.end());
    return static_cast<int>(before - commands_.size());
}

// Created on first use; one stack for the process.
AcEdCommandStack* acedRegCmdsPtr() {
    static AcEdCommandStack stack;
    return &stack;
}

// ----- dynamic linker ---------------------------------------------------------------------

namespace {
// Strips the folder and the last extension: "/opt/x/tools.so" gives "tools", "a.b.so" gives "a.b",
// and a name without a dot stays whole.
std::string baseName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}
}  // namespace

// Matches by exact path or by base name ignoring case, so "TOOLS", "tools.so" and
// "/other/tools.so" all find an app loaded from "/opt/x/tools.so".
AcRxDynamicLinker::App* AcRxDynamicLinker::find(const std::string& nameOrPath) {
    for (auto& a : apps_)
        if (a->path == nameOrPath || strcasecmp(a->name.c_str(), baseName(nameOrPath).c_str()) == 0)
            return a.get();
    return nullptr;
}

AcRxDynamicLinker::App* AcRxDynamicLinker::findById(void* appId) {
    for (auto& a : apps_)
        if (a.get() == appId)
            return a.get();
    return nullptr;
}

void AcRxDynamicLinker::dropCommandsOf(const App& app) {
    // dladdr names the file holding the function; dlopen with RTLD_NOLOAD returns a handle only if
    // that file is already loaded, without loading it, and equality with app.handle places the
    // function in this app. The extra reference is released at once; a function dladdr cannot
    // place is kept.
    int dropped = acedRegCmds->removeCommandsOfModule(app.handle, [&](const void* fn) {
        Dl_info info{};
        if (!::dladdr(fn, &info))
            return false;
        void* h = ::dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD);
        bool same = h == app.handle;
        if (h)
            ::dlclose(h);
        return same;
    });
    if (dropped > 0)
        acutPrintf("\n%s left %d command(s) registered; they were removed.", app.name.c_str(), dropped);
}

// find matches base names too, so another path with the same file name is refused as already
// loaded.
bool AcRxDynamicLinker::loadApp(const std::string& path, bool printErrors) {
    if (App* existing = find(path)) {
        if (printErrors)
            acutPrintf("\n%s is already loaded.", existing->name.c_str());
        return false;
    }
    // The system's loader opens the file as it is: a named pipe in its place would block it.
    if (const std::string problem = mvk::nonRegularFileProblem(path); !problem.empty()) {
        if (printErrors)
            acutPrintf("\nCan't load the application %s: %s.", path.c_str(), problem.c_str());
        return false;
    }
    // RTLD_NOW resolves every symbol now, so a missing one fails here rather than on a later call;
    // RTLD_LOCAL keeps the library's symbols out of other libraries' look-ups.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        if (printErrors)
            acutPrintf("\nCan't load the application %s: %s", path.c_str(), why ? why : "unknown error");
        return false;
    }
    void* symbol = ::dlsym(handle, "acrxEntryPoint");
    if (!symbol) {
        if (printErrors)
            acutPrintf("\nCan't load the application %s: it has no entry point acrxEntryPoint.",
                       path.c_str());
        ::dlclose(handle);
        return false;
    }
    // The app joins apps_ before kInitAppMsg because its address is the appId the entry gets, and
    // calls such as unlockApplication find it through findById.
    auto app = std::make_unique<App>();
    app->path = path;
    app->name = baseName(path);
    app->handle = handle;
    app->entry = reinterpret_cast<AcRxEntryPointFunction>(symbol);
    App* raw = app.get();
    apps_.push_back(std::move(app));
    // Only kRetError counts as failure; any other answer is accepted.
    if (raw->entry(AcRx::kInitAppMsg, raw) == AcRx::kRetError) {
        // The application said it could not start: it gets no more messages and goes again,
        // with any command it left behind.
        if (printErrors)
            acutPrintf("\nCan't load the application %s: it failed to start.", path.c_str());
        // Commands go before dlclose so no registered function points into unmapped code.
        dropCommandsOf(*raw);
        apps_.erase(std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.get() == raw; }));
        ::dlclose(handle);
        return false;
    }
    // Only the current document gets kLoadDwgMsg, and only when there is one.
    if (AcApDocument* doc = acDocManager->curDocument())
        raw->entry(AcRx::kLoadDwgMsg, doc);
    return true;
}

bool AcRxDynamicLinker::unloadApp(const std::string& nameOrPath, bool printErrors) {
    App* app = find(nameOrPath);
    if (!app) {
        if (printErrors)
            acutPrintf("\n%s is not loaded.", nameOrPath.c_str());
        return false;
    }
    // App::locked starts true, so an app stays locked until it calls unlockApplication.
    if (app->locked) {
        if (printErrors)
            acutPrintf("\n%s is locked and can't be unloaded.", app->name.c_str());
        return false;
    }
    // Each open document gets kUnloadDwgMsg before the single kUnloadAppMsg; the answers are
    // ignored.
    for (AcApDocument* doc : acDocManager->documents())
        app->entry(AcRx::kUnloadDwgMsg, doc);
    app->entry(AcRx::kUnloadAppMsg, app);
    // A plug-in that left commands behind would leave the command line pointing into freed
    // code: drop them with a warning before the library goes.
    dropCommandsOf(*app);
    // The handle is read first because erasing destroys the App that app points to.
    void* handle = app->handle;
    apps_.erase(std::find_if(apps_.begin(), apps_.end(), [&](const auto& a) { return a.get() == app; }));
    ::dlclose(handle);
    return true;
}

// findById compares App addresses: the appId given to the entry point is the App itself.
bool AcRxDynamicLinker::unlockApplication(void* appId) {
    mvk::logHostCall("unlockApplication");
    App* app = findById(appId);
    if (!app)
        return false;
    app->locked = false;
    return true;
}

// An unknown appId changes nothing and returns false.
bool AcRxDynamicLinker::lockApplication(void* appId) {
    App* app = findById(appId);
    if (!app)
        return false;
    app->locked = true;
    return true;
}

// Sets the flag that isAppMDIAware reports.
bool AcRxDynamicLinker::registerAppMDIAware(void* appId) {
    mvk::logHostCall("registerAppMDIAware");
    App* app = findById(appId);
    if (!app)
        return false;
    app->mdiAware = true;
    return true;
}

// Same matching as find; an unknown name reports unlocked.
bool AcRxDynamicLinker::isApplicationLocked(const std::string& nameOrPath) const {
    for (const auto& a : apps_)
        if (a->path == nameOrPath || strcasecmp(a->name.c_str(), baseName(nameOrPath).c_str()) == 0)
            return a->locked;
    return false;
}

bool AcRxDynamicLinker::isAppMDIAware(void* appId) const {
    for (const auto& a : apps_)
        if (a.get() == appId)
            return a->mdiAware;
    return false;
}

// findById before each call skips apps unloaded by an earlier handler in the same round; apps
// loaded during the round are not in the copy and miss the message.
void AcRxDynamicLinker::sendToAll(AcRx::AppMsgCode msg, void* data) {
    // A copy: a handler may load or unload applications.
    std::vector<App*> apps;
    for (auto& a : apps_)
        apps.push_back(a.get());
    for (App* a : apps)
        if (findById(a))
            a->entry(msg, data);
}

// Null for an unknown app or a null symbol name.
void* AcRxDynamicLinker::getSymbolAddress(const std::string& appName, const char* symbolName) {
    App* app = find(appName);
    return app && symbolName ? ::dlsym(app->handle, symbolName) : nullptr;
}

std::vector<std::string> AcRxDynamicLinker::loadedApps() const {
    std::vector<std::string> out;
    for (const auto& a : apps_)
        out.push_back(a->path);
    return out;
}

// Unloads from the back, in reverse load order; clearing locked lets unloadApp pass its lock
// check, so each pass removes the last app.
void AcRxDynamicLinker::unloadAll() {
    while (!apps_.empty()) {
        App* last = apps_.back().get();
        // At the end of a session even a locked application is told to shut down.
        last->locked = false;
        unloadApp(last->path, false);
    }
}

// Created on first use; one linker for the process.
AcRxDynamicLinker* acrxDynamicLinkerPtr() {
    static AcRxDynamicLinker linker;
    return &linker;
}
