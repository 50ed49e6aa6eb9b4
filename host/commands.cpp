#include "host/commands.h"

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "host/menu_group.h"
#include "host/morvek_command.h"
#include "platform/win/resources.h"

Acad::ErrorStatus ZTRegisterCommand(const char* group, const char* globalName, const char* localName,
                                    int flags, AcRxFunctionPtr handler, int stringId) {
    char localBuffer[64];
    const char* local = localName;
    if (stringId != -1) {
        LoadStringA(ZTModuleHandle(), static_cast<UINT>(stringId), localBuffer, sizeof localBuffer);
        local = localBuffer;
    }
    return acedRegCmds->addCommand(group, globalName, local, flags, handler, nullptr, -1, nullptr, nullptr);
}

void ZTRegisterCommands() {
    ZTRegisterCommand(kZTCommandGroup, "MORVEK", "MORVEK", ZTCurrentRelease().commandFlags, ZTMorvekCommand,
                      -1);
    ZTRegisterCommand(kZTCommandGroup, "KAZHELP", "KAZHELP", ZTCurrentRelease().commandFlags,
                      ZTKazHelpCommand, -1);
}

void ZTRemoveCommands() {
    acedRegCmds->removeGroup(kZTCommandGroup);
}
