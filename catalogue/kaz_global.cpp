#include "catalogue/kaz_global.h"

#include <string>

#include "platform/win/module.h"

ZTKazGlobal* g_pKazGlobal = nullptr;

namespace {
HMODULE g_module = nullptr;
}

HMODULE ZTModuleHandle() {
    return g_module ? g_module : ModuleHandleFromAddress(reinterpret_cast<const void*>(&ZTModuleHandle));
}
void ZTSetModuleHandle(HMODULE module) {
    g_module = module;
}

ZTKazGlobal::ZTKazGlobal() = default;
ZTKazGlobal::~ZTKazGlobal() = default;

int ZTKazGlobal::Startup() {
    char path[4096];
    DWORD n = GetModuleFileNameA(ZTModuleHandle(), path, sizeof path);
    std::string file(path, n);
    moduleFolder = file.substr(0, file.find_last_of('/') + 1);
    return -1;
}

void ZTKazGlobal::Shutdown() {}
