// The functions the plug-in exports are called from C and from the host, which know nothing of
// C++ exceptions: an exception that reached them would end the host process. Each export runs
// its body through ZTGuardedCall, which turns whatever escapes into a message and a failure
// value the caller already knows how to read.
#pragma once

#include <exception>
#include <string>

// Where the message about an escaped exception goes.
using ZTExceptionReport = void (*)(const std::string& message);

// The command line (through the host's acutPrintf); standard error when even that throws.
void ZTReportOnCommandLine(const std::string& message);
// Standard error, for the command-line tools.
void ZTReportOnStandardError(const std::string& message);

// "<function> failed: <what the exception says>".
std::string ZTEscapedExceptionMessage(const char* function, std::exception_ptr error);

// body() as it returns; `failure` after a report when it throws.
template <class Result, class Body>
Result ZTGuardedCall(const char* function, Result failure, ZTExceptionReport report, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        try {
            report(ZTEscapedExceptionMessage(function, std::current_exception()));
        } catch (...) {
            // Nothing is left to tell it with; the failure value still says it failed.
        }
        return failure;
    }
}
