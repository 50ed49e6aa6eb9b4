/*
 * Draws couplings on one dedicated thread and caches the finished files. A request calls draw,
 * which answers from an LRU cache or queues a Pending job and waits for it up to a time limit. run
 * takes jobs off the queue in order, draws each through make with mutex_ released, keeps
 * successful files in the cache and wakes the waiter. The queue, the cache and the counts are
 * touched only while mutex_ is held.
 */
#include "web/drawing_service.h"

#include <utility>

#include "catalogue/draw_request.h"
#include "catalogue/kaz_global.h"
#include "generators/draw_chosen.h"
#include "generators/principal_dimensions.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"
#include "platform/win/number_chars.h"

namespace mvk::web {
namespace {

// What the generators print during a drawing: kept, and given as the reason when it fails.
class KeptFrontEnd : public SilentFrontEnd {
public:
    // Text is appended only while the kept text is under 4096 bytes, so one long print can
    // overshoot that size, but nothing is added after it.
    void print(std::string_view text) override {
        if (kept_.size() < 4096)
            kept_ += text;
    }
    // Returns the kept text and leaves it empty for the next job.
    std::string take() { return std::exchange(kept_, std::string()); }

private:
    std::string kept_;
};

}  // namespace

// The cache key joins the fields that select a drawing with '|'; jobs with equal keys are served
// the same cached file.
std::string DrawingJob::key() const {
    return std::to_string(record) + '|' + shortestText(boreLeft) + '|' + shortestText(boreRight) + '|' +
           std::to_string(view) + '|' + std::to_string(options) + '|' + shortestText(angle) + '|' +
           std::to_string(baseAtRight) + '|' + std::to_string(static_cast<int>(format)) + '|' +
           std::to_string(width) + '|' + language;
}

// Held by shared_ptr from both the waiting request and the queue, so a request that timed out can
// leave while the thread still writes the result.
struct DrawingService::Pending {
    DrawingJob job;
    std::string key;
    bool done = false;
    DrawingResult result;
    std::condition_variable finished;
};

DrawingService::DrawingService(ZTKazGlobal& global, PictureWriters pictures, DrawingLimits limits)
    : global_(global), pictures_(std::move(pictures)), limits_(limits), thread_([this] { run(); }) {}

DrawingService::~DrawingService() {
    {
        std::lock_guard lock(mutex_);
        // stopping_ is set under the lock so that run, waiting on wake_, sees it; jobs still
        // queued are then answered Busy.
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// The caller holds mutex_. A hit moves the entry to the front of lru_, so eviction from the back
// drops the least recently used file.
std::shared_ptr<const std::string> DrawingService::cached(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    lru_.splice(lru_.begin(), lru_, found->second);
    return found->second->second;
}

void DrawingService::keep(const std::string& key, std::shared_ptr<const std::string> bytes) {
    // A file over a quarter of cacheBytes is never kept, and neither is a key already present.
    // Example: with cacheBytes at 64 MB, a 20 MB file is refused and a 10 MB one is kept, after
    // which entries leave from the back until the total is within 64 MB again.
    if (!bytes || bytes->size() > limits_.cacheBytes / 4 || index_.count(key))
        return;
    lru_.emplace_front(key, bytes);
    index_[key] = lru_.begin();
    counts_.cachedBytes += bytes->size();
    while (counts_.cachedBytes > limits_.cacheBytes && !lru_.empty()) {
        counts_.cachedBytes -= lru_.back().second->size();
        index_.erase(lru_.back().first);
        lru_.pop_back();
    }
}

DrawingResult DrawingService::draw(const DrawingJob& job) {
    const std::string key = job.key();
    std::unique_lock lock(mutex_);
    if (auto bytes = cached(key)) {
        ++counts_.cacheHits;
        return {DrawingResult::Status::Drawn, std::move(bytes), {}};
    }
    // maxWaiting bounds only the queue; a job being drawn has already left it.
    if (queue_.size() >= limits_.maxWaiting) {
        ++counts_.busy;
        return {DrawingResult::Status::Busy, nullptr, {}};
    }
    auto pending = std::make_shared<Pending>();
    pending->job = job;
    pending->key = key;
    queue_.push_back(pending);
    wake_.notify_one();
    // wait_for releases mutex_ while waiting, which lets run take the job; the predicate guards
    // against spurious wakeups.
    if (!pending->finished.wait_for(lock, limits_.timeLimit, [&] { return pending->done; })) {
        // The drawing thread finishes it later and caches it; this request stops waiting.
        ++counts_.timedOut;
        return {DrawingResult::Status::TimedOut, nullptr, {}};
    }
    return pending->result;
}

DrawingService::Counts DrawingService::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void DrawingService::run() {
    KeptFrontEnd frontEnd;
    // The generators print to frontEnd for as long as the thread runs, and the previous front end
    // is restored at the end.
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (stopping_)
            break;
        std::shared_ptr<Pending> pending = queue_.front();
        queue_.pop_front();
        // The same choice asked twice while it waited: the first drawing serves both.
        if (auto bytes = cached(pending->key)) {
            pending->result = {DrawingResult::Status::Drawn, std::move(bytes), {}};
        } else {
            // Drawing happens unlocked, so other requests can be answered from the cache, queued
            // or refused meanwhile.
            lock.unlock();
            DrawingResult result;
            try {
                // An exception from drawing becomes a Failed result, so the thread keeps serving
                // the queue.
                result = make(pending->job);
            } catch (const std::exception& e) {
                result = {DrawingResult::Status::Failed, nullptr, e.what()};
            } catch (...) {
                result = {DrawingResult::Status::Failed, nullptr, "the drawing failed"};
            }
            // The printed text becomes the reason only when no message came back; it is taken
            // either way so it cannot carry into the next job.
            if (result.status == DrawingResult::Status::Failed && result.error.empty())
                result.error = frontEnd.take();
            frontEnd.take();
            lock.lock();
            // drawn counts every attempt, failed ones included.
            ++counts_.drawn;
            if (result.status == DrawingResult::Status::Drawn)
                keep(pending->key, result.bytes);
            pending->result = std::move(result);
        }
        pending->done = true;
        pending->finished.notify_all();
    }
    // Whoever still waits is told the server stops.
    for (const auto& pending : queue_) {
        pending->result = {DrawingResult::Status::Busy, nullptr, {}};
        pending->done = true;
        pending->finished.notify_all();
    }
    queue_.clear();
    lock.unlock();
    setEditorFrontEnd(previous);
}

DrawingResult DrawingService::make(const DrawingJob& job) {
    DrawingResult result;
    // record is an index into seriesList; an index out of range returns the default result with
    // only an error message set.
    if (job.record < 0 || static_cast<std::size_t>(job.record) >= global_.seriesList.size()) {
        result.error = "no such record";
        return result;
    }
    DrawRequest request;
    request.record = global_.seriesList[static_cast<std::size_t>(job.record)].get();
    request.boreLeft = job.boreLeft;
    request.boreRight = job.boreRight;
    request.view = job.view;
    request.options = job.options;
    request.angle = job.angle;
    request.baseAtRight = job.baseAtRight;

    // The drawings of this file, closed when it is written or has failed.
    struct Documents {
        std::vector<AcApDocument*> open;
        ~Documents() {
            for (AcApDocument* doc : open)
                acDocManager->closeDocument(doc);
        }
        AcDbDatabase* draw(ZTKazGlobal& global, const DrawRequest& request) {
            // The document is recorded before drawing, so a drawing that fails is still closed.
            open.push_back(acDocManager->newDocument());
            return DrawChosenCoupling(global, request) == Acad::eOk ? open.back()->database() : nullptr;
        }
    } documents;
    std::string bytes, error;
    bool ok = false;
    if (job.format == FileFormat::Sheet) {
        SheetContent sheet{job.title, job.subtitle, {}, job.figures, {}};
        static const char* const kViews[] = {"Front", "Left side", "Right side"};
        static const char* const kViewsKorean[] = {"정면도", "좌측면도", "우측면도"};
        // A sheet takes three drawings, one per view, each in its own document and each with that
        // view's principal dimensions.
        for (int view = 0; view < 3; ++view) {
            request.view = view;
            AcDbDatabase* db = documents.draw(global_, request);
            if (!db)
                return result;
            // Only the language "ko" gets Korean view names; any other value gets English.
            sheet.views.emplace_back(job.language == "ko" ? kViewsKorean[view] : kViews[view], db);
            std::vector<picture::Dimension>& dimensions = sheet.dimensions.emplace_back();
            for (const DimensionLine& d : PrincipalDimensions(request))
                dimensions.push_back(
                    {d.kind == DimensionLine::Kind::Diameter, d.from, d.to, d.outward, d.text});
        }
        if (!pictures_.sheet)
            error = "this server makes no data sheets";
        else
            ok = pictures_.sheet(sheet, bytes, error);
    } else {
        AcDbDatabase* db = documents.draw(global_, request);
        if (!db)
            return result;
        switch (job.format) {
            case FileFormat::Dxf:
                bytes = db->dxfOutToString(&error);
                // A DXF counts as written only with no error and some bytes, while an SVG only
                // needs bytes.
                ok = error.empty() && !bytes.empty();
                break;
            case FileFormat::Svg:
                bytes = drawingToSvg(*db, &error);
                ok = !bytes.empty();
                break;
            case FileFormat::Png:
            case FileFormat::Pdf:
            // Sheet is handled by the branch above and never reaches this case.
            case FileFormat::Sheet:
                if (!pictures_.picture)
                    error = "this server makes no PNG or PDF pictures";
                else
                    ok = pictures_.picture(*db, job.format, job.width, bytes, error);
                break;
        }
    }
    if (!ok) {
        result.error = error.empty() ? "the file could not be written" : error;
        return result;
    }
    result.status = DrawingResult::Status::Drawn;
    result.bytes = std::make_shared<const std::string>(std::move(bytes));
    return result;
}

}  // namespace mvk::web
