/*
 * Names the file of a module: a null handle reads the program's path from /proc/self/exe, any
 * other asks dladdr which file holds that address and resolves it with realpath; the path is then
 * copied, cut to the buffer.
 */
#include "platform/win/module.h"

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <string>

HMODULE ModuleHandleFromAddress(const void* address) {
    return reinterpret_cast<HMODULE>(const_cast<void*>(address));
}

DWORD GetModuleFileNameA(HMODULE module, char* fileName, DWORD size) {
    if (!fileName || size == 0)
        return 0;
    std::string path;
    if (!module) {
        char buffer[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
        if (n <= 0)
            return 0;
        path.assign(buffer, static_cast<std::size_t>(n));
    } else {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(module), &info) || !info.dli_fname)
            return 0;
        char* resolved = realpath(info.dli_fname, nullptr);
        path = resolved ? resolved : info.dli_fname;
        free(resolved);
    }
    // Size 4 and path /bin/x copy /bi and a zero, returning 3.
    std::size_t n = path.size() < size - 1 ? path.size() : size - 1;
    std::memcpy(fileName, path.data(), n);
    fileName[n] = '\0';
    return static_cast<DWORD>(n);
}
