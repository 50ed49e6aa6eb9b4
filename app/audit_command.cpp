/*
 * Checks DXF drawings without changing them: each path is read the way opening reads it, into a
 * report of findings, and every finding is printed before a one-line summary for that drawing.
 * runAuditCommand reads the command line, audits every file given, carries on past a file with
 * problems, and folds all the results into the exit status.
 */
#include "app/audit_command.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win/command_line.h"
#include "platform/db/database.h"
#include "platform/db/dxf_audit.h"
#include "platform/ed/input.h"

namespace mvk {
namespace {

const char* kAuditUsage =
    "usage: morvek audit DRAWING.dxf...\n"
    "\n"
    "  Reads each drawing as OPEN does and prints what opening it would repair (a handle used\n"
    "  twice, a table without its end, an unusable $HANDSEED), what would stop it from opening\n"
    "  (with the line of the file) and what of the file would be left out. Nothing is written.\n"
    "\n"
    "Exit status: 0 every drawing is clean; 1 a drawing has problems or cannot be read; 2 a wrong\n"
    "command line.\n";

// Pairs a count with the right noun: plural(1, "problem", "problems") gives "1 problem", plural(3,
// ...) gives "3 problems", and zero takes the plural.
std::string plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// One drawing: its findings, then a summary line. True when it is clean.
bool auditOne(const std::string& path) {
    std::string error;
    mvk::db::DxfReport report;
    std::unique_ptr<AcDbDatabase> db = AcDbDatabase::readDxf(path.c_str(), error, &report);
    // A null database that still has findings is audited, not refused: those findings say why the
    // drawing would not open, so they are printed like any other.
    if (!db && report.findings.empty()) {
        // Not read at all (missing, not a regular file, too large): there is nothing to audit.
        std::fprintf(stderr, "morvek audit: error: can't open %s: %s\n", visibleText(path).c_str(),
                     visibleText(error).c_str());
        return false;
    }
    std::size_t repaired = 0, refused = 0;
    for (const mvk::db::DxfFinding& f : report.findings) {
        std::printf("%s: %s\n", visibleText(path).c_str(), visibleText(f.text).c_str());
        // A bool adds as 0 or 1; findings of any other kind are printed but counted by neither
        // total.
        repaired += f.kind == mvk::db::DxfFinding::Kind::Repaired;
        refused += f.kind == mvk::db::DxfFinding::Kind::Refused;
    }
    const std::string name = visibleText(path);
    // Refused findings decide the summary: 2 refused and 1 repaired prints "2 problems without a
    // safe repair, 1 more that opening repairs".
    if (refused > 0)
        std::printf(
            "%s: it does not open: %s without a safe repair%s.\n", name.c_str(),
            plural(refused, "problem", "problems").c_str(),
            repaired > 0 ? (", " + std::to_string(repaired) + " more that opening repairs").c_str() : "");
    else if (repaired > 0)
        std::printf("%s: %s, repaired when it is opened (a save writes the repairs).\n", name.c_str(),
                    plural(repaired, "problem", "problems").c_str());
    else
        std::printf("%s: no problems found.\n", name.c_str());
    // Clean needs both a database and report.clean(); the summary lines above look only at the two
    // counted kinds.
    return db && report.clean();
}

}  // namespace

int runAuditCommand(int argc, char** argv) {
    std::vector<std::string> files;
    CommandLine line(kAuditUsage);
    if (const std::optional<int> rc = line.read(argc, argv, 1, files))
        return *rc;
    if (files.empty())
        return line.refuse("which drawing? give a DXF file");
    bool clean = true;
    for (const std::string& file : files)
        clean = auditOne(file) && clean;
    return clean ? 0 : 1;
}

}  // namespace mvk
