// String resources of a module. A module registers its string table when it is attached (the
// table is part of the library, as compiled resources are on Windows) and withdraws it when it
// is detached; LoadStringA finds a string by module and id.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

struct StringResource {
    UINT id;
    const char* text;  // UTF-8
};

namespace mvk {
void registerStringResources(HINSTANCE module, const StringResource* table, std::size_t count);
void unregisterStringResources(HINSTANCE module);
}  // namespace mvk

// Copies the string (cut to size - 1 bytes, always terminated) and returns its length; 0 when
// the module has no string of that id.
int LoadStringA(HINSTANCE module, UINT id, char* buffer, int size);

// The class library's dialog extension for the host, made ready when a plug-in attaches.
void InitAcUiDLL();
