#include "platform/db/database.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/db/dxf_kept.h"
#include "platform/db/linetype_file.h"
#include "platform/ed/editor.h"

namespace {
template <class T>
T* newResident(AcDbDatabase& db, AcDbObjectId owner, AcDbObjectId& id) {
    T* object = new T();
    id = db.addObject(object, owner);
    return object;
}
}  // namespace

AcDbDatabase::AcDbDatabase() {
    // The tables exist before anything else, as in every drawing.
    auto* blocks = newResident<AcDbBlockTable>(*this, {}, blockTable_);
    auto* layers = newResident<AcDbLayerTable>(*this, {}, layerTable_);
    auto* linetypes = newResident<AcDbLinetypeTable>(*this, {}, linetypeTable_);
    auto* named = newResident<AcDbDictionary>(*this, {}, namedObjects_);

    auto addLinetype = [&](const char* name, AcDbObjectId& id) {
        auto* rec = new AcDbLinetypeTableRecord();
        rec->setName(name);
        linetypes->add(id, rec);
        rec->close();
    };
    addLinetype("ByBlock", byBlock_);
    addLinetype("ByLayer", byLayer_);
    addLinetype("Continuous", continuous_);

    auto* zero = new AcDbLayerTableRecord();
    zero->setName("0");
    AcCmColor white;
    white.setColorIndex(7);
    zero->setColor(white);
    zero->setLinetypeObjectId(continuous_);
    layers->add(layerZero_, zero);
    zero->close();

    auto addBlock = [&](const char* name, AcDbObjectId& id) {
        auto* rec = new AcDbBlockTableRecord();
        rec->setName(name);
        blocks->add(id, rec);
        rec->close();
    };
    addBlock(ACDB_MODEL_SPACE, modelSpace_);
    addBlock(ACDB_PAPER_SPACE, paperSpace_);

    auto* groups = new AcDbDictionary();
    named->setAt("ACAD_GROUP", groups, groupDictionary_);
    groups->close();

    textStyle_ = AcDbObjectId::kNull;
    blocks->close();
    layers->close();
    linetypes->close();
    named->close();
    changes_ = 0;  // a new drawing has nothing to save
}

AcDbDatabase::~AcDbDatabase() {
    for (auto& slot : slots_) {
        delete slot.object;
        slot.object = nullptr;
    }
}

AcDbObjectId AcDbDatabase::addObject(AcDbObject* object, AcDbObjectId owner) {
    mvk::db::ObjectSlot* slot = nullptr;
    if (!freeSlots_.empty()) {
        // The slot of a freed entity: its next generation (ids of the old one stay erased).
        slot = freeSlots_.back();
        freeSlots_.pop_back();
        const std::uint32_t generation = slot->generation + 1;
        *slot = mvk::db::ObjectSlot{this, allocateHandle(), object, {}};
        slot->generation = generation;
    } else {
        slots_.push_back(mvk::db::ObjectSlot{this, allocateHandle(), object, {}});
        slot = &slots_.back();
    }
    // Stamped from birth: an object of one drawing never shares a stamp with one of another.
    slot->changeStamp = mvk::db::nextChangeStamp();
    AcDbObjectId id(slot);
    object->id_ = id;
    object->owner_ = owner;
    object->writer_ = true;  // a new resident object is open for write until its creator closes it
    object->readers_ = 0;
    object->neverClosed_ = true;
    if (owner == modelSpace_ && !owner.isNull())
        ++newEntitiesOpen_;
    if (recording_) {
        UndoRecord r;
        r.slot = slot;
        r.erased = true;  // before the step the object was not there
        r.created = true;
        recording_->index.emplace(r.slot, recording_->records.size());
        recording_->records.push_back(std::move(r));
    }
    return id;
}

void AcDbDatabase::addReactor(AcDbObjectId entity, AcDbObjectId group) {
    if (entity.slot() && entity.database() == this) {
        noteChanging(entity.slot(), true);
        entity.slot()->reactors.push_back(group);
    }
}

void AcDbDatabase::noteClosedForWrite(AcDbObject* object, bool first) {
    if (object->owner_ != modelSpace_ || modelSpace_.isNull())
        return;
    if (first && newEntitiesOpen_ > 0)
        --newEntitiesOpen_;
    if (!first || !modelExtentsKnown_)
        return;
    AcDbExtents extents;
    if (auto* entity = AcDbEntity::cast(object);
        entity && !object->id_.isErased() && entity->getGeomExtents(extents) == Acad::eOk)
        modelExtents_.addExt(extents);
}

