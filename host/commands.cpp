#include "host/commands.h"

#include <array>
#include <string>
#include <utility>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "host/c_boundary.h"
#include "host/menu_group.h"
#include "host/morvek_command.h"
#include "platform/win/resources.h"

namespace {

// The host calls a command through a plain function pointer and knows nothing of C++ exceptions:
// one that escaped a command would end the host, and the drawing with it. Each command is
// registered as a trampoline of its own, which runs the handler through ZTGuardedCall.
constexpr std::size_t kMaxGuardedCommands = 8;
struct GuardedSlot {
    std::string name;
    AcRxFunctionPtr handler = nullptr;
};
GuardedSlot g_guarded[kMaxGuardedCommands];

template <std::size_t N>
void GuardedCommand() {
    ZTGuardedCall(g_guarded[N].name.c_str(), 0, ZTReportOnCommandLine, [] {
        g_guarded[N].handler();
        return 0;
    });
}

template <std::size_t... N>
constexpr std::array<AcRxFunctionPtr, sizeof...(N)> Trampolines(std::index_sequence<N...>) {
    return {&GuardedCommand<N>...};
}
constexpr auto kTrampolines = Trampolines(std::make_index_sequence<kMaxGuardedCommands>());

}  // namespace

Acad::ErrorStatus ZTRegisterCommand(const char* group, const char* globalName, const char* localName,
                                    int flags, AcRxFunctionPtr handler, int stringId) {
    char localBuffer[64];
    const char* local = localName;
    if (stringId != -1) {
        LoadStringA(ZTModuleHandle(), static_cast<UINT>(stringId), localBuffer, sizeof localBuffer);
        local = localBuffer;
    }
    std::size_t slot = 0;
    while (slot < kMaxGuardedCommands && g_guarded[slot].handler)
        ++slot;
    if (slot == kMaxGuardedCommands || !handler)
        return Acad::eInvalidInput;
    const Acad::ErrorStatus es = acedRegCmds->addCommand(group, globalName, local, flags, kTrampolines[slot],
                                                         nullptr, -1, nullptr, nullptr);
    if (es == Acad::eOk)
        g_guarded[slot] = {globalName, handler};
    return es;
}

void ZTRegisterCommands() {
    ZTRegisterCommand(kZTCommandGroup, "MORVEK", "MORVEK", ZTCurrentRelease().commandFlags, ZTMorvekCommand,
                      -1);
    ZTRegisterCommand(kZTCommandGroup, "KAZHELP", "KAZHELP", ZTCurrentRelease().commandFlags,
                      ZTKazHelpCommand, -1);
}

void ZTRemoveCommands() {
    acedRegCmds->removeGroup(kZTCommandGroup);
    for (GuardedSlot& slot : g_guarded)
        slot = {};
}
