// Symbol tables (blocks, layers, linetypes), dictionaries and groups.
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/entities.h"
#include "platform/db/object.h"

namespace mvk::db {
// Symbol names compare without regard to letter case, as the host's tables do.
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const;
};
}  // namespace mvk::db

class AcDbSymbolTableRecord : public AcDbObject {
    MVK_DECLARE_RX_MEMBERS(AcDbSymbolTableRecord)
public:
    const std::string& getName() const { return name_; }
    Acad::ErrorStatus getName(const char*& name) const {
        name = name_.c_str();
        return Acad::eOk;
    }
    Acad::ErrorStatus setName(const char* name);

protected:
    AcDbSymbolTableRecord() = default;
    AcDbSymbolTableRecord(const AcDbSymbolTableRecord&) = default;

private:
    std::string name_;
};

class AcDbSymbolTable : public AcDbObject {
    MVK_DECLARE_RX_MEMBERS(AcDbSymbolTable)
public:
    // Finds a record's id by name; erased records only when asked for.
    Acad::ErrorStatus getAt(const char* name, AcDbObjectId& id, bool getErasedRecord = false) const;
    bool has(const char* name) const;
    // The same for an entity's layer or linetype: an interned name finds its record's list
    // without comparing texts, once the table has found it by its text (every entity appended
    // asks for its layer and linetype).
    bool has(const mvk::db::InternedName& name) const;
    // Adds a new record (the table must be open for write); the record stays open for write.
    Acad::ErrorStatus add(AcDbObjectId& id, AcDbSymbolTableRecord* record);
    Acad::ErrorStatus add(AcDbSymbolTableRecord* record) {
        AcDbObjectId id;
        return add(id, record);
    }
    // Ids of the records in the order they were added (erased ones included).
    const std::vector<AcDbObjectId>& recordIds() const { return order_; }
    bool undoStateEquals(const AcDbObject& copy) const override {
        auto* other = cast(&copy);
        return other && other->order_ == order_;
    }

    AcDbObject* clone() const override { return nullptr; }  // tables are not copied
    void dxfOutFields(mvk::dxf::Writer&) const override {}

protected:
    AcDbSymbolTable() = default;
    // Opens the record of that name (erased ones only when asked for).
    template <class R>
    Acad::ErrorStatus openRecord(const char* name, R*& record, AcDb::OpenMode mode, bool openErased) const {
        record = nullptr;
        AcDbObjectId id;
        Acad::ErrorStatus es = getAt(name, id, openErased);
        if (es != Acad::eOk)
            return es;
        return acdbOpenObject(record, id, mode, openErased);
    }

private:
    using ByName = std::map<std::string, std::vector<AcDbObjectId>, mvk::db::NoCaseLess>;
    static bool anyLive(const std::vector<AcDbObjectId>& ids);
    ByName byName_;
    std::vector<AcDbObjectId> order_;
    // The names asked for last, each with its list of records (nullptr: none of that name). The
    // lists stay where they are in the map; a record added may give a name a list: add forgets
    // them all.
    struct Recent {
        const std::string* name = nullptr;
        const std::vector<AcDbObjectId>* ids = nullptr;
    };
    mutable std::array<Recent, 4> recent_{};
    mutable std::size_t nextRecent_ = 0;
};

class AcDbBlockTableRecord : public AcDbSymbolTableRecord {
    MVK_DECLARE_RX_MEMBERS(AcDbBlockTableRecord)
public:
    AcDbBlockTableRecord() = default;
    // Adds the entity to the drawing and to this block (which must be open for write). The
    // entity's layer and linetype must exist in the drawing. On success the entity is resident
    // and open for write: the caller closes it.
    Acad::ErrorStatus appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity);
    Acad::ErrorStatus appendAcDbEntity(AcDbEntity* entity) {
        AcDbObjectId id;
        return appendAcDbEntity(id, entity);
    }
    // Entity ids in drawing order; ids of erased entities may still be among them.
    const std::vector<AcDbObjectId>& entityIds() const { return entities_; }
    // Bookkeeping of the database when it frees an erased entity of this block: the ids of
    // freed entities are swept out once they outnumber the live ones.
    void noteEntityDropped();

    AcDbObject* clone() const override { return nullptr; }
    AcDbObject* undoCopy() const override { return new AcDbBlockTableRecord(*this); }
    // The same live entities (the ids of erased ones are bookkeeping).
    bool undoStateEquals(const AcDbObject& copy) const override;
    const char* dxfName() const override { return "BLOCK_RECORD"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    std::vector<AcDbObjectId> entities_;
    std::size_t dropped_ = 0;
};

