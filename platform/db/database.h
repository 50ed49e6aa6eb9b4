// The drawing database: the objects of one drawing, its symbol tables and dictionaries, and
// its DXF output.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/db/entities.h"
#include "platform/db/object.h"
#include "platform/db/tables.h"

namespace mvk::dxf {
class Sink;
}
namespace mvk::db {
struct KeptDrawing;
struct DxfReport;
class DxfLoader;
class KeptDrawingWriter;
}  // namespace mvk::db

namespace mvk::db {
// The records a DXF file carries that the drawing has no object for (the viewport, the text and
// dimension styles, the layouts, the block begin and end markers, ...). Each gets one handle per
// drawing; the order here is the order in which a drawing's first save allocates them.
enum class FixedRecord : int {
    VportTable,
    ActiveVport,
    StyleTable,
    StandardStyle,
    ViewTable,
    UcsTable,
    AppidTable,
    AcadAppid,
    DimstyleTable,
    StandardDimstyle,
    ModelSpaceBegin,
    ModelSpaceEnd,
    PaperSpaceBegin,
    PaperSpaceEnd,
    LayoutDictionary,
    MlinestyleDictionary,
    PlotSettingsDictionary,
    PlotStyleNameDictionary,
    NormalPlaceholder,
    ModelLayout,
    PaperLayout,
    StandardMlinestyle,
};
constexpr int kFixedRecordCount = static_cast<int>(FixedRecord::StandardMlinestyle) + 1;
}  // namespace mvk::db

class AcDbDatabase {
public:
    // A new drawing: model and paper space, layer "0", linetypes ByBlock, ByLayer and
    // Continuous, the text style Standard and an empty group dictionary.
    AcDbDatabase();
    ~AcDbDatabase();
    AcDbDatabase(const AcDbDatabase&) = delete;
    AcDbDatabase& operator=(const AcDbDatabase&) = delete;

