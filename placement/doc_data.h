// Per-document state of the add-in: the command's draw state, the cursor bookkeeping of the
// input point monitor and the placement tip text.
#pragma once

#include "platform/ap/data_manager.h"
#include "platform/ed/jig.h"

class ZTMonitor;

// What the next MORVEK run does (and how the last placement ended).
enum DrawState {
    kDrawStateDialog = 0,  // open the selection dialog first
    kDrawStatePlaced = 1,  // draw at once; after a run: it ended normally
    kDrawStateAgain = 2,   // draw the same coupling again
    kDrawStateStop = 3,    // nothing more is drawn
};

struct CDocData {
    ZTMonitor* monitor = nullptr;
    double lastRawPoint[3] = {0, 0, 0};
    int cursorMoved = 0;
    int drawState = kDrawStatePlaced;
    char tipText[400] = "";
};

using CDocDataManager = AcApDataManager<CDocData>;

// The add-in's one manager, made when the add-in is loaded and dropped when it is unloaded.
void CreateDocDataManager();
void DestroyDocDataManager();
// The record of the current document (made when missing). Requires the manager.
CDocData& CurDocData();
CDocData& DocDataOf(AcApDocument* document);
// The draw state the MORVEK command runs on: the current document's, or with a build for the
// single-document host the one value of the global state.
int& ZTDrawState();

// Watches the input points of one document to tell whether the cursor moved since the last one.
class ZTMonitor : public AcEdInputPointMonitor {
public:
    // With `registerIt`, adds itself to the document's input point manager and becomes the
    // monitor of the document's record.
    ZTMonitor(bool registerIt, AcApDocument* document);
    ~ZTMonitor() override;
    ZTMonitor(const ZTMonitor&) = delete;
    ZTMonitor& operator=(const ZTMonitor&) = delete;
    Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input) override;

private:
    AcApDocument* document_ = nullptr;
};

// Rebuilds the placement tip of the current document: the view name, the coordinates or the
// angle, and the description of the coupling, as the options ask.
void EchoPlacement(const AcGePoint3d& point, double angle, int angleFlag);
