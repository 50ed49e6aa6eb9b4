/*
 * Builds the message for an exception that escaped an export, and writes it to the command line
 * or, failing that, to standard error.
 */
#include "host/c_boundary.h"

#include <cstdio>
#include <new>

#include "catalogue/release.h"
#include "platform/ed/editor.h"

void ZTReportOnCommandLine(const std::string& message) {
    try {
        ZTPrintf("\nERROR : %s", message.c_str());
    } catch (...) {
        ZTReportOnStandardError(message);
    }
}

void ZTReportOnStandardError(const std::string& message) {
    std::fprintf(stderr, "ZTMorvek: error: %s\n", message.c_str());
}

std::string ZTEscapedExceptionMessage(const char* function, std::exception_ptr error) {
    std::string what = "an unknown exception";
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        what = "out of memory";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    return std::string(function) + " failed: " + what;
}
