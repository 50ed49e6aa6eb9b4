// Object ids, the object base class and the open/close protocol of the drawing database.
//
// The database owns every object added to it. Callers reach an object by opening its id for
// read or for write; they get the resident object itself and must close it again. One writer
// or any number of readers at a time: an object open for write cannot be opened again, an
// object open for read cannot be opened for write. Objects that were never added to a database
// are plain heap objects owned by whoever created them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/db/status.h"

class AcDbDatabase;
class AcDbObject;

namespace AcDb {
enum OpenMode { kForRead = 0, kForWrite = 1, kForNotify = 2 };
}

namespace mvk::db {
struct ObjectSlot;
}  // namespace mvk::db

// An object's id: its slot in the database, and which of the slot's objects it is. A slot of an
// erased entity that was freed is used again for a new object; an id kept from before then is
// the old object's still, which reads as erased and opens as such.
class AcDbObjectId {
public:
    AcDbObjectId() = default;
    explicit AcDbObjectId(mvk::db::ObjectSlot* slot);
    static const AcDbObjectId kNull;

    bool isNull() const { return slot_ == nullptr; }
    bool isValid() const { return slot_ != nullptr; }
    bool isErased() const;
    AcDbDatabase* database() const;
    std::uint64_t handle() const;
    // The slot, while it holds this id's object; nullptr otherwise.
    mvk::db::ObjectSlot* slot() const;

    bool operator==(const AcDbObjectId& other) const {
        return slot_ == other.slot_ && generation_ == other.generation_;
    }
    bool operator!=(const AcDbObjectId& other) const { return !(*this == other); }
    bool operator<(const AcDbObjectId& other) const { return handle() < other.handle(); }

private:
    mvk::db::ObjectSlot* slot_ = nullptr;
    std::uint32_t generation_ = 0;
};

using AcDbObjectIdArray = std::vector<AcDbObjectId>;

namespace mvk::db {
// The groups an object belongs to (its persistent reactors). Nearly every object belongs to none
// and then holds a null pointer, not an empty vector's three.
class ReactorList {
public:
    ReactorList() = default;
    ReactorList(const ReactorList& other)
        : list_(other.list_ ? std::make_unique<std::vector<AcDbObjectId>>(*other.list_) : nullptr) {}
    ReactorList& operator=(const ReactorList& other) {
        ReactorList copy(other);
        list_.swap(copy.list_);
        return *this;
    }
    ReactorList(ReactorList&&) noexcept = default;
    ReactorList& operator=(ReactorList&&) noexcept = default;

    const std::vector<AcDbObjectId>& ids() const;
    std::vector<AcDbObjectId>::const_iterator begin() const { return ids().begin(); }
    std::vector<AcDbObjectId>::const_iterator end() const { return ids().end(); }
    void push_back(AcDbObjectId id);
    void clear() { list_.reset(); }
    bool operator==(const ReactorList& other) const { return ids() == other.ids(); }

private:
    std::unique_ptr<std::vector<AcDbObjectId>> list_;
};

// One per object ever added to a database; lives as long as the database. A drawing read from a
// file has one per record of it, a million for a large drawing: the members are ordered so that
// the slot packs into 56 bytes.
struct ObjectSlot {
    AcDbDatabase* database = nullptr;
    std::uint64_t handle = 0;
    AcDbObject* object = nullptr;  // owned by the database
    // The groups the object belongs to, kept with the object so that finding them does not
    // search a map that grows with every placement.
    ReactorList reactors;
    // Set when the object is added, and changed with every change of it (a close after an open
    // for write, an undo or redo that puts another state of it in place): a view that keeps what it made of
    // each object makes again only what changed. Stamps come from one counter of the process
    // (nextChangeStamp), so that no two changes share one, whichever drawing they are in.
    std::uint64_t changeStamp = 0;
    // For a drawing read from a file: the index of the object's record among the kept records
    // (kNew: made since the drawing was read; kInternal: the database's own, never written),
    // and whether it was changed since.
    static constexpr std::int32_t kNew = -1;
    static constexpr std::int32_t kInternal = -2;
    std::int32_t keptRecord = kNew;
    // Steps of the undo history that hold the object's earlier state: while any does, an erased
    // object is kept whole (undo brings it back), never freed.
    int undoPins = 0;
    // How many objects the slot held before its present one.
    std::uint32_t generation = 0;
    bool erased = false;
    bool changedSinceRead = false;
    // Whether the handle is the one its record has in the file it was read from (the first
    // object of a handle, where two were tied to one).
    bool handleOfFile = false;
};
std::uint64_t nextChangeStamp();
}  // namespace mvk::db

inline AcDbObjectId::AcDbObjectId(mvk::db::ObjectSlot* slot)
    : slot_(slot), generation_(slot ? slot->generation : 0) {}
