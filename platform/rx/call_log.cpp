/*
 * One process-wide log holds the switch, a count of live HostCallQuiet scopes and the entries;
 * logHostCall appends only while the switch is on and the count is zero.
 */
#include "platform/rx/call_log.h"

#include <utility>

namespace mvk {
namespace {
struct CallLog {
    bool on = false;
    int quiet = 0;
    std::vector<std::string> entries;
};
CallLog& callLog() {
    static CallLog log;
    return log;
}
}  // namespace

void setHostCallLogging(bool on) {
    callLog().on = on;
    callLog().entries.clear();
}

bool hostCallLogging() {
    return callLog().on;
}

void logHostCall(std::string entry) {
    CallLog& log = callLog();
    if (log.on && log.quiet == 0)
        log.entries.push_back(std::move(entry));
}

// Returns a copy, so later logging leaves it unchanged.
std::vector<std::string> hostCallLog() {
    return callLog().entries;
}

HostCallQuiet::HostCallQuiet() {
    ++callLog().quiet;
}
HostCallQuiet::~HostCallQuiet() {
    --callLog().quiet;
}

}  // namespace mvk
