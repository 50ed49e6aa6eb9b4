// A shared library loaded when one of its functions is first needed, not with the program:
// libraries that only a few commands use (the catalogue database) would otherwise cost every start
// of `morvek` their loading time.
#pragma once

#include <mutex>
#include <string>

namespace mvk {

class LateLibrary {
public:
    // `soname` as the dynamic loader finds it ("libodbc.so.2").
    explicit LateLibrary(const char* soname) : soname_(soname) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // The address of a function of the library, loading the library on the first call; null,
    // with the reason kept for error(), when the library or the function is not there. The
    // library is loaded in its own scope (its names never stand in for the program's) and stays
    // for the process, like a library linked at start.
    void* symbol(const char* name);
    // Why the library or a function of it could not be had; empty while everything asked for was
    // found, and before the first call.
    std::string error();

    // The function as a typed pointer: `library.function<decltype(&::chm_open)>("chm_open")`.
    template <class Function>
    Function function(const char* name) {
        return reinterpret_cast<Function>(symbol(name));
    }

private:
    const char* soname_;
    std::once_flag once_;
    std::mutex mutex_;
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace mvk
