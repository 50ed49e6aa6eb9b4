// The add-in's command table: the two commands of the group "ZTZT_APP" and how they are
// registered.
#pragma once

#include "platform/rx/application.h"

constexpr const char* kZTCommandGroup = "ZTZT_APP";

// Registers one command. With stringId -1 the local name is the one given; otherwise it is
// loaded from the add-in's string table (at most 63 characters). The handler runs guarded: an
// exception that escapes it is reported on the command line ("ERROR : MORVEK failed: ...") and
// goes no further. At most eight commands are registered at a time (eInvalidInput beyond).
Acad::ErrorStatus ZTRegisterCommand(const char* group, const char* globalName, const char* localName,
                                    int flags, AcRxFunctionPtr handler, int stringId);

// Registers "MORVEK" and "KAZHELP" with the flags of this build's column.
void ZTRegisterCommands();
void ZTRemoveCommands();

// Command handlers (the MORVEK run is in morvek_command.h).
