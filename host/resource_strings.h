// The add-in's string table and icons, registered with its module when the library is attached.
#pragma once

#include "platform/win/types.h"

void ZTRegisterStringResources(HINSTANCE module);
