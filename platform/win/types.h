// Windows handle and value types that the plug-in's code passes around. On this platform they
// are opaque tokens: nothing dereferences them.
#pragma once

#include <cstdint>

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using UINT = unsigned int;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using BOOL = int;
