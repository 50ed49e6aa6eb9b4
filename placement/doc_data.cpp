/*
 * Keeps one record per document through a manager that is made on first use. The input point
 * monitor and EchoPlacement fill that record: the monitor records whether the raw cursor point
 * changed, and EchoPlacement writes the tip text the jig shows. ZTDrawState picks where the
 * command's draw state lives.
 */
#include "placement/doc_data.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace {
// The accessors make this manager when it is missing, so they never return through a null manager.
std::unique_ptr<CDocDataManager> g_manager;
}

void CreateDocDataManager() {
    if (!g_manager)
        g_manager = std::make_unique<CDocDataManager>();
}
void DestroyDocDataManager() {
    g_manager.reset();
}

int& ZTDrawState() {
    // The state lives in the global object only when the release asks for it and that object
    // exists; otherwise each document keeps its own.
    if (ZTCurrentRelease().drawStateInGlobal && g_pKazGlobal)
        return g_pKazGlobal->drawState;
    return CurDocData().drawState;
}

CDocData& CurDocData() {
    CreateDocDataManager();
    return g_manager->docData();
}

CDocData& DocDataOf(AcApDocument* document) {
    CreateDocDataManager();
    return g_manager->docData(document);
}

ZTMonitor::ZTMonitor(bool registerIt, AcApDocument* document) {
    // Without registration, document_ stays null and the destructor does nothing.
    if (!registerIt || !document)
        return;
    document_ = document;
    document->inputPointManager()->addPointMonitor(this);
    DocDataOf(document).monitor = this;
}

ZTMonitor::~ZTMonitor() {
    if (!document_)
        return;
    CDocData& data = DocDataOf(document_);
    // The record's monitor field guards the removal and is cleared after it.
    if (data.monitor) {
        document_->inputPointManager()->removePointMonitor(this);
        data.monitor = nullptr;
    }
}

Acad::ErrorStatus ZTMonitor::monitorInputPoint(const AcEdInputPoint& input) {
    CDocData& data = CurDocData();
    const AcGePoint3d& p = input.rawPoint;
    // The comparison is exact, so any change in any coordinate counts as a move. Because the
    // record starts at (0,0,0), a first point at the origin counts as no move.
    if (p.x == data.lastRawPoint[0] && p.y == data.lastRawPoint[1] && p.z == data.lastRawPoint[2]) {
        data.cursorMoved = 0;
    } else {
        data.lastRawPoint[0] = p.x;
        data.lastRawPoint[1] = p.y;
        data.lastRawPoint[2] = p.z;
        data.cursorMoved = 1;
    }
    return Acad::eOk;
}

namespace {

// An angle in degrees as the tip shows it: turned into [0, 360) after rounding to the four
// decimals shown, so that a full turn (Enter places the coupling unturned) reads 0.0000 and a
// hair below one does not read 360.0000.
std::string AngleText(double radians) {
    // For example, -0.00001 radians is -0.000573 degrees, which rounds to -0.0006 and shows as
    // 359.9994. A value of 2 pi rounds to 360.0000 and shows as 0.0000.
    double degrees = std::fmod(radians * 180.0 / M_PI, 360.0);
    // An infinite or NaN angle makes fmod give NaN, and that value goes to fixedText unchanged.
    if (!std::isfinite(degrees))
        return mvk::fixedText(degrees, 4);
    degrees = std::round(degrees * 1e4) / 1e4;
    if (degrees < 0)
        degrees += 360.0;
    if (degrees >= 360.0 || degrees == 0)
        degrees = 0.0;  // also no "-0.0000"
    return mvk::fixedText(degrees, 4);
}

}  // namespace

void EchoPlacement(const AcGePoint3d& point, double angle, int angleFlag) {
    static const char* const kViewNames[3] = {"정면도", "좌측면도", "우측면도"};
    const int view = g_pKazGlobal ? g_pKazGlobal->viewSelection : 0;
    const int options = g_pKazGlobal ? g_pKazGlobal->options : 0;
    // A view index outside 0 to 2 gives a tip with no view name, holding only the parts the
    // options add.
    std::string text = (view >= 0 && view < 3) ? kViewNames[view] : "";
    if (options & kOptTipCoordinates) {
        if (angleFlag) {
            // With angleFlag set, the tip shows the angle in place of the coordinates.
            text += " (" + AngleText(angle) + " °)";
        } else {
            text += " (" + mvk::fixedText(point.x, 4) + ", " + mvk::fixedText(point.y, 4) + ")";
        }
    }
    if ((options & kOptTipDescription) && g_pKazGlobal)
        text += "\n" + g_pKazGlobal->GetGroupDescription();
    CDocData& data = CurDocData();
    // Never cut a character in two.
    const std::size_t n = mvk::utf8Fit(text, sizeof data.tipText - 1);
    // One byte below the buffer size stays free for the terminator written next.
    std::memcpy(data.tipText, text.data(), n);
    data.tipText[n] = '\0';
}
