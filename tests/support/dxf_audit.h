// Runs the independent DXF reader's audit (ezdxf under Debian's python3) on a file.
#pragma once

#include <string>

namespace mvk::test {

struct AuditResult {
    int exitCode = -1;   // 0 clean, 1 errors or fixes, 2 cannot load
    std::string output;  // what the audit printed (problems, and the summary when asked)
};

AuditResult auditDxf(const std::string& path, bool summary = false);

}  // namespace mvk::test
