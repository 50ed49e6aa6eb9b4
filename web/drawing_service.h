// The drawings the server hands out, made one at a time on a thread of their own. The plug-in's
// drawing code works on the one global state and the host's one document manager, as it does in
// the CAD host, so every drawing (and every picture of one) is made on the same thread; request
// threads hand it a job and wait for the file, up to a time limit. Finished files are kept in a
// cache bounded by bytes: a drawing is a pure function of its choice, so a cached file is the
// same file a new drawing would give.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "picture/dimension.h"

class AcDbDatabase;
class ZTKazGlobal;

namespace mvk::web {

// Sheet: the record's data sheet, a PDF page with its three views and its figures.
enum class FileFormat { Dxf, Svg, Png, Pdf, Sheet };

// One drawing as a request chose it; the record is an index into the catalogue's list.
struct DrawingJob {
    int record = 0;
    double boreLeft = 0, boreRight = 0;
    int view = 0;  // 0 front, 1 left, 2 right
    int options = 0;
    double angle = 0;
    int baseAtRight = 0;
    FileFormat format = FileFormat::Dxf;
    int width = 0;  // PNG pixels; 0 the default
    // Sheet: the page's texts, in the language of the request (part of the key).
    std::string language;
    std::string title, subtitle;
    std::vector<std::pair<std::string, std::string>> figures;

    std::string key() const;
};

// What a data sheet page holds: the three views of the choice and the record's figures.
struct SheetContent {
    std::string title, subtitle;
    std::vector<std::pair<std::string, AcDbDatabase*>> views;  // name, drawing
    std::vector<std::pair<std::string, std::string>> figures;
    std::vector<std::vector<picture::Dimension>> dimensions;  // each view's, by its index
};

struct DrawingResult {
    enum class Status { Drawn, Busy, TimedOut, Failed } status = Status::Failed;
    std::shared_ptr<const std::string> bytes;
    std::string error;  // Failed: why
};

// Writes a PNG or PDF picture of the drawing into bytes (through the window library, which the
// program loads); false and why when it cannot. Called on the drawing thread only.
using PictureWriter = std::function<bool(AcDbDatabase& db, FileFormat format, int width, std::string& bytes,
                                         std::string& error)>;
// Writes a data sheet as a one-page PDF into bytes, the same way; called on the drawing thread.
using SheetWriter = std::function<bool(const SheetContent& sheet, std::string& bytes, std::string& error)>;

// What the program gives the server for the files the picture layer does not write.
struct PictureWriters {
    PictureWriter picture;  // PNG and PDF of one view
    SheetWriter sheet;      // the data sheet
};

struct DrawingLimits {
    std::size_t maxWaiting = 64;                   // jobs waiting beyond this are refused (Busy)
    std::chrono::milliseconds timeLimit{10000};    // a request waits at most this for its file
    std::size_t cacheBytes = 64u * 1024u * 1024u;  // finished files kept
};

class DrawingService {
public:
    // global: started, with its catalogue; owned by the caller, used by the drawing thread only
    // from here on. A writer left empty makes its files fail with a reason.
    DrawingService(ZTKazGlobal& global, PictureWriters pictures, DrawingLimits limits = {});
    ~DrawingService();
    DrawingService(const DrawingService&) = delete;
    DrawingService& operator=(const DrawingService&) = delete;

    // The file of the job (from the cache, or drawn); any thread.
    DrawingResult draw(const DrawingJob& job);

    struct Counts {
        std::size_t drawn = 0, cacheHits = 0, busy = 0, timedOut = 0, cachedBytes = 0;
    };
    Counts counts() const;

private:
    struct Pending;
    void run();
    DrawingResult make(const DrawingJob& job);
    std::shared_ptr<const std::string> cached(const std::string& key);
    void keep(const std::string& key, std::shared_ptr<const std::string> bytes);

    ZTKazGlobal& global_;
    PictureWriters pictures_;
    DrawingLimits limits_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<Pending>> queue_;
    bool stopping_ = false;
    // The cache: most recently used first.
    std::list<std::pair<std::string, std::shared_ptr<const std::string>>> lru_;
    std::unordered_map<std::string, decltype(lru_)::iterator> index_;
    Counts counts_;
    std::thread thread_;
};

}  // namespace mvk::web
