// Dragging: a jig shows an entity under the cursor, asks its sampler for each input, and ends
// on a pick, a keyword, Enter or a cancel. The message filter sees the window messages of the
// drag; input point monitors see every input point.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/db/status.h"
#include "platform/ge/geometry.h"
#include "platform/win/messages.h"

class AcDbEntity;

class AcEdJig {
public:
    enum DragStatus {
        kNoChange = -6,
        kCancel = -4,
        kOther = -3,
        kNull = -1,
        kNormal = 0,
        kKW1 = 1,
        kKW2 = 2,
        kKW3 = 3,
        kKW4 = 4,
        kKW5 = 5,
        kKW6 = 6,
        kKW7 = 7,
        kKW8 = 8,
        kKW9 = 9,
    };
    enum UserInputControls {
        kGovernedByOrthoMode = 0x0001,
        kNullResponseAccepted = 0x0002,
        kDontEchoCancelForCtrlC = 0x0004,
        kDontUpdateLastPoint = 0x0008,
        kNoDwgLimitsChecking = 0x0010,
        kNoZeroResponseAccepted = 0x0020,
        kNoNegativeResponseAccepted = 0x0040,
        kAccept3dCoordinates = 0x0080,
    };
    enum CursorType {
        kNoSpecialCursor = -1,
        kCrosshair = 0,
        kRectCursor,
        kRubberBand,
        kNotRotated,
        kTargetBox
    };

    AcEdJig() = default;
    virtual ~AcEdJig() = default;

    // Runs the drag: input by input until a pick, a keyword, Enter or a cancel.
    DragStatus drag();
    virtual DragStatus sampler() { return kNormal; }
    virtual bool update() { return true; }
    virtual AcDbEntity* entity() const { return nullptr; }

    void setDispPrompt(const char* prompt) { prompt_ = prompt ? prompt : ""; }
    const char* dispPrompt() const { return prompt_.c_str(); }
    void setKeywordList(const char* keywords) { keywords_ = keywords ? keywords : ""; }
    const char* keywordList() const { return keywords_.c_str(); }
    void setSpecialCursorType(CursorType type) { cursor_ = type; }
    CursorType specialCursorType() const { return cursor_; }
    void setUserInputControls(UserInputControls controls) { controls_ = controls; }
    UserInputControls userInputControls() const { return controls_; }

    // Called from the sampler: the input being sampled, as a point or as an angle (radians,
    // counter-clockwise; a point gives its direction from the base point).
    DragStatus acquirePoint(AcGePoint3d& point);
    DragStatus acquireAngle(double& angle, const AcGePoint3d& basePoint);

private:
    enum class Event { None, Text, Null, Resample };
    // Enter and keywords answer every acquire function alike; nothing for other input.
    std::optional<DragStatus> enterOrKeyword();
    bool invalid_ = false;    // the sampler met an input it cannot use
    std::string invalidWhy_;  // why, when a plain "invalid" would not tell

    std::string prompt_, keywords_;
    CursorType cursor_ = kCrosshair;
    UserInputControls controls_ = static_cast<UserInputControls>(0);
    Event event_ = Event::None;
    std::string text_;
    AcGePoint3d lastPoint_;
    double lastAngle_ = 0.0;
};

// The message filter of a drag (true would swallow the message; filters here never do).
using AcedFilterWinMsgFn = bool (*)(MSG* message);
bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter);
bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter);

// What an input point monitor is told of each input point.
struct AcEdInputPoint {
    AcGePoint3d rawPoint;
    AcGePoint3d computedPoint;
};
class AcEdInputPointMonitor {
public:
    virtual ~AcEdInputPointMonitor() = default;
    virtual Acad::ErrorStatus monitorInputPoint(const AcEdInputPoint& input) = 0;
};

// The input point monitors of one document.
class AcEdInputPointManager {
public:
    Acad::ErrorStatus addPointMonitor(AcEdInputPointMonitor* monitor);
    Acad::ErrorStatus removePointMonitor(AcEdInputPointMonitor* monitor);
    void notify(const AcEdInputPoint& input);
    std::size_t monitorCount() const { return monitors_.size(); }

private:
    std::vector<AcEdInputPointMonitor*> monitors_;
};

namespace mvk {
// What the drawing view received from the last preview draws of a drag (for tests and
// benchmarks: the preview goes to the view, never to the drawing).
struct PreviewStats {
    int draws = 0;       // worldDraw calls of the dragged entity
    int primitives = 0;  // polylines, circles, arcs and texts drawn into the view
};
PreviewStats& previewStats();
}  // namespace mvk