constexpr const char* ACDB_MODEL_SPACE = "*Model_Space";
constexpr const char* ACDB_PAPER_SPACE = "*Paper_Space";

class AcDbBlockTable : public AcDbSymbolTable {
    MVK_DECLARE_RX_MEMBERS(AcDbBlockTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbBlockTableRecord*& record, AcDb::OpenMode mode,
                            bool openErasedRecord = false) const {
        return openRecord(name, record, mode, openErasedRecord);
    }
    AcDbObject* undoCopy() const override { return new AcDbBlockTable(*this); }
    const char* dxfName() const override { return "BLOCK_RECORD"; }
};

class AcDbLinetypeTableRecord : public AcDbSymbolTableRecord {
    MVK_DECLARE_RX_MEMBERS(AcDbLinetypeTableRecord)
public:
    AcDbLinetypeTableRecord() = default;
    const std::string& comments() const { return comments_; }
    Acad::ErrorStatus setComments(const char* text);
    // Dashes: positive = drawn, negative = gap, 0 = dot.
    int numDashes() const { return static_cast<int>(dashes_.size()); }
    double dashLengthAt(int index) const { return dashes_.at(static_cast<std::size_t>(index)); }
    Acad::ErrorStatus setDashes(const std::vector<double>& dashes);
    const std::vector<double>& dashes() const { return dashes_; }
    double patternLength() const;

    AcDbObject* clone() const override { return new AcDbLinetypeTableRecord(*this); }
    bool undoStateEquals(const AcDbObject& copy) const override {
        auto* other = cast(&copy);
        return other && other->getName() == getName() && other->comments_ == comments_ &&
               other->dashes_ == dashes_;
    }
    const char* dxfName() const override { return "LTYPE"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    std::string comments_;
    std::vector<double> dashes_;
};

class AcDbLinetypeTable : public AcDbSymbolTable {
    MVK_DECLARE_RX_MEMBERS(AcDbLinetypeTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbLinetypeTableRecord*& record, AcDb::OpenMode mode,
                            bool openErasedRecord = false) const {
        return openRecord(name, record, mode, openErasedRecord);
    }
    AcDbObject* undoCopy() const override { return new AcDbLinetypeTable(*this); }
    const char* dxfName() const override { return "LTYPE"; }
};

class AcDbLayerTableRecord : public AcDbSymbolTableRecord {
    MVK_DECLARE_RX_MEMBERS(AcDbLayerTableRecord)
public:
    AcDbLayerTableRecord() = default;
    AcCmColor color() const { return color_; }
    Acad::ErrorStatus setColor(const AcCmColor& color);
    AcDbObjectId linetypeObjectId() const { return linetype_; }
    Acad::ErrorStatus setLinetypeObjectId(AcDbObjectId id);
    // A layer turned off keeps its colour; the file marks it with a negative colour number.
    bool isOff() const { return off_; }
    Acad::ErrorStatus setIsOff(bool off);

