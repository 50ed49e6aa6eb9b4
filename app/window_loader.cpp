/*
 * Loads the window library at most once per process: the interface or the first failure message is
 * kept in function-local statics, so every later call returns the same result without trying
 * again. It also tells whether any display environment variable is set.
 */
#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/ed/frontend.h"

namespace mvk {

// Takes the folder from dladdr on editorFrontEnd, so "/opt/lib/libplat.so" gives "/opt/lib/";
// empty when dladdr fails or the path has no slash.
std::string platformLibraryFolder() {
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&editorFrontEnd), &info) == 0 || !info.dli_fname)
        return {};
    std::string file = info.dli_fname;
    std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

const WindowApi* loadWindowLibrary(std::string& error) {
    static const WindowApi* api = nullptr;
    static std::string failure;
    if (api)
        return api;
    // A remembered failure is reported again instead of retrying dlopen.
    if (!failure.empty()) {
        error = failure;
        return nullptr;
    }
    const std::string path = platformLibraryFolder() + "libmorvek_window.so";
    // Kept loaded for the rest of the process: Qt does not unload cleanly.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        const char* why = ::dlerror();
        failure = "can't load the window library " + path + ": " + (why ? why : "unknown error");
    } else if (auto entry = reinterpret_cast<const WindowApi* (*)()>(::dlsym(handle, "morvekWindowApi"));
               !entry) {
        failure = "the window library " + path + " has no morvekWindowApi";
    } else if (const WindowApi* found = entry(); !found || found->version != kWindowApiVersion) {
        failure = "the window library " + path + " belongs to another build of morvek";
    } else {
        api = found;
        return api;
    }
    error = failure;
    return nullptr;
}

bool displayAvailable() {
    // A variable set to the empty string counts as unset.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return true;
    }
    return false;
}

}  // namespace mvk
