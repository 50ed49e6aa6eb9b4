#include "platform/ed/jig.h"

#include <algorithm>
#include <cmath>

#include "platform/ap/documents.h"
#include "platform/db/entities.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/gi/world_draw.h"
#include "platform/rx/call_log.h"
#include "platform/ui/host_windows.h"
#include "platform/win/text.h"

namespace mvk {
PreviewStats& previewStats() {
    static PreviewStats stats;
    return stats;
}
}  // namespace mvk

namespace {

std::vector<AcedFilterWinMsgFn>& filters() {
    static std::vector<AcedFilterWinMsgFn> f;
    return f;
}

void deliverToFilters(MSG& msg) {
    for (AcedFilterWinMsgFn f : std::vector<AcedFilterWinMsgFn>(filters()))
        f(&msg);
}

// Holds back the tips shown while one key is handled and shows the last of them at the end:
// everything else passes through to the front end.
class TipHold : public mvk::ForwardingFrontEnd {
public:
    explicit TipHold(mvk::EditorFrontEnd& inner) : ForwardingFrontEnd(inner) {
        previous_ = mvk::setEditorFrontEnd(this);
    }
    ~TipHold() override {
        mvk::setEditorFrontEnd(previous_);
        if (!tip_.empty())
            inner().showTip(tip_);
    }
    TipHold(const TipHold&) = delete;
    TipHold& operator=(const TipHold&) = delete;
    void showTip(std::string_view text) override { tip_ = text; }
    void hideTip() override {
        tip_.clear();
        inner().hideTip();
    }

private:
    mvk::EditorFrontEnd* previous_ = nullptr;
    std::string tip_;
};

}  // namespace

bool acedRegisterFilterWinMsg(AcedFilterWinMsgFn filter) {
    if (!filter || std::find(filters().begin(), filters().end(), filter) != filters().end())
        return false;
    filters().push_back(filter);
    return true;
}

bool acedRemoveFilterWinMsg(AcedFilterWinMsgFn filter) {
    auto it = std::find(filters().begin(), filters().end(), filter);
    if (it == filters().end())
        return false;
    filters().erase(it);
    return true;
}

Acad::ErrorStatus AcEdInputPointManager::addPointMonitor(AcEdInputPointMonitor* monitor) {
    if (!monitor)
        return Acad::eNullObjectPointer;
    mvk::logHostCall("addPointMonitor");
    if (std::find(monitors_.begin(), monitors_.end(), monitor) == monitors_.end())
        monitors_.push_back(monitor);
    return Acad::eOk;
}

Acad::ErrorStatus AcEdInputPointManager::removePointMonitor(AcEdInputPointMonitor* monitor) {
    auto it = std::find(monitors_.begin(), monitors_.end(), monitor);
    if (it == monitors_.end())
        return Acad::eKeyNotFound;
    monitors_.erase(it);
    return Acad::eOk;
}

void AcEdInputPointManager::notify(const AcEdInputPoint& input) {
    for (AcEdInputPointMonitor* m : std::vector<AcEdInputPointMonitor*>(monitors_))
        m->monitorInputPoint(input);
}

std::optional<AcEdJig::DragStatus> AcEdJig::enterOrKeyword() {
    if (event_ == Event::Null) {
        // Enter is an answer only where the sampler accepts it (its input controls).
        if (controls_ & kNullResponseAccepted)
            return kNull;
        invalid_ = true;
        return kOther;
    }
    if (event_ == Event::Text)
        if (auto kw = mvk::KeywordList(keywords_).match(text_))
            return static_cast<DragStatus>(kKW1 + *kw);
    return std::nullopt;
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point) {
    if (auto answer = enterOrKeyword())
        return *answer;
    if (event_ == Event::Resample) {
        point = lastPoint_;
        return kNormal;
    }
    if (event_ != Event::Text)
        return kOther;
    mvk::Point3 base{lastPoint_.x, lastPoint_.y, lastPoint_.z};
    auto p = mvk::parsePoint(text_, &base);
    if (!p) {
        invalid_ = true;
        return kOther;
    }
    const double z = (controls_ & kAccept3dCoordinates) ? p->z : 0.0;
    point = lastPoint_ = AcGePoint3d(p->x, p->y, z);
    return kNormal;
}

AcEdJig::DragStatus AcEdJig::acquireAngle(double& angle, const AcGePoint3d& basePoint) {
    if (auto answer = enterOrKeyword())
        return *answer;
    if (event_ == Event::Resample) {
        angle = lastAngle_;
        return kNormal;
    }
    if (event_ != Event::Text)
        return kOther;
    if (mvk::parseReal(text_)) {
        auto degrees = mvk::parseAngleDegrees(text_);
        if (!degrees) {
            invalid_ = true;
            invalidWhy_ = "\nAn angle must lie between -1000000 and 1000000 degrees.";
            return kOther;
        }
        angle = lastAngle_ = *degrees * M_PI / 180.0;
        return kNormal;
    }
    mvk::Point3 base{basePoint.x, basePoint.y, basePoint.z};
    auto p = mvk::parsePoint(text_, &base);
    if (!p) {
        invalid_ = true;
        return kOther;
    }
    angle = lastAngle_ = acgeNormalizeAngle(std::atan2(p->y - basePoint.y, p->x - basePoint.x));
    return kNormal;
}