const AcDbExtents& AcDbDatabase::modelExtents() {
    if (modelExtentsKnown_ && newEntitiesOpen_ == 0)
        return modelExtents_;
    modelExtents_ = AcDbExtents();
    auto* ms = static_cast<const AcDbBlockTableRecord*>(modelSpace_.slot()->object);
    for (const auto& id : ms->entityIds()) {
        if (id.isErased() || !id.slot()->object)
            continue;
        if (auto* ent = AcDbEntity::cast(id.slot()->object)) {
            AcDbExtents e;
            if (ent->getGeomExtents(e) == Acad::eOk)
                modelExtents_.addExt(e);
        }
    }
    // Entities still open for write when the extents were worked out are in them as they were.
    modelExtentsKnown_ = newEntitiesOpen_ == 0;
    return modelExtents_;
}

void AcDbDatabase::noteChanging(mvk::db::ObjectSlot* slot, bool reactorsOnly) {
    // An entity of model space open for write may move, or be erased.
    if (!reactorsOnly && slot && slot->object && slot->object->owner_ == modelSpace_ && !modelSpace_.isNull())
        modelExtentsKnown_ = false;
    if (!recording_ || !slot || slot->database != this)
        return;
    auto [at, added] = recording_->index.emplace(slot, recording_->records.size());
    if (added) {
        UndoRecord r;
        r.slot = slot;
        r.erased = slot->erased;
        r.changedSinceRead = slot->changedSinceRead;
        r.reactors = slot->reactors;
        r.reactorsSaved = true;
        ++slot->undoPins;
        recording_->records.push_back(std::move(r));
    }
    UndoRecord& r = recording_->records[at->second];
    if (r.created || reactorsOnly || r.state || !slot->object)
        return;
    r.state.reset(slot->object->undoCopy());
}

void AcDbDatabase::beginUndoStep(std::string name) {
    endUndoStep();
    recording_ = std::make_unique<UndoStep>();
    recording_->name = std::move(name);
}

void AcDbDatabase::closeUndoStep() {
    if (recording_)
        beginUndoStep(recording_->name);
}

void AcDbDatabase::endUndoStep() {
    if (!recording_)
        return;
    std::unique_ptr<UndoStep> step = std::move(recording_);
    // What the step made and erased again (a placement's preview, a cancelled coupling) was
    // never there as far as undo is concerned: it is not kept, and may be freed.
    std::vector<UndoRecord> kept;
    kept.reserve(step->records.size());
    for (UndoRecord& r : step->records) {
        if (!r.slot || (r.created && r.slot->erased))
            continue;
        const bool sameObject = !r.state || (r.slot->object && r.slot->object->undoStateEquals(*r.state));
        if (!r.created && sameObject && r.erased == r.slot->erased && r.reactors == r.slot->reactors) {
            --r.slot->undoPins;  // opened, never changed
            continue;
        }
        kept.push_back(std::move(r));
    }
    step->records = std::move(kept);
    step->index.clear();
    if (step->records.empty())
        return;
    for (UndoStep& undone : redo_)
        dropStep(undone, true);
    redo_.clear();
    undo_.push_back(std::move(*step));
    while (undo_.size() > kUndoSteps) {
        dropStep(undo_.front(), false);
        undo_.pop_front();
    }
}

void AcDbDatabase::compactStep(UndoStep& step) {
    std::vector<UndoRecord> live;
    live.reserve(step.records.size() - step.dead);
    step.index.clear();
    for (UndoRecord& r : step.records) {
        if (!r.slot)
            continue;
        step.index.emplace(r.slot, live.size());
        live.push_back(std::move(r));
    }
    step.records = std::move(live);
    step.dead = 0;
}

void AcDbDatabase::dropStep(UndoStep& step, bool undone) {
    for (UndoRecord& r : step.records) {
        if (!r.created)
            --r.slot->undoPins;
        // An object that now stays erased for good (made by an undone step, or erased by one
        // that can no longer be undone) may be freed like any other erased one.
        const bool erasedForGood = r.created ? undone : !undone;
        if (erasedForGood && r.slot->erased && r.slot->undoPins == 0 && r.slot->object &&
            AcDbEntity::cast(r.slot->object))
            noteClosedErased(AcDbObjectId(r.slot));
    }
}