    AcDbObject* clone() const override { return new AcDbLayerTableRecord(*this); }
    bool undoStateEquals(const AcDbObject& copy) const override {
        auto* other = cast(&copy);
        return other && other->getName() == getName() && other->color_.colorIndex() == color_.colorIndex() &&
               other->linetype_ == linetype_ && other->off_ == off_;
    }
    const char* dxfName() const override { return "LAYER"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    AcCmColor color_;
    AcDbObjectId linetype_;
    bool off_ = false;
};

class AcDbLayerTable : public AcDbSymbolTable {
    MVK_DECLARE_RX_MEMBERS(AcDbLayerTable)
public:
    using AcDbSymbolTable::getAt;
    Acad::ErrorStatus getAt(const char* name, AcDbLayerTableRecord*& record, AcDb::OpenMode mode,
                            bool openErasedRecord = false) const {
        return openRecord(name, record, mode, openErasedRecord);
    }
    AcDbObject* undoCopy() const override { return new AcDbLayerTable(*this); }
    const char* dxfName() const override { return "LAYER"; }
};

// A name-to-object map owned by the drawing (the group dictionary is one).
class AcDbDictionary : public AcDbObject {
    MVK_DECLARE_RX_MEMBERS(AcDbDictionary)
public:
    AcDbDictionary() = default;
    // Adds the object under the key (the dictionary must be open for write). An object that
    // does not belong to the drawing yet is added to it and stays open for write. A key "*"
    // makes a new anonymous key ("*A1", ...).
    Acad::ErrorStatus setAt(const char* key, AcDbObject* object, AcDbObjectId& id);
    Acad::ErrorStatus getAt(const char* key, AcDbObjectId& id) const;
    bool has(const char* key) const;
    Acad::ErrorStatus remove(const char* key);
    unsigned int numEntries() const { return static_cast<unsigned int>(entries_.size()); }
    // Keys and ids in key order.
    std::vector<std::pair<std::string, AcDbObjectId>> entries() const;
    // The key under which the object is stored, empty when it is not here.
    std::string keyOf(AcDbObjectId id) const;
    // Renames an entry to a fresh anonymous key and returns it.
    std::string makeAnonymousKey(AcDbObjectId id);
    // Bookkeeping of the database: the entry of an object it frees goes.
    void forgetObject(AcDbObjectId id);

    AcDbObject* clone() const override { return nullptr; }
    AcDbObject* undoCopy() const override { return new AcDbDictionary(*this); }
    // The same entries of live objects.
    bool undoStateEquals(const AcDbObject& copy) const override;
    const char* dxfName() const override { return "DICTIONARY"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    void erase(std::map<std::string, AcDbObjectId, mvk::db::NoCaseLess>::iterator entry);
    std::map<std::string, AcDbObjectId, mvk::db::NoCaseLess> entries_;
    // The key of each object, so that finding it does not walk the whole dictionary (the group
    // dictionary gains a group with every placement all session).
    std::unordered_map<const mvk::db::ObjectSlot*, std::string> keys_;
    // The number of the last anonymous key given out: the next one is fresh without a search.
    int anonymousCounter_ = 0;
};

// A named or anonymous set of entities.
class AcDbGroup : public AcDbObject {
    MVK_DECLARE_RX_MEMBERS(AcDbGroup)
public:
    explicit AcDbGroup(const char* description = nullptr, bool selectable = true);
    Acad::ErrorStatus setDescription(const char* description);
    const std::string& description() const { return description_; }
    // Makes the group anonymous: its key in the group dictionary becomes "*A<n>".
    Acad::ErrorStatus setAnonymous();
    bool isAnonymous() const { return anonymous_; }
    bool isSelectable() const { return selectable_; }
    // Adds an entity of the same drawing (the group must be open for write).
    Acad::ErrorStatus append(AcDbObjectId id);
    unsigned int numEntities() const { return static_cast<unsigned int>(ids_.size()); }
    const std::vector<AcDbObjectId>& allEntityIds() const { return ids_; }
    // Bookkeeping of the database when it frees an erased member.
    void forgetMember(AcDbObjectId id);

    AcDbObject* clone() const override { return new AcDbGroup(*this); }
    bool undoStateEquals(const AcDbObject& copy) const override {
        auto* other = cast(&copy);
        return other && other->description_ == description_ && other->selectable_ == selectable_ &&
               other->anonymous_ == anonymous_ && other->ids_ == ids_;
    }
    const char* dxfName() const override { return "GROUP"; }
    void dxfOutFields(mvk::dxf::Writer& out) const override;

private:
    std::string description_;
    bool selectable_ = true;
    bool anonymous_ = false;
    std::vector<AcDbObjectId> ids_;
};