AcEdJig::DragStatus AcEdJig::drag() {
    auto& frontEnd = mvk::editorFrontEnd();
    // Shift (Tab at a terminal) means something only while dragging.
    mvk::KeysWantedScope keys;
    // A text front end has no picture to draw: the view only counts what the preview shows.
    mvk::CountingWorldDraw view;
    // Whether the entity is on the view yet: the first sample of a drag draws it even when the
    // sampler finds nothing changed (its last point may be where the cursor is now).
    bool shown = false;
    auto sampleAndShow = [&]() {
        DragStatus status = sampler();
        if (invalid_)
            return status;
        if (status == kNormal || status == kNull || (status == kNoChange && !shown)) {
            shown = true;
            update();
            if (AcDbEntity* e = entity()) {
                ++mvk::previewStats().draws;
                const long before = view.primitives;
                view.setForward(mvk::editorFrontEnd().beginPreview());
                e->worldDraw(&view);
                view.setForward(nullptr);
                mvk::editorFrontEnd().showPreview();
                mvk::previewStats().primitives += static_cast<int>(view.primitives - before);
            }
        }
        return status;
    };
    // The preview goes with the drag, however it ends.
    struct PreviewEnd {
        mvk::EditorFrontEnd& frontEnd;
        ~PreviewEnd() { frontEnd.clearPreview(); }
    } previewEnd{frontEnd};
    // After a sample or a key the drag asks the same question again.
    bool repeated = false;
    while (true) {
        mvk::EditorFrontEnd::Input input;
        {
            // What the sampler asked for last: a front end may offer these keywords.
            const mvk::PromptKeywordsScope offered(keywords_);
            mvk::InputRequest request(prompt_);
            request.repeated = repeated;
            input = frontEnd.readInput(request);
        }
        repeated = input.status == mvk::EditorFrontEnd::InputStatus::Key ||
                   input.status == mvk::EditorFrontEnd::InputStatus::Sample;
        invalid_ = false;
        invalidWhy_.clear();
        if (input.status == mvk::EditorFrontEnd::InputStatus::End ||
            input.status == mvk::EditorFrontEnd::InputStatus::Cancel) {
            frontEnd.print("*Cancel*");
            return kCancel;
        }
        if (input.status == mvk::EditorFrontEnd::InputStatus::Key) {
            // A key goes to the message filters; a mouse move they send to the drawing view
            // makes one more sample at the last point. The tip is shown once the key has had
            // its whole effect: a window would show it moving along, a text line only once.
            TipHold hold(frontEnd);
            MSG msg;
            msg.hwnd = acedGetAcadDwgView();
            msg.message = WM_KEYDOWN;
            msg.wParam = mvk::toUpper(input.text) == "SHIFT" ? VK_SHIFT : 0;
            GetCursorPos(&msg.pt);
            deliverToFilters(msg);
            while (mvk::takeResampleRequest()) {
                event_ = Event::Resample;
                sampleAndShow();
                MSG move;
                move.hwnd = acedGetAcadDwgView();
                move.message = WM_MOUSEMOVE;
                deliverToFilters(move);
            }
            continue;
        }
        if (input.status == mvk::EditorFrontEnd::InputStatus::Sample) {
            // The cursor moved over the view: one more sample at its point, not a pick. An input
            // the sampler cannot use (an angle prompt's zero-length direction) is passed over.
            event_ = Event::Text;
            text_ = std::string(mvk::trim(input.text));
            if (AcApDocument* doc = acDocManager->curDocument()) {
                mvk::Point3 base{lastPoint_.x, lastPoint_.y, lastPoint_.z};
                if (auto p = mvk::parsePoint(text_, &base)) {
                    AcEdInputPoint ip;
                    ip.rawPoint = ip.computedPoint = AcGePoint3d(p->x, p->y, p->z);
                    doc->inputPointManager()->notify(ip);
                }
            }
            sampleAndShow();
            if (invalid_ && !shown) {
                // A sample the drag cannot use as it starts (the angle's direction from the
                // point just picked has no length): the entity is shown as it stands.
                invalid_ = false;
                event_ = Event::Resample;
                sampleAndShow();
            }
            continue;
        }
        std::string answer(mvk::trim(input.text));
        if (answer.empty()) {
            // Enter is an answer only where the sampler accepts it (its input controls).
            event_ = Event::Null;
            DragStatus status = sampleAndShow();
            if (invalid_) {
                frontEnd.answerRefused("\nA point or an option keyword is required.");
                continue;
            }
            return status == kNull ? kNull : status;
        }
        event_ = Event::Text;
        text_ = answer;
        // Every input point is shown to the monitors of the current document first.
        if (AcApDocument* doc = acDocManager->curDocument()) {
            mvk::Point3 base{lastPoint_.x, lastPoint_.y, lastPoint_.z};
            if (auto p = mvk::parsePoint(answer, &base)) {
                AcEdInputPoint ip;
                ip.rawPoint = ip.computedPoint = AcGePoint3d(p->x, p->y, p->z);
                doc->inputPointManager()->notify(ip);
            }
        }
        DragStatus status = sampleAndShow();
        // A keyword ends the drag as the sampler saw it.
        if (status >= kKW1)
            return status;
        if (invalid_) {
            if (!invalidWhy_.empty())
                frontEnd.answerRefused(invalidWhy_);
            else
                frontEnd.answerRefused(keywords_.empty()
                                           ? "\nInvalid point or angle."
                                           : "\nInvalid point or angle, or option keyword required.");
            continue;
        }
        // At a text front end the typed point is the last sample and the pick at once.
        if (status == kNoChange)
            status = kNormal;
        return status;
    }
}
