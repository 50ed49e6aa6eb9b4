// Runs the independent DXF reader and renderer (ezdxf under Debian's python3, see
// tests/tools/dxf_audit.py) on files the tests wrote: load, audit, read-back, rendering.
#pragma once

#include <string>

class AcDbDatabase;

namespace mvk::test {

struct AuditResult {
    int exitCode = -1;   // 0 clean, 1 problems found, 2 cannot load
    std::string output;  // what the audit printed (problems, and the summary when asked)
};

struct AuditOptions {
    bool summary = false;     // entity counts per type and layer, groups, layers as JSON
    bool quickRender = true;  // the renderer's full work without drawing a picture (bulk runs)
};

// One or more files: several paths are passed as "a.dxf' 'b.dxf" (the call quotes the ends).
AuditResult auditDxf(const std::string& paths, bool summary = false);
AuditResult auditDxf(const std::string& paths, const AuditOptions& options);

// Writes what the drawing holds, entity by entity (FILE.expect.json beside FILE.dxf), for the
// audit to compare with what it reads back from the file.
void writeExpectation(AcDbDatabase& db, const std::string& dxfPath);

// Saves the drawing as DXF and writes its expectation beside it.
bool saveWithExpectation(AcDbDatabase& db, const std::string& dxfPath);

}  // namespace mvk::test
