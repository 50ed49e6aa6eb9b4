/*
 * Carries out the open/close protocol on object slots. acdbOpenObject finds the resident object
 * through the id's slot, refuses vacant or erased slots and conflicting opens, and counts readers
 * or sets the single writer flag; close undoes one of those and, for a writer, stamps the slot and
 * tells the database. upgradeOpen and downgradeOpen switch a sole reader to writer and back. Also
 * defined here: the process-wide change-stamp counter, the lazily allocated reactor list, the
 * class-chain test behind isKindOf, and status names.
 */
#include "platform/db/object.h"

#include <atomic>

#include "platform/db/database.h"

const AcDbObjectId AcDbObjectId::kNull;

// fetch_add returns the value before the add, so the first stamp is 1 and none equals the 0 of a
// slot never stamped.
std::uint64_t mvk::db::nextChangeStamp() {
    // Drawings of different threads (the configurator's) take their stamps from the same counter.
    static std::atomic<std::uint64_t> last{0};
    // Relaxed order is enough: each caller still gets a distinct value, and no other memory is
    // published through the counter.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Fails the build if a new member grows the slot past 56 bytes.
static_assert(sizeof(mvk::db::ObjectSlot) <= 56, "a slot per record of a large drawing: keep it packed");

const std::vector<AcDbObjectId>& mvk::db::ReactorList::ids() const {
    static const std::vector<AcDbObjectId> none;
    // A shared empty vector stands in for a missing list, so callers iterate without any
    // allocation.
    return list_ ? *list_ : none;
}

void mvk::db::ReactorList::push_back(AcDbObjectId id) {
    // The vector is allocated only on the first id pushed.
    if (!list_)
        list_ = std::make_unique<std::vector<AcDbObjectId>>();
    list_->push_back(id);
}

bool AcRxClass::isDerivedFrom(const AcRxClass* other) const {
    // The walk starts at the class itself, so every class counts as derived from itself.
    for (const AcRxClass* c = this; c; c = c->parent_)
        if (c == other)
            return true;
    return false;
}

const AcRxClass* AcDbObject::desc() {
    static const AcRxClass cls("AcDbObject", nullptr);
    return &cls;
}

AcDbObject::~AcDbObject() = default;

bool AcDbObject::assertWriteEnabled() const {
    // Objects never added to a database are always write-enabled, since isWriteEnabled is true for
    // a null id.
    if (isWriteEnabled())
        return true;
    if (AcDbDatabase* db = database())
        db->noteProtocolViolation(isA()->name());
    return false;
}

Acad::ErrorStatus AcDbObject::erase(bool erasing) {
    if (id_.isNull())
        return Acad::eNotInDatabase;
    if (!writer_)
        return Acad::eNotOpenForWrite;
    // Only the slot's flag changes; the effects of erasing follow when the object is closed.
    id_.slot()->erased = erasing;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::close() {
    if (id_.isNull())
        return Acad::eNotInDatabase;
    // Writer and readers never coexist, so checking the writer first decides which open this close
    // ends.
    if (writer_) {
        writer_ = false;
        // Whether this is the first close since the object was made is passed to the database, and
        // the flag is then cleared for later closes.
        const bool first = neverClosed_;
        neverClosed_ = false;
        if (AcDbDatabase* db = database()) {
            db->noteChange();
            db->noteClosedForWrite(this, first);
            // A fresh stamp on every write close, even one that changed nothing, so views rebuild
            // this object.
            id_.slot()->changeStamp = mvk::db::nextChangeStamp();
            // Only objects that came from a file record (keptRecord >= 0) are marked; kNew and
            // kInternal are left alone.
            if (id_.slot()->keptRecord >= 0)
                id_.slot()->changedSinceRead = true;
            if (id_.isErased())
                db->noteClosedErased(id_);
        }
        return Acad::eOk;
    }
    if (readers_ > 0) {
        --readers_;
        return Acad::eOk;
    }
    return Acad::eNotOpenForRead;
}

Acad::ErrorStatus AcDbObject::upgradeOpen() {
    if (writer_)
        return Acad::eOk;
    // Only the sole reader may upgrade: with two readers the other would be reading while this one
    // writes.
    if (readers_ != 1)
        return readers_ == 0 ? Acad::eNotOpenForRead : Acad::eWasOpenedForRead;
    // The database hears of the coming change before write access is granted, the same order as an
    // open for write.
    if (AcDbDatabase* db = database())
        db->noteChanging(id_.slot());
    readers_ = 0;
    writer_ = true;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbObject::downgradeOpen() {
    if (!writer_)
        return Acad::eNotOpenForWrite;
    // The writer becomes one reader; no stamp is taken and the database is not told, unlike a
    // close.
    writer_ = false;
    readers_ = 1;
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased) {
    object = nullptr;
    if (id.isNull())
        return Acad::eNullObjectId;
    mvk::db::ObjectSlot* slot = id.slot();
    // A slot that now holds a later object gives a null slot(), so a stale id reads as erased even
    // with openErased.
    if (!slot || !slot->object)
        return Acad::eWasErased;
    if (slot->erased && !openErased)
        return Acad::eWasErased;
    AcDbObject* obj = slot->object;
    // An object open for write refuses every further open, reads included.
    if (obj->writer_)
        return Acad::eWasOpenedForWrite;
    if (mode == AcDb::kForWrite) {
        if (obj->readers_ > 0)
            return Acad::eWasOpenedForRead;
        if (slot->database)
            slot->database->noteChanging(slot);
        obj->writer_ = true;
    } else {
        ++obj->readers_;
    }
    object = obj;
    return Acad::eOk;
}

Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    return acdbOpenObject(object, id, mode, openErased);
}

Acad::ErrorStatus acdbOpenAcDbEntity(AcDbEntity*& entity, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased) {
    // Goes through the template overload, which closes the object again and answers
    // eWrongObjectType when it is not an entity.
    return acdbOpenObject(entity, id, mode, openErased);
}

const char* acadErrorStatusText(Acad::ErrorStatus status) {
    // Each listed code returns its own name, spelled by the macro.
    switch (status) {
#define MVK_STATUS(name) \
    case Acad::name:     \
        return #name;
        MVK_STATUS(eOk)
        MVK_STATUS(eNotImplementedYet)
        MVK_STATUS(eNotApplicable)
        MVK_STATUS(eInvalidInput)
        MVK_STATUS(eNullObjectId)
        MVK_STATUS(eNullObjectPointer)
        MVK_STATUS(eKeyNotFound)
        MVK_STATUS(eDuplicateKey)
        MVK_STATUS(eInvalidIndex)
        MVK_STATUS(eWrongObjectType)
        MVK_STATUS(eNotOpenForRead)
        MVK_STATUS(eNotOpenForWrite)
        MVK_STATUS(eWasErased)
        MVK_STATUS(eWasOpenedForRead)
        MVK_STATUS(eWasOpenedForWrite)
        MVK_STATUS(eNotInDatabase)
        MVK_STATUS(eAlreadyInDb)
        MVK_STATUS(eWrongDatabase)
        MVK_STATUS(eNoDatabase)
        MVK_STATUS(eInvalidSymbolTableName)
        MVK_STATUS(eUndefinedLineType)
        MVK_STATUS(eFileNotFound)
        MVK_STATUS(eFileAccessErr)
        MVK_STATUS(eInvalidLinetypeFile)
        MVK_STATUS(eFileWriteError)
        MVK_STATUS(eNotClosedLoop)
        MVK_STATUS(eUnknownHatchPattern)
        MVK_STATUS(eDegenerateGeometry)
        MVK_STATUS(eAppLocked)
#undef MVK_STATUS
    }
    // Values outside the enumeration fall through the switch to here.
    return "eUnknownStatus";
}
