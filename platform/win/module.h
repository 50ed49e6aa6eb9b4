// Module handles and module file names. On this platform a module handle is any address inside
// the shared library (or program) it stands for; the dynamic loader tells which file holds it.
#pragma once

#include "platform/win/types.h"

using DWORD = unsigned int;

// The handle of the module that contains `address`.
HMODULE ModuleHandleFromAddress(const void* address);

// Writes the full path of the module's file (zero-terminated, cut to size - 1 bytes) and returns
// its length, or 0 when the module is unknown. A null handle names the program itself.
DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size);
