/*
 * Keeps the open drawings, owned in the order they were made, and which one is current; making a
 * drawing current also makes its database the working one. Reactors and loaded modules hear when
 * drawings are made, closed or made current. Around each command a drawing that was as saved takes
 * a digest of its content, so a command that leaves the content the same also leaves the drawing
 * unmodified.
 */
#include "platform/ap/documents.h"

#include <algorithm>

#include "platform/rx/application.h"
#include "platform/rx/call_log.h"

AcApDocument::AcApDocument() : database_(std::make_unique<AcDbDatabase>()) {}
AcApDocument::AcApDocument(std::unique_ptr<AcDbDatabase> database) : database_(std::move(database)) {}
AcApDocument::~AcApDocument() = default;

void AcApDocument::commandStarts() {
    // Cleared first, so that a command starting on a modified drawing leaves no snapshot and
    // commandEnded does nothing.
    before_.reset();
    if (isModified())
        return;
    // Taken once for each state as saved: commands that change nothing come one after another.
    const std::uint64_t count = database_->changeCount();
    // The digest is reused while the change count is the one it was taken at, and worked out again
    // only when the count has moved.
    if (!savedDigest_ || savedDigest_->first != count)
        savedDigest_.emplace(count, database_->contentDigest(database_->handseed()));
    before_ = Before{count, database_->handseed(), savedDigest_->second};
}

void AcApDocument::commandEnded() {
    if (!before_)
        return;
    const Before before = *before_;
    before_.reset();
    const std::uint64_t count = database_->changeCount();
    // Example: saved at count 5, a command opens model space and closes it, so the count is 9 but
    // the digest is unchanged; savedAt_ becomes 9 and isModified stays false. A save during the
    // command changes savedAt_, which skips this.
    if (count != before.changeCount && savedAt_ == before.changeCount &&
        database_->contentDigest(before.handseed) == before.digest)
        savedAt_ = count;
}

// At process exit nobody is left to notify: the drawings just go.
AcApDocManager::~AcApDocManager() {
    // Cleared before the documents go, so it never points at a destroyed one.
    current_ = nullptr;
    documents_.clear();
}

std::vector<AcApDocument*> AcApDocManager::documents() const {
    std::vector<AcApDocument*> out;
    for (const auto& d : documents_)
        out.push_back(d.get());
    return out;
}

void AcApDocManager::makeCurrent(AcApDocument* document) {
    current_ = document;
    acdbHostApplicationServices()->setWorkingDatabase(document ? document->database() : nullptr);
    if (document) {
        // Iterates a copy, so a reactor that adds or removes reactors during the call does not
        // disturb the loop.
        for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_))
            r->documentBecameCurrent(document);
    }
}

AcApDocument* AcApDocManager::newDocument() {
    auto doc = std::make_unique<AcApDocument>();
    doc->setDocTitle("Drawing" + std::to_string(++counter_));
    return adopt(std::move(doc));
}

AcApDocument* AcApDocManager::openDocument(std::unique_ptr<AcDbDatabase> database,
                                           const std::string& fileName) {
    auto doc = std::make_unique<AcApDocument>(std::move(database));
    doc->setFileName(fileName);
    // With no '/' find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is the
    // title.
    doc->setDocTitle(fileName.substr(fileName.find_last_of('/') + 1));
    doc->markSaved();
    return adopt(std::move(doc));
}

AcApDocument* AcApDocManager::adopt(std::unique_ptr<AcApDocument> doc) {
    AcApDocument* raw = doc.get();
    documents_.push_back(std::move(doc));
    makeCurrent(raw);
    for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_))
        r->documentCreated(raw);
    acrxDynamicLinker->sendToAll(AcRx::kLoadDwgMsg, raw);
    return raw;
}

Acad::ErrorStatus AcApDocManager::closeDocument(AcApDocument* document) {
    auto it = std::find_if(documents_.begin(), documents_.end(),
                           [&](const auto& d) { return d.get() == document; });
    if (it == documents_.end())
        return Acad::eInvalidInput;
    // Modules and reactors hear of the close while the document still exists; when it was current,
    // the last remaining document takes its place.
    acrxDynamicLinker->sendToAll(AcRx::kUnloadDwgMsg, document);
    for (auto* r : std::vector<AcApDocManagerReactor*>(reactors_))
        r->documentToBeDestroyed(document);
    bool wasCurrent = current_ == document;
    if (wasCurrent)
        makeCurrent(nullptr);
    documents_.erase(it);
    if (wasCurrent && !documents_.empty())
        makeCurrent(documents_.back().get());
    return Acad::eOk;
}

Acad::ErrorStatus AcApDocManager::setCurDocument(AcApDocument* document) {
    for (const auto& d : documents_) {
        if (d.get() == document) {
            makeCurrent(document);
            return Acad::eOk;
        }
    }
    return Acad::eInvalidInput;
}

void AcApDocManager::closeAll() {
    // Each pass removes the last document, so the loop ends once the list is empty.
    while (!documents_.empty())
        closeDocument(documents_.back().get());
}

void AcApDocManager::addReactor(AcApDocManagerReactor* reactor) {
    // A null reactor and one already listed are ignored, so each reactor is told once.
    if (reactor && std::find(reactors_.begin(), reactors_.end(), reactor) == reactors_.end())
        reactors_.push_back(reactor);
}

void AcApDocManager::removeReactor(AcApDocManagerReactor* reactor) {
    reactors_.erase(std::remove(reactors_.begin(), reactors_.end(), reactor), reactors_.end());
}

AcApDocManager* acDocManagerPtr() {
    static AcApDocManager manager;
    return &manager;
}

AcDbDatabase* acdbCurDwg() {
    mvk::logHostCall("acdbCurDwg");
    return acdbHostApplicationServices()->workingDatabase();
}
