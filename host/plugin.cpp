// The plug-in library is built from the add-in's parts; its exported entry is in entry.cpp.
#include "host/entry.h"
