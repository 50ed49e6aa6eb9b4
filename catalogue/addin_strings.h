// The add-in's string table: every text of its own that a message box or a dialog shows is
// looked up here by its resource id, so that all of them live in one place.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

enum AddinStringId : UINT {
    IDS_APP_NAME = 100,           // "카즈커플링": the first half of every catalogue caption
    IDS_CATALOGUE_MISSING = 101,  // the catalogue file is not there
    IDS_READ_ERROR = 102,         // caption: reading failed
    IDS_WORK_ERROR = 103,         // caption: an operation failed
    IDS_NO_SUCH_SPEC = 104,       // the chosen coupling is not in the catalogue
    IDS_CATALOGUE_DAMAGED = 105,  // the catalogue file is there but cannot be used
};

// The text of the string resource, UTF-8; the empty text for an id the table does not hold.
const char* LoadAddinString(UINT id);

// The whole table, as the plug-in registers it with its module when the library is attached.
struct StringResource;
const StringResource* AddinStringTable(std::size_t& count);
