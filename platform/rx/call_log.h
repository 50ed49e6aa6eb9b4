// A record of the host calls a plug-in makes, in order, for whoever needs to see how a plug-in
// talks to the host (which generation of names it calls, in which order its handlers run). Off
// unless switched on; switching it on starts an empty record.
#pragma once

#include <string>
#include <vector>

namespace mvk {

void setHostCallLogging(bool on);
bool hostCallLogging();
// Appends one entry while logging is on and no HostCallQuiet is in scope.
void logHostCall(std::string entry);
std::vector<std::string> hostCallLog();

// While one lives, logHostCall records nothing: a host call that is carried out through another
// one is recorded once, under the name the plug-in called.
class HostCallQuiet {
public:
    HostCallQuiet();
    ~HostCallQuiet();
    HostCallQuiet(const HostCallQuiet&) = delete;
    HostCallQuiet& operator=(const HostCallQuiet&) = delete;
};

}  // namespace mvk
