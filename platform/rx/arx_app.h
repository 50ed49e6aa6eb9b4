// The application frame of the newer host generation: a plug-in derives its application object
// from AcRxArxApp, overrides the handlers of the messages it cares about (each override calls the
// base handler first), and lists its commands in a command map that the frame registers at
// kInitAppMsg and whose groups it removes at kUnloadAppMsg. The plug-in's entry hands every
// message to dispatch().
#pragma once

#include <vector>

#include "platform/rx/application.h"

struct AcRxCommandMapEntry {
    const char* group;
    const char* globalName;
    const char* localName;
    int flags;
    AcRxFunctionPtr function;
};

class AcRxArxApp {
public:
    AcRxArxApp() = default;
    virtual ~AcRxArxApp() = default;
    AcRxArxApp(const AcRxArxApp&) = delete;
    AcRxArxApp& operator=(const AcRxArxApp&) = delete;

    // Sends the message to its handler; other messages are answered kRetOK.
    AcRx::AppRetCode dispatch(AcRx::AppMsgCode msg, void* appId);

    // Unlocks the application, registers it as aware of many documents, and registers the
    // command map.
    virtual AcRx::AppRetCode On_kInitAppMsg(void* appId);
    // Removes the group of every command-map entry.
    virtual AcRx::AppRetCode On_kUnloadAppMsg(void* appId);
    virtual AcRx::AppRetCode On_kLoadDwgMsg(void* appId);
    virtual AcRx::AppRetCode On_kUnloadDwgMsg(void* appId);
    virtual AcRx::AppRetCode On_kInvkSubrMsg(void* appId);

protected:
    // The plug-in's commands; read at init and at unload.
    virtual std::vector<AcRxCommandMapEntry> commandMap() const { return {}; }
};
