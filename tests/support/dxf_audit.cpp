#include "tests/support/dxf_audit.h"

#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace mvk::test {

AuditResult auditDxf(const std::string& path, bool summary) {
    std::string cmd = "/usr/bin/python3 " MORVEK_SOURCE_DIR "/tests/tools/dxf_audit.py ";
    if (summary)
        cmd += "--summary ";
    cmd += "'" + path + "' 2>&1";
    AuditResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0)
        r.output.append(buf.data(), n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string makeTempDir(const std::string& stem) {
    std::string tmpl = (std::filesystem::current_path() / (stem + "-XXXXXX")).string();
    char* made = mkdtemp(tmpl.data());
    return made ? std::string(made) : std::string();
}

}  // namespace mvk::test
