// What a library shows to the outside (the part of the interface that Windows marks with
// __declspec(dllexport)): the plug-in is built with everything hidden, and marks its entry, its
// public functions and its exported class with these.
#pragma once

#define MVK_EXPORT __attribute__((visibility("default")))
#define MVK_EXPORT_C extern "C" MVK_EXPORT
