/*
 * Loads the library on the first symbol() call through std::call_once, so racing first callers
 * load it once and a failed load is never retried; failure reasons go into error_ under the mutex
 * error() takes.
 */
#include "platform/win/late_library.h"

#include <dlfcn.h>

namespace mvk {

void* LateLibrary::symbol(const char* name) {
    std::call_once(once_, [this] {
        handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!handle_) {
            const char* why = ::dlerror();
            std::lock_guard<std::mutex> lock(mutex_);
            error_ = why ? why : std::string(soname_) + ": cannot be loaded";
        }
    });
    if (!handle_)
        return nullptr;
    void* address = ::dlsym(handle_, name);
    if (!address) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only the first missing function is reported.
        if (error_.empty())
            error_ = std::string(soname_) + " has no function " + name;
    }
    return address;
}

std::string LateLibrary::error() {
    std::lock_guard<std::mutex> lock(mutex_);
    return error_;
}

}  // namespace mvk
