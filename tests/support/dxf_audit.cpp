#include "tests/support/dxf_audit.h"

#include "tests/support/run_command.h"

namespace mvk::test {

AuditResult auditDxf(const std::string& path, bool summary) {
    std::string cmd = "/usr/bin/python3 " MORVEK_SOURCE_DIR "/tests/tools/dxf_audit.py ";
    if (summary)
        cmd += "--summary ";
    CommandResult r = runCommand(cmd + "'" + path + "'");
    return {r.exitCode, r.output};
}

}  // namespace mvk::test