inline mvk::db::ObjectSlot* AcDbObjectId::slot() const {
    return slot_ && slot_->generation == generation_ ? slot_ : nullptr;
}
inline bool AcDbObjectId::isErased() const {
    return slot_ && (slot_->generation != generation_ || slot_->erased);
}
inline AcDbDatabase* AcDbObjectId::database() const {
    return slot_ ? slot_->database : nullptr;
}
inline std::uint64_t AcDbObjectId::handle() const {
    const mvk::db::ObjectSlot* s = slot();
    return s ? s->handle : 0;
}

// Run-time class information, enough for isKindOf and cast.
class AcRxClass {
public:
    AcRxClass(const char* name, const AcRxClass* parent) : name_(name), parent_(parent) {}
    const char* name() const { return name_; }
    const AcRxClass* myParent() const { return parent_; }
    bool isDerivedFrom(const AcRxClass* other) const;

private:
    const char* name_;
    const AcRxClass* parent_;
};

#define MVK_DECLARE_RX_MEMBERS(ClassName)                                                            \
public:                                                                                              \
    static const AcRxClass* desc();                                                                  \
    const AcRxClass* isA() const override {                                                          \
        return desc();                                                                               \
    }                                                                                                \
    static ClassName* cast(AcDbObject* object) {                                                     \
        return object && object->isKindOf(desc()) ? static_cast<ClassName*>(object) : nullptr;       \
    }                                                                                                \
    static const ClassName* cast(const AcDbObject* object) {                                         \
        return object && object->isKindOf(desc()) ? static_cast<const ClassName*>(object) : nullptr; \
    }

#define MVK_DEFINE_RX_MEMBERS(ClassName, ParentName)                \
    const AcRxClass* ClassName::desc() {                            \
        static const AcRxClass cls(#ClassName, ParentName::desc()); \
        return &cls;                                                \
    }

namespace mvk::dxf {
class Writer;
}

class AcDbObject {
public:
    AcDbObject() = default;
    virtual ~AcDbObject();
    static const AcRxClass* desc();
    virtual const AcRxClass* isA() const { return desc(); }
    bool isKindOf(const AcRxClass* cls) const { return isA()->isDerivedFrom(cls); }

    AcDbObjectId objectId() const { return id_; }
    AcDbObjectId ownerId() const { return owner_; }
    AcDbDatabase* database() const { return id_.database(); }
    bool isNewObject() const { return id_.isNull(); }
    bool isErased() const { return id_.isErased(); }
    bool isReadEnabled() const { return readers_ > 0 || writer_; }
    bool isWriteEnabled() const { return writer_ || id_.isNull(); }

    // Erases (or un-erases) the object; it must be open for write.
    Acad::ErrorStatus erase(bool erasing = true);
    // Ends the caller's open. Closing an object that was never added to a database is an error
    // (such objects are deleted by their owner instead).
    Acad::ErrorStatus close();
    Acad::ErrorStatus upgradeOpen();
    Acad::ErrorStatus downgradeOpen();

    // A copy that belongs to no database, with this object's properties.
    virtual AcDbObject* clone() const = 0;
    // A copy of everything the object holds, kept by the undo history and put back in its
    // place; tables, blocks and dictionaries, which are not cloned, copy their lists here.
    virtual AcDbObject* undoCopy() const { return clone(); }
    // Whether an undo copy holds what the object holds now: objects opened for write and left as
    // they were (the role layers made to match settings they already match) make no undo step.
    // Classes that cannot tell say no.
    virtual bool undoStateEquals(const AcDbObject& /*copy*/) const { return false; }

    // Written by the DXF writer of the database (only the subclass data: the writer emits the
    // common header).
    virtual const char* dxfName() const = 0;
    virtual void dxfOutFields(mvk::dxf::Writer& out) const = 0;

protected:
    // A copy is a new object: it has no id and no owner and is not open.
    AcDbObject(const AcDbObject&) {}
    AcDbObject& operator=(const AcDbObject&) = delete;
    // Modifiers call this: a resident object must be open for write.
    bool assertWriteEnabled() const;

private:
    friend class AcDbDatabase;
    friend Acad::ErrorStatus acdbOpenObject(AcDbObject*&, AcDbObjectId, AcDb::OpenMode, bool);
    AcDbObjectId id_;
    AcDbObjectId owner_;
    int readers_ = 0;
    bool writer_ = false;
    bool neverClosed_ = false;  // made and not closed yet
};

Acad::ErrorStatus acdbOpenObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                 bool openErased = false);
Acad::ErrorStatus acdbOpenAcDbObject(AcDbObject*& object, AcDbObjectId id, AcDb::OpenMode mode,
                                     bool openErased = false);

// Opens and checks the class; the wrong class is refused (and the object stays closed).
template <class T>
Acad::ErrorStatus acdbOpenObject(T*& object, AcDbObjectId id, AcDb::OpenMode mode, bool openErased = false) {
    object = nullptr;
    AcDbObject* raw = nullptr;
    Acad::ErrorStatus es = acdbOpenObject(raw, id, mode, openErased);
    if (es != Acad::eOk)
        return es;
    T* typed = T::cast(raw);
    if (!typed) {
        raw->close();
        return Acad::eWrongObjectType;
    }
    object = typed;
    return Acad::eOk;
}
