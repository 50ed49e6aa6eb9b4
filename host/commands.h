// The add-in's command table: the two commands of the group "ZTZT_APP" and how they are
// registered.
#pragma once

#include "platform/rx/application.h"

constexpr const char* kZTCommandGroup = "ZTZT_APP";

// The command flags of this build (transparent, using the pick set).
constexpr int kZTCommandFlags = ACRX_CMD_TRANSPARENT | ACRX_CMD_USEPICKSET;

// Registers one command. With stringId -1 the local name is the one given; otherwise it is
// loaded from the add-in's string table (at most 63 characters).
Acad::ErrorStatus ZTRegisterCommand(const char* group, const char* globalName, const char* localName,
                                    int flags, AcRxFunctionPtr handler, int stringId);

// Registers "MORVEK" and "KAZHELP".
void ZTRegisterCommands();
void ZTRemoveCommands();

// Command handlers (the MORVEK run is in morvek_command.h).
