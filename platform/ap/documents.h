// Open drawings (documents), the document manager and its reactors.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/database.h"
#include "platform/ed/jig.h"

class AcApDocument {
public:
    AcApDocument();
    // A drawing read from a file.
    explicit AcApDocument(std::unique_ptr<AcDbDatabase> database);
    ~AcApDocument();
    AcApDocument(const AcApDocument&) = delete;
    AcApDocument& operator=(const AcApDocument&) = delete;

    AcDbDatabase* database() const { return database_.get(); }
    // Where the drawing was last saved; empty for a new drawing.
    const std::string& fileName() const { return fileName_; }
    void setFileName(const std::string& name) { fileName_ = name; }
    // Whether the drawing changed since it was last saved (or made, when never saved).
    bool isModified() const { return database_->changeCount() != savedAt_; }
    // The drawing as it is now has been saved.
    void markSaved() { savedAt_ = database_->changeCount(); }
    // Around each command: a command that leaves the drawing holding what it held (model space
    // opened for write and closed, a preview's hidden entities made and erased again, layers
    // made ready that nothing was drawn on) leaves a drawing that was as saved as saved. The
    // change count alone would call it changed.
    void commandStarts();
    void commandEnded();
    // "Drawing1", "Drawing2", ... until saved, then the file's name.
    const std::string& docTitle() const { return title_; }
    void setDocTitle(const std::string& title) { title_ = title; }
    AcEdInputPointManager* inputPointManager() { return &inputPoints_; }

private:
    std::unique_ptr<AcDbDatabase> database_;
    AcEdInputPointManager inputPoints_;
    std::string fileName_;
    std::string title_;
    std::uint64_t savedAt_ = 0;
    // While a command runs on a drawing that was as saved: what it held then.
    struct Before {
        std::uint64_t changeCount = 0, handseed = 0, digest = 0;
    };
    std::optional<Before> before_;
    // The digest of the drawing as saved, and the change count it was taken at.
    std::optional<std::pair<std::uint64_t, std::uint64_t>> savedDigest_;
};

class AcApDocManagerReactor {
public:
    virtual ~AcApDocManagerReactor() = default;
    virtual void documentCreated(AcApDocument*) {}
    virtual void documentToBeDestroyed(AcApDocument*) {}
    virtual void documentBecameCurrent(AcApDocument*) {}
};

class AcApDocManager {
public:
    AcApDocManager() = default;
    ~AcApDocManager();
    AcApDocument* curDocument() const { return current_; }
    AcApDocument* mdiActiveDocument() const { return current_; }
    int documentCount() const { return static_cast<int>(documents_.size()); }
    std::vector<AcApDocument*> documents() const;

    // Opens a new, empty drawing and makes it current (its database becomes the working one).
    AcApDocument* newDocument();
    // Makes a drawing read from a file a document and the current one; its title is the file's
    // name, and SAVE without a name writes back to the file.
    AcApDocument* openDocument(std::unique_ptr<AcDbDatabase> database, const std::string& fileName);
    // Closes a drawing: reactors hear of it first; the next drawing (if any) becomes current.
    Acad::ErrorStatus closeDocument(AcApDocument* document);
    Acad::ErrorStatus setCurDocument(AcApDocument* document);
    void closeAll();

    void addReactor(AcApDocManagerReactor* reactor);
    void removeReactor(AcApDocManagerReactor* reactor);

private:
    void makeCurrent(AcApDocument* document);
    AcApDocument* adopt(std::unique_ptr<AcApDocument> document);
    std::vector<std::unique_ptr<AcApDocument>> documents_;
    std::vector<AcApDocManagerReactor*> reactors_;
    AcApDocument* current_ = nullptr;
    int counter_ = 0;
};

AcApDocManager* acDocManagerPtr();
#define acDocManager acDocManagerPtr()

// The current drawing's database (the working database).
AcDbDatabase* acdbCurDwg();
