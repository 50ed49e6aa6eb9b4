/*
 * Runs the repository's Python DXF audit script over the given paths and captures its exit code
 * and output, and writes, next to a saved DXF, a JSON expectation of each model-space entity's
 * geometry. saveWithExpectation calls dxfOut first and then writeExpectation, which walks the
 * database's model space, not the written file. The JSON keys mirror DXF names, angles are in
 * degrees, and numbers use full double precision.
 */
#include "tests/support/dxf_audit.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/db/database.h"
#include "tests/support/run_command.h"

namespace mvk::test {

// This overload always turns quick rendering off, so only the summary flag is chosen by the
// caller.
AuditResult auditDxf(const std::string& paths, bool summary) {
    AuditOptions options;
    options.summary = summary;
    options.quickRender = false;
    return auditDxf(paths, options);
}

AuditResult auditDxf(const std::string& paths, const AuditOptions& options) {
    std::string cmd = MORVEK_SOURCE_DIR "/tests/tools/dxf_audit.py --jobs 2 ";
    if (options.summary)
        cmd += "--summary ";
    if (options.quickRender)
        cmd += "--quick-render ";
    // The paths string is wrapped in single quotes, so it reaches the script as one argument even
    // when it holds spaces.
    CommandResult r = runCommand(cmd + "'" + paths + "'");
    return {r.exitCode, r.output};
}

namespace {

std::string num(double v) {
    char buf[40];
    // %.17g gives enough digits for the value to read back exactly; for example, 0.1 prints as
    // 0.10000000000000001.
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
}
std::string point(const AcGePoint3d& p) {
    return "[" + num(p.x) + "," + num(p.y) + "," + num(p.z) + "]";
}
std::string vec(const AcGeVector3d& v) {
    return "[" + num(v.x) + "," + num(v.y) + "," + num(v.z) + "]";
}
std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}
double degrees(double radians) {
    return radians * 180.0 / M_PI;
}

}  // namespace

void writeExpectation(AcDbDatabase& db, const std::string& dxfPath) {
    std::ostringstream json;
    json << "{\"entities\": {";
    bool first = true;
    auto* ms = static_cast<const AcDbBlockTableRecord*>(db.modelSpaceId().slot()->object);
    for (const AcDbObjectId& id : ms->entityIds()) {
        // Erased ids and slots with no object are skipped, as are objects that are not entities.
        if (id.isErased() || !id.slot()->object)
            continue;
        const auto* e = AcDbEntity::cast(id.slot()->object);
        if (!e)
            continue;
        char handle[24];
        // The handle is written in uppercase hex without leading zeros, so 255 becomes "FF".
        std::snprintf(handle, sizeof handle, "%llX", static_cast<unsigned long long>(id.handle()));
        // A comma goes before every entry but the first, which keeps the object valid JSON.
        json << (first ? "" : ",") << "\n\"" << handle << "\": {\"type\": \"" << e->dxfName()
             << "\", \"layer\": " << quoted(e->layer())
             << ", \"invisible\": " << (e->visibility() == AcDb::kInvisible ? "true" : "false")
             << ", \"linetype_scale\": " << num(e->linetypeScale());
        first = false;
        // The first cast that matches decides the extra fields; other entity types get only the
        // common ones.
        if (auto* l = AcDbLine::cast(e)) {
            json << ", \"start\": " << point(l->startPoint()) << ", \"end\": " << point(l->endPoint());
        } else if (auto* a = AcDbArc::cast(e)) {
            json << ", \"center\": " << point(a->center()) << ", \"radius\": " << num(a->radius())
                 << ", \"start_angle\": " << num(degrees(a->startAngle()))
                 << ", \"end_angle\": " << num(degrees(a->endAngle()));
        } else if (auto* c = AcDbCircle::cast(e)) {
            json << ", \"center\": " << point(c->center()) << ", \"radius\": " << num(c->radius());
        } else if (auto* el = AcDbEllipse::cast(e)) {
            json << ", \"center\": " << point(el->center()) << ", \"major_axis\": " << vec(el->majorAxis())
                 << ", \"ratio\": " << num(el->radiusRatio())
                 << ", \"start_param\": " << num(el->startParam())
                 << ", \"end_param\": " << num(el->endParam());
        } else if (auto* t = AcDbText::cast(e)) {
            json << ", \"insert\": " << point(t->position()) << ", \"height\": " << num(t->height())
                 << ", \"text\": " << quoted(t->textString())
                 << ", \"rotation\": " << num(degrees(t->rotation()))
                 << ", \"width\": " << num(t->widthFactor());
        } else if (auto* p = AcDbPolyline::cast(e)) {
            json << ", \"closed\": " << (p->isClosed() ? "true" : "false") << ", \"points\": [";
            bool firstVertex = true;
            for (const auto& v : p->vertices()) {
                json << (firstVertex ? "" : ",") << "[" << num(v.point.x) << "," << num(v.point.y) << ","
                     << num(std::max(0.0, v.startWidth)) << "," << num(std::max(0.0, v.endWidth)) << ","
                     << num(v.bulge) << "]";
                firstVertex = false;
            }
            json << "]";
        } else if (auto* h = AcDbHatch::cast(e)) {
            json << ", \"pattern\": " << quoted(h->patternName()) << ", \"scale\": " << num(h->patternScale())
                 << ", \"angle\": " << num(degrees(h->patternAngle()))
                 << ", \"loops\": " << h->loops().size();
        }
        json << "}";
    }
    json << "\n}}\n";
    std::string path = dxfPath;
    // Only a lowercase ".dxf" is stripped: "a/b.dxf" gives "a/b.expect.json", but "a.DXF" gives
    // "a.DXF.expect.json".
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".dxf") == 0)
        path.resize(path.size() - 4);
    std::ofstream(path + ".expect.json") << json.str();
}

bool saveWithExpectation(AcDbDatabase& db, const std::string& dxfPath) {
    // The expectation is written only when the DXF was saved, so a failed save leaves no JSON
    // behind.
    if (db.dxfOut(dxfPath.c_str()) != Acad::eOk)
        return false;
    writeExpectation(db, dxfPath);
    return true;
}

}  // namespace mvk::test
