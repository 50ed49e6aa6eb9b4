// What the plug-in library shows to the outside: everything else stays hidden.
#pragma once

#define ZT_EXPORT __attribute__((visibility("default")))
#define ZT_EXPORT_C extern "C" ZT_EXPORT