void AcDbDatabase::swapStep(UndoStep& step, bool backwards) {
    modelExtentsKnown_ = false;  // entities come back, go, or take other states
    auto swapOne = [](UndoRecord& r) {
        mvk::db::ObjectSlot* slot = r.slot;
        slot->changeStamp = mvk::db::nextChangeStamp();
        if (r.state && slot->object) {
            AcDbObject* resident = slot->object;
            AcDbObject* other = r.state.release();
            other->id_ = resident->id_;
            other->owner_ = resident->owner_;
            other->readers_ = 0;
            other->writer_ = false;
            slot->object = other;
            r.state.reset(resident);
        }
        std::swap(slot->erased, r.erased);
        std::swap(slot->changedSinceRead, r.changedSinceRead);
        if (r.reactorsSaved)
            std::swap(slot->reactors, r.reactors);
    };
    if (backwards) {
        for (auto r = step.records.rbegin(); r != step.records.rend(); ++r)
            swapOne(*r);
    } else {
        for (UndoRecord& r : step.records)
            swapOne(r);
    }
    noteChange();
}

bool AcDbDatabase::undo() {
    endUndoStep();
    if (undo_.empty() || openObjectCount() != 0)
        return false;
    swapStep(undo_.back(), true);
    redo_.push_back(std::move(undo_.back()));
    undo_.pop_back();
    return true;
}

bool AcDbDatabase::redo() {
    endUndoStep();
    if (redo_.empty() || openObjectCount() != 0)
        return false;
    swapStep(redo_.back(), false);
    undo_.push_back(std::move(redo_.back()));
    redo_.pop_back();
    return true;
}

void AcDbDatabase::noteClosedErased(AcDbObjectId id) {
    // An object made and erased in the step being recorded (a placement's preview, redrawn at
    // every view cycle) leaves the step at once: a long placement does not grow it.
    if (recording_) {
        if (auto at = recording_->index.find(id.slot()); at != recording_->index.end()) {
            UndoRecord& r = recording_->records[at->second];
            if (r.created) {
                r.slot = nullptr;
                recording_->index.erase(at);
                if (++recording_->dead > 1024 && recording_->dead * 2 > recording_->records.size())
                    compactStep(*recording_);
            }
        }
    }
    // An erased object the undo history can bring back stays whole; it is queued when the
    // history lets it go.
    if (id.slot() && id.slot()->undoPins > 0)
        return;
    recentlyErased_.push_back(id);
    while (recentlyErased_.size() > kKeptErased) {
        AcDbObjectId oldest = recentlyErased_.front();
        recentlyErased_.pop_front();
        dropErasedEntity(oldest);
    }
}

void AcDbDatabase::dropErasedEntity(AcDbObjectId id) {
    mvk::db::ObjectSlot* slot = id.slot();
    AcDbEntity* entity = slot && id.database() == this ? AcDbEntity::cast(slot->object) : nullptr;
    if (!entity || !slot->erased || entity->isReadEnabled())
        return;
    for (const AcDbObjectId& groupId : slot->reactors) {
        // A group freed before (its slot maybe another object's now) is no group of this one.
        auto* group = groupId.slot() ? AcDbGroup::cast(groupId.slot()->object) : nullptr;
        if (!group)
            continue;
        group->forgetMember(id);
        if (group->numEntities() > 0 || !group->isAnonymous() || group->isReadEnabled())
            continue;
        // An anonymous group of nothing has no name to find it by: it goes with its last member.
        if (auto* dictionary = AcDbDictionary::cast(group->ownerId().slot()->object))
            dictionary->forgetObject(groupId);
        mvk::db::ObjectSlot* groupSlot = groupId.slot();
        groupSlot->erased = true;
        groupSlot->object = nullptr;
        delete group;
        // Its slot is free for a new object as well: a placement makes a group at every view
        // cycle, and slots kept for them all session would grow the drawing and scatter its
        // objects through memory.
        reuseSlot(groupSlot);
    }
    slot->reactors.clear();
    mvk::db::ObjectSlot* ownerSlot = entity->ownerId().slot();
    slot->object = nullptr;
    delete entity;
    if (auto* block = AcDbBlockTableRecord::cast(ownerSlot ? ownerSlot->object : nullptr))
        block->noteEntityDropped();
    // Nothing of the database refers to the slot any more (its block, groups and undo steps let
    // go of it): a new object may take it, so that a long session of drawings made and erased
    // again (a placement's preview at every view cycle) does not grow. Not a slot of a record
    // read from a file, which the file's records still name.
    reuseSlot(slot);
}

void AcDbDatabase::reuseSlot(mvk::db::ObjectSlot* slot) {
    if (slot->keptRecord != mvk::db::ObjectSlot::kNew || slot->undoPins != 0)
        return;
    // An object made in the step being recorded and gone again was never there for undo.
    if (recording_) {
        if (auto at = recording_->index.find(slot); at != recording_->index.end()) {
            UndoRecord& r = recording_->records[at->second];
            if (!r.created)
                return;
            r.slot = nullptr;
            recording_->index.erase(at);
            ++recording_->dead;
        }
    }
    freeSlots_.push_back(slot);
}

