#include "web/drawing_service.h"

#include <utility>

#include "catalogue/draw_request.h"
#include "catalogue/kaz_global.h"
#include "generators/draw_chosen.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"
#include "platform/win/number_chars.h"

namespace mvk::web {
namespace {

// What the generators print during a drawing: kept, and given as the reason when it fails.
class KeptFrontEnd : public SilentFrontEnd {
public:
    void print(std::string_view text) override {
        if (kept_.size() < 4096)
            kept_ += text;
    }
    std::string take() { return std::exchange(kept_, std::string()); }

private:
    std::string kept_;
};

}  // namespace

std::string DrawingJob::key() const {
    return std::to_string(record) + '|' + shortestText(boreLeft) + '|' + shortestText(boreRight) + '|' +
           std::to_string(view) + '|' + std::to_string(options) + '|' + shortestText(angle) + '|' +
           std::to_string(baseAtRight) + '|' + std::to_string(static_cast<int>(format)) + '|' +
           std::to_string(width);
}

struct DrawingService::Pending {
    DrawingJob job;
    std::string key;
    bool done = false;
    DrawingResult result;
    std::condition_variable finished;
};

DrawingService::DrawingService(ZTKazGlobal& global, PictureWriter pictures, DrawingLimits limits)
    : global_(global), pictures_(std::move(pictures)), limits_(limits), thread_([this] { run(); }) {}

DrawingService::~DrawingService() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

std::shared_ptr<const std::string> DrawingService::cached(const std::string& key) {
    const auto found = index_.find(key);
    if (found == index_.end())
        return nullptr;
    lru_.splice(lru_.begin(), lru_, found->second);
    return found->second->second;
}

void DrawingService::keep(const std::string& key, std::shared_ptr<const std::string> bytes) {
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
    if (queue_.size() >= limits_.maxWaiting) {
        ++counts_.busy;
        return {DrawingResult::Status::Busy, nullptr, {}};
    }
    auto pending = std::make_shared<Pending>();
    pending->job = job;
    pending->key = key;
    queue_.push_back(pending);
    wake_.notify_one();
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
            lock.unlock();
            DrawingResult result;
            try {
                result = make(pending->job);
            } catch (const std::exception& e) {
                result = {DrawingResult::Status::Failed, nullptr, e.what()};
            } catch (...) {
                result = {DrawingResult::Status::Failed, nullptr, "the drawing failed"};
            }
            if (result.status == DrawingResult::Status::Failed && result.error.empty())
                result.error = frontEnd.take();
            frontEnd.take();
            lock.lock();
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

    AcApDocument* doc = acDocManager->newDocument();
    struct CloseDocument {
        AcApDocument* doc;
        ~CloseDocument() { acDocManager->closeDocument(doc); }
    } close{doc};
    if (DrawChosenCoupling(global_, request) != Acad::eOk)
        return result;
    std::string bytes, error;
    bool ok = false;
    switch (job.format) {
        case FileFormat::Dxf:
            bytes = doc->database()->dxfOutToString(&error);
            ok = error.empty() && !bytes.empty();
            break;
        case FileFormat::Svg:
            bytes = drawingToSvg(*doc->database(), &error);
            ok = !bytes.empty();
            break;
        case FileFormat::Png:
        case FileFormat::Pdf:
            if (!pictures_)
                error = "this server makes no PNG or PDF pictures";
            else
                ok = pictures_(*doc->database(), job.format, job.width, bytes, error);
            break;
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