    Acad::ErrorStatus getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode);
    Acad::ErrorStatus getGroupDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode);
    Acad::ErrorStatus getNamedObjectsDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode);

    AcDbObjectId blockTableId() const { return blockTable_; }
    AcDbObjectId layerTableId() const { return layerTable_; }
    AcDbObjectId linetypeTableId() const { return linetypeTable_; }
    AcDbObjectId groupDictionaryId() const { return groupDictionary_; }
    AcDbObjectId modelSpaceId() const { return modelSpace_; }
    AcDbObjectId paperSpaceId() const { return paperSpace_; }
    AcDbObjectId byLayerLinetype() const { return byLayer_; }
    AcDbObjectId byBlockLinetype() const { return byBlock_; }
    AcDbObjectId continuousLinetype() const { return continuous_; }
    AcDbObjectId layerZero() const { return layerZero_; }
    AcDbObjectId textStyleStandard() const { return textStyle_; }

    // Loads one linetype definition by name from a linetype file, found on the host's support
    // path. Loading a name the table already has replaces nothing and succeeds.
    Acad::ErrorStatus loadLineTypeFile(const char* linetypeName, const char* fileName);

    // Writes the drawing as ASCII DXF R2000 (AC1015), streamed to a temporary file beside the
    // target and renamed over it when complete. The file is written whole or not at all: a
    // failure (a name or value the format cannot hold, a full disk) leaves any existing file as
    // it was and prints why.
    Acad::ErrorStatus dxfOut(const char* fileName);
    // The same text in memory (tests, benchmarks); empty, and why in error, when the drawing
    // cannot be written.
    std::string dxfOutToString(std::string* error = nullptr);
    // The same text handed to a sink in blocks; false, and why, when it cannot be written.
    bool dxfOutTo(mvk::dxf::Sink& sink, std::string& error);

    // Reads a DXF file (ASCII, R12 to the newest) into a new drawing: layers, linetypes, the
    // model-space entities the database models and the groups become its objects with their
    // handles; everything else is kept as the file has it and written back by dxfOut. Nothing,
    // and why (with the line), when the file cannot be read. The drawing is audited as it is
    // read (platform/db/dxf_audit.h): report, when given, receives what was repaired, what
    // stopped the drawing from being read and what was left out, each with its line.
    static std::unique_ptr<AcDbDatabase> readDxf(const char* fileName, std::string& error,
                                                 mvk::db::DxfReport* report = nullptr);
    // What a drawing read may hold in memory, counted as its records are cut from the file: their
    // text and what each record costs beside it. A file within the size bound can still be a
    // drawing of millions of tiny records, each costing far more than its bytes; such a drawing
    // is refused with the line where the budget ran out.
    static constexpr std::size_t kDxfMemoryBudget = std::size_t{2} << 30;
    static std::unique_ptr<AcDbDatabase> readDxfText(std::string_view text, std::string& error,
                                                     mvk::db::DxfReport* report = nullptr,
                                                     std::size_t memoryBudget = kDxfMemoryBudget);
    // The same for a text the drawing may keep: its records stay views of it.
    static std::unique_ptr<AcDbDatabase> readDxfSource(std::shared_ptr<const std::string> text,
                                                       std::string& error, mvk::db::DxfReport* report,
                                                       std::size_t memoryBudget);
    // What the drawing keeps of the file it was read from; null for a new drawing.
    const mvk::db::KeptDrawing* keptDrawing() const { return kept_.get(); }

    // Bookkeeping the stand-in offers for tests: objects currently open, and modifications of
    // resident objects that were not open for write.
    int openObjectCount() const;
    int protocolViolations() const { return violations_; }
    void noteProtocolViolation(const char* what);

    // How often an object of the drawing was closed after being open for write (new objects
    // included): what has to be saved, as the host's count of database modifications. Zero for a
    // new drawing.
    std::uint64_t changeCount() const { return changes_; }
    void noteChange() { ++changes_; }
    // An object open for write was closed; `first`: its first close since it was made.
    void noteClosedForWrite(AcDbObject* object, bool first);
    // Model space's extents as a save writes them in the header: those of every entity in it.
    const AcDbExtents& modelExtents();
    // A digest of what the drawing holds that is somebody's work: its entities, its groups, and
    // its layers and linetypes, but for those of handles from `madeFrom` on that nothing drawn
    // uses (the layers a command makes ready and then draws nothing on). Equal digests save the
    // same drawing but for handles that were used up and what nothing uses. Read without
    // opening anything, so that it can be taken while a command holds objects open.
    std::uint64_t contentDigest(std::uint64_t madeFrom);

    // Groups an entity belongs to (their persistent reactors).
    const std::vector<AcDbObjectId>& reactorsOf(AcDbObjectId id) const;

    // Undo. The host begins a step before each command and ends it after; what the drawing does
    // in between (objects made, opened for write, erased) is recorded as the objects were before,
    // and undo() puts back the drawing of before the step, redo() the one after it. Handles
    // given out are never given again, so an undone object's handle stays its own. A step that
    // changed nothing is no step. At most kUndoSteps are kept.
    // `name` says what the step was ("MORVEK"), for the messages of UNDO and REDO.
    void beginUndoStep(std::string name = {});
    void endUndoStep();
    // Ends the step being recorded and begins the next: a command that does several things a
    // user takes back one at a time (each coupling of continuous drawing) calls it between them.
    void closeUndoStep();
    bool recordingUndo() const { return recording_ != nullptr; }
    // False when there is nothing to take back (or to do again), or an object is still open.
    bool undo();
    bool redo();
    std::size_t undoSteps() const { return undo_.size(); }
    std::size_t redoSteps() const { return redo_.size(); }
    // The names of the steps undo() and redo() would take next.
    std::string nextUndoName() const { return undo_.empty() ? std::string() : undo_.back().name; }
    std::string nextRedoName() const { return redo_.empty() ? std::string() : redo_.back().name; }
    static constexpr std::size_t kUndoSteps = 200;
    // Records the object's state before it changes, in the step being recorded (the open for
    // write does this; bookkeeping that changes an object without opening it calls it itself).
    void noteChanging(mvk::db::ObjectSlot* slot, bool reactorsOnly = false);

    // The internal side of ids and ownership: used by tables, blocks and dictionaries.
    AcDbObjectId addObject(AcDbObject* object, AcDbObjectId owner);
    void addReactor(AcDbObjectId entity, AcDbObjectId group);
    // An object was closed erased. The stand-in has no undo: it keeps the most recent
    // kKeptErased erased entities whole (they open on request and can be un-erased, as a command
    // that looks back at what it erased expects) and frees older ones. A placement session
    // erases and redraws its preview hundreds of thousands of times; keeping every erased entity
    // would grow the drawing, and slow every allocation, all session.
    void noteClosedErased(AcDbObjectId id);
    static constexpr std::size_t kKeptErased = 4096;
    std::uint64_t handseed() const { return nextHandle_; }
    // Handles never wrap and never repeat: once the last one is given (the seed written after it
    // must still be a handle), new objects get 0, which no file may hold, and saving refuses them.
    std::uint64_t allocateHandle() {
        if (nextHandle_ > kLastHandle) {
            handlesExhausted_ = true;
            return 0;
        }
        return nextHandle_++;
    }
    bool handlesExhausted() const { return handlesExhausted_; }
    static constexpr std::uint64_t kLastHandle = ~std::uint64_t{0} - 1;
    // Handle of a record the DXF output writes but no code opens, allocated the first time it
    // is asked for and kept for the rest of the drawing's life.
    std::uint64_t fixedHandle(mvk::db::FixedRecord record);