const std::vector<AcDbObjectId>& AcDbDatabase::reactorsOf(AcDbObjectId id) const {
    static const std::vector<AcDbObjectId> none;
    return id.slot() && id.database() == this ? id.slot()->reactors.ids() : none;
}

std::uint64_t AcDbDatabase::fixedHandle(mvk::db::FixedRecord record) {
    std::uint64_t& h = fixedHandles_[static_cast<std::size_t>(record)];
    if (h == 0)
        h = allocateHandle();
    return h;
}

int AcDbDatabase::openObjectCount() const {
    int count = 0;
    for (const auto& slot : slots_)
        if (slot.object && slot.object->isReadEnabled())
            ++count;
    return count;
}

void AcDbDatabase::noteProtocolViolation(const char* what) {
    if (violations_++ == 0)
        acutPrintf("\nINTERNAL ERROR : a %s was changed without being open for write.", what);
}

Acad::ErrorStatus AcDbDatabase::getBlockTable(AcDbBlockTable*& table, AcDb::OpenMode mode) {
    return acdbOpenObject(table, blockTable_, mode);
}
Acad::ErrorStatus AcDbDatabase::getLayerTable(AcDbLayerTable*& table, AcDb::OpenMode mode) {
    return acdbOpenObject(table, layerTable_, mode);
}
Acad::ErrorStatus AcDbDatabase::getLinetypeTable(AcDbLinetypeTable*& table, AcDb::OpenMode mode) {
    return acdbOpenObject(table, linetypeTable_, mode);
}
Acad::ErrorStatus AcDbDatabase::getGroupDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
    return acdbOpenObject(dictionary, groupDictionary_, mode);
}
Acad::ErrorStatus AcDbDatabase::getNamedObjectsDictionary(AcDbDictionary*& dictionary, AcDb::OpenMode mode) {
    return acdbOpenObject(dictionary, namedObjects_, mode);
}

Acad::ErrorStatus AcDbDatabase::loadLineTypeFile(const char* linetypeName, const char* fileName) {
    if (!linetypeName || !*linetypeName || !fileName || !*fileName)
        return Acad::eInvalidInput;
    std::string path;
    // A file that is not there is the caller's to report (it knows what the file was for).
    if (Acad::ErrorStatus es = acdbHostApplicationServices()->findFile(path, fileName); es != Acad::eOk)
        return es;
    mvk::db::LinetypeDefinition def;
    std::string problem;
    Acad::ErrorStatus es = mvk::db::readLinetypeDefinition(path, linetypeName, def, problem);
    if (es != Acad::eOk) {
        if (!problem.empty() && es != Acad::eUndefinedLineType)
            acutPrintf(problem.rfind("Can't", 0) == 0 ? "\n%s" : "\nCan't read the linetype file: %s",
                       problem.c_str());
        return es;
    }
    AcDbLinetypeTable* table = nullptr;
    if ((es = getLinetypeTable(table, AcDb::kForWrite)) != Acad::eOk)
        return es;
    if (table->has(def.name.c_str())) {
        table->close();
        return Acad::eOk;
    }
    auto* rec = new AcDbLinetypeTableRecord();
    rec->setName(def.name.c_str());
    rec->setComments(def.description.c_str());
    rec->setDashes(def.dashes);
    AcDbObjectId id;
    es = table->add(id, rec);
    if (es == Acad::eOk) {
        rec->close();
    } else {
        delete rec;
    }
    table->close();
    return es;
}

Acad::ErrorStatus AcDbHostApplicationServices::findFile(std::string& result, const char* fileName) const {
    result.clear();
    if (!fileName || !*fileName)
        return Acad::eInvalidInput;
    // The first entry of the name that is not a folder: one that is no regular file (a named
    // pipe, a device) is found, and its reader refuses it by name rather than the search passing
    // it over for a file further down the path.
    auto isFile = [](const std::string& p) {
        struct stat st {};
        return ::stat(p.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    };
    std::string name = fileName;
    if (name.find('/') != std::string::npos) {
        if (!isFile(name))
            return Acad::eFileNotFound;
        result = name;
        return Acad::eOk;
    }
    for (const auto& folder : supportPath_) {
        std::string candidate = folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
        if (isFile(candidate)) {
            result = candidate;
            return Acad::eOk;
        }
    }
    return Acad::eFileNotFound;
}

AcDbHostApplicationServices* acdbHostApplicationServices() {
    static AcDbHostApplicationServices services;
    return &services;
}