private:
    friend class mvk::db::DxfLoader;
    friend class mvk::db::KeptDrawingWriter;
    struct UndoRecord {
        mvk::db::ObjectSlot* slot = nullptr;
        std::unique_ptr<AcDbObject> state;  // the other state of the object; none when only its
                                            // existence or its reactors changed
        bool erased = false;
        bool changedSinceRead = false;
        bool created = false;
        bool reactorsSaved = false;
        mvk::db::ReactorList reactors;
    };
    struct UndoStep {
        std::vector<UndoRecord> records;
        std::unordered_map<const mvk::db::ObjectSlot*, std::size_t> index;
        std::size_t dead = 0;  // records of objects made and erased again, left out when compacted
        std::string name;
    };
    void compactStep(UndoStep& step);
    // Puts the other state of every record of the step in place (undo and redo alike).
    void swapStep(UndoStep& step, bool backwards);
    void dropStep(UndoStep& step, bool undone);
    std::unique_ptr<UndoStep> recording_;
    std::deque<UndoStep> undo_, redo_;
    bool writeKept(mvk::dxf::Sink& sink, std::string& error);
    // Frees an erased entity nobody has open: it leaves its block and its groups, and an
    // anonymous group left with no member leaves the group dictionary.
    void dropErasedEntity(AcDbObjectId id);
    // Gives the slot of a freed object to the next new one, unless something still refers to
    // it (a record read from a file, an undo step).
    void reuseSlot(mvk::db::ObjectSlot* slot);

    std::deque<mvk::db::ObjectSlot> slots_;
    std::vector<mvk::db::ObjectSlot*> freeSlots_;  // of freed entities, to be used again
    std::deque<AcDbObjectId> recentlyErased_;
    std::array<std::uint64_t, mvk::db::kFixedRecordCount> fixedHandles_{};  // 0: not allocated yet
    std::uint64_t nextHandle_ = 1;
    bool handlesExhausted_ = false;
    int violations_ = 0;
    std::uint64_t changes_ = 0;
    // Model space's extents, grown as each new entity in it is first closed, so that a save of
    // a drawing made entity by entity does not ask each for its extents again. Anything that
    // may move or take away an entity there (an open for write of one, an undo or a redo)
    // leaves them to be worked out again. New entities still open are not in them yet.
    AcDbExtents modelExtents_;
    bool modelExtentsKnown_ = true;
    std::size_t newEntitiesOpen_ = 0;
    AcDbObjectId blockTable_, layerTable_, linetypeTable_, namedObjects_, groupDictionary_;
    AcDbObjectId modelSpace_, paperSpace_, byLayer_, byBlock_, continuous_, layerZero_, textStyle_;
    std::unique_ptr<mvk::db::KeptDrawing> kept_;
};

// Services of the host application that the database relies on.
class AcDbHostApplicationServices {
public:
    AcDbDatabase* workingDatabase() const { return working_; }
    void setWorkingDatabase(AcDbDatabase* db) { working_ = db; }
    // Looks a support file up on the support path; eFileNotFound when it is nowhere.
    Acad::ErrorStatus findFile(std::string& result, const char* fileName) const;
    void setSupportPath(std::vector<std::string> folders) { supportPath_ = std::move(folders); }
    const std::vector<std::string>& supportPath() const { return supportPath_; }

private:
    AcDbDatabase* working_ = nullptr;
    std::vector<std::string> supportPath_;
};

AcDbHostApplicationServices* acdbHostApplicationServices();

// Opens an entity (refusing other objects).
Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);
