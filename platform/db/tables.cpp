/*
 * Symbol tables, block records, dictionaries and groups of the drawing database. A symbol table
 * maps each name, in any letter case, to every record ever added under it, erased ones included,
 * so lookups look for the latest live one; a small cache of interned names makes the layer and
 * linetype checks of appendAcDbEntity cheap. A dictionary keeps its key-to-id map and a reverse
 * map from slot to key in step, so an object sits under one key only. Groups hold entity ids and
 * register themselves as reactors of them. The undoStateEquals overrides compare only live ids, so
 * that an object opened for write and left unchanged makes no undo step.
 */
#include "platform/db/tables.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "platform/db/database.h"
#include "platform/db/dxf_writer.h"

// Each class's desc() names its parent here, which is the chain that isKindOf and cast walk.
MVK_DEFINE_RX_MEMBERS(AcDbSymbolTableRecord, AcDbObject)
MVK_DEFINE_RX_MEMBERS(AcDbSymbolTable, AcDbObject)
MVK_DEFINE_RX_MEMBERS(AcDbBlockTableRecord, AcDbSymbolTableRecord)
MVK_DEFINE_RX_MEMBERS(AcDbBlockTable, AcDbSymbolTable)
MVK_DEFINE_RX_MEMBERS(AcDbLinetypeTableRecord, AcDbSymbolTableRecord)
MVK_DEFINE_RX_MEMBERS(AcDbLinetypeTable, AcDbSymbolTable)
MVK_DEFINE_RX_MEMBERS(AcDbLayerTableRecord, AcDbSymbolTableRecord)
MVK_DEFINE_RX_MEMBERS(AcDbLayerTable, AcDbSymbolTable)
MVK_DEFINE_RX_MEMBERS(AcDbDictionary, AcDbObject)
MVK_DEFINE_RX_MEMBERS(AcDbGroup, AcDbObject)

bool mvk::db::NoCaseLess::operator()(const std::string& a, const std::string& b) const {
    // "Walls" and "WALLS" compare equal, so they are one key in byName_ and in dictionary entries.
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

Acad::ErrorStatus AcDbSymbolTableRecord::setName(const char* name) {
    // The names the file format can hold; a leading '*' marks the reserved names of blocks
    // (*Model_Space, anonymous blocks), the rest of such a name follows the same rules. No layer
    // or linetype has one: such a name is refused here rather than when the drawing is saved.
    const bool reservedAllowed = dynamic_cast<const AcDbBlockTableRecord*>(this) != nullptr;
    // A refused name leaves name_ unchanged.
    if (!name || !mvk::dxf::Writer::validSymbolName(name, reservedAllowed))
        return Acad::eInvalidSymbolTableName;
    assertWriteEnabled();
    name_ = name;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbSymbolTable::getAt(const char* name, AcDbObjectId& id, bool getErasedRecord) const {
    id = AcDbObjectId::kNull;
    if (!name)
        return Acad::eInvalidInput;
    auto it = byName_.find(name);
    if (it == byName_.end())
        return Acad::eKeyNotFound;
    // The live record wins; an erased one only when asked for.
    for (auto rit = it->second.rbegin(); rit != it->second.rend(); ++rit) {
        if (!rit->isErased()) {
            id = *rit;
            return Acad::eOk;
        }
    }
    // With getErasedRecord and no live record, the newest erased one is answered.
    if (getErasedRecord && !it->second.empty()) {
        id = it->second.back();
        return Acad::eOk;
    }
    return Acad::eKeyNotFound;
}

bool AcDbSymbolTable::has(const char* name) const {
    AcDbObjectId id;
    // Counts live records only, as getAt without getErasedRecord.
    return getAt(name, id) == Acad::eOk;
}

bool AcDbSymbolTable::anyLive(const std::vector<AcDbObjectId>& ids) {
    return std::any_of(ids.begin(), ids.end(), [](const AcDbObjectId& id) { return !id.isErased(); });
}

bool AcDbSymbolTable::has(const mvk::db::InternedName& name) const {
    // Whether a record of the name is live is asked every time: records are erased and brought
    // back without the table.
    for (const Recent& r : recent_)
        if (r.name == &name.str())
            return r.ids && anyLive(*r.ids);
    auto it = byName_.find(name.str());
    const std::vector<AcDbObjectId>* ids = it == byName_.end() ? nullptr : &it->second;
    // A miss is cached too, as a null vector; slots are replaced in turn, round-robin.
    recent_[nextRecent_] = {&name.str(), ids};
    nextRecent_ = (nextRecent_ + 1) % recent_.size();
    return ids && anyLive(*ids);
}

Acad::ErrorStatus AcDbSymbolTable::add(AcDbObjectId& id, AcDbSymbolTableRecord* record) {
    id = AcDbObjectId::kNull;
    if (!record)
        return Acad::eNullObjectPointer;
    if (isNewObject())
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!record->isNewObject())
        return Acad::eAlreadyInDb;
    const std::string& name = record->getName();
    if (name.empty())
        return Acad::eInvalidSymbolTableName;
    // Only a live record blocks the name: once all records of "DOORS" are erased, a new "Doors"
    // joins the same vector and getAt then finds it first.
    if (has(name.c_str()))
        return Acad::eDuplicateKey;
    // addObject gives the database ownership of the record and sets this table as its owner.
    id = database()->addObject(record, objectId());
    byName_[name].push_back(id);
    // The cache is emptied because a name cached as missing may exist now.
    recent_.fill({});
    // order_ keeps the records in the order they were added.
    order_.push_back(id);
    return Acad::eOk;
}

Acad::ErrorStatus AcDbBlockTableRecord::appendAcDbEntity(AcDbObjectId& id, AcDbEntity* entity) {
    id = AcDbObjectId::kNull;
    if (!entity)
        return Acad::eNullObjectPointer;
    if (isNewObject())
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (!entity->isNewObject())
        return Acad::eAlreadyInDb;
    AcDbDatabase* db = database();
    AcDbLayerTable* layers = nullptr;
    // Both tables are opened only for read and closed again before the entity is added.
    if (Acad::ErrorStatus es = db->getLayerTable(layers, AcDb::kForRead); es != Acad::eOk)
        return es;
    bool layerKnown = layers->has(entity->layerName());
    layers->close();
    if (!layerKnown)
        return Acad::eKeyNotFound;
    AcDbLinetypeTable* linetypes = nullptr;
    if (Acad::ErrorStatus es = db->getLinetypeTable(linetypes, AcDb::kForRead); es != Acad::eOk)
        return es;
    bool linetypeKnown = linetypes->has(entity->linetypeName());
    linetypes->close();
    if (!linetypeKnown)
        return Acad::eUndefinedLineType;
    id = db->addObject(entity, objectId());
    entities_.push_back(id);
    return Acad::eOk;
}

void AcDbBlockTableRecord::noteEntityDropped() {
    // Drops are counted and the list is swept only once they exceed half of it: with 10 entities,
    // the sixth drop (12 > 10) sweeps, so each sweep is paid for by many drops.
    if (++dropped_ * 2 <= entities_.size())
        return;
    // Keeps only ids whose slot still holds their object: a reused slot (generation changed) or an
    // emptied one removes the id.
    std::erase_if(entities_, [](const AcDbObjectId& id) { return !id.slot() || !id.slot()->object; });
    dropped_ = 0;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setComments(const char* text) {
    assertWriteEnabled();
    // A null text clears the comments.
    comments_ = text ? text : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLinetypeTableRecord::setDashes(const std::vector<double>& dashes) {
    assertWriteEnabled();
    dashes_ = dashes;
    return Acad::eOk;
}

double AcDbLinetypeTableRecord::patternLength() const {
    double total = 0;
    // Gaps are negative, so the sum of magnitudes is the length of one repeat: {0.5, -0.25, 0,
    // -0.25} gives 1.0.
    for (double d : dashes_)
        total += d < 0 ? -d : d;
    return total;
}

Acad::ErrorStatus AcDbLayerTableRecord::setIsOff(bool off) {
    assertWriteEnabled();
    off_ = off;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setColor(const AcCmColor& color) {
    assertWriteEnabled();
    color_ = color;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbLayerTableRecord::setLinetypeObjectId(AcDbObjectId id) {
    // Only a null id is refused; the id is not checked here to be a linetype.
    if (id.isNull())
        return Acad::eNullObjectId;
    assertWriteEnabled();
    linetype_ = id;
    return Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::setAt(const char* key, AcDbObject* object, AcDbObjectId& id) {
    id = AcDbObjectId::kNull;
    // Null and empty keys are refused; "*" asks for a made-up anonymous key.
    if (!key || !*key)
        return Acad::eInvalidInput;
    if (!object)
        return Acad::eNullObjectPointer;
    if (isNewObject())
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    // An object of another database is refused; one already in this database may be filed under
    // the key.
    if (!object->isNewObject() && object->database() != database())
        return Acad::eWrongDatabase;
    std::string name = key;
    if (name == "*") {
        do {  // a drawing read from a file may hold "*A<n>" keys already
            // Counts up until the key is free, e.g. *A4 when *A3 already exists.
            name = "*A" + std::to_string(++anonymousCounter_);
        } while (entries_.count(name));
    }
    auto existing = entries_.find(name);
    if (existing != entries_.end()) {
        // The key now names the new object; the one it named before is erased.
        if (existing->second.slot())
            existing->second.slot()->erased = true;
        erase(existing);
    }
    // A new object is added to the database with the dictionary as owner; a resident one keeps its
    // id.
    id = object->isNewObject() ? database()->addObject(object, objectId()) : object->objectId();
    if (auto old = keys_.find(id.slot()); old != keys_.end())
        entries_.erase(old->second);  // an object is stored under one key only
    entries_[name] = id;
    keys_[id.slot()] = name;
    return Acad::eOk;
}

void AcDbDictionary::erase(std::map<std::string, AcDbObjectId, mvk::db::NoCaseLess>::iterator entry) {
    // Removes the entry from both maps together so that key and slot lookups keep agreeing.
    keys_.erase(entry->second.slot());
    entries_.erase(entry);
}

Acad::ErrorStatus AcDbDictionary::getAt(const char* key, AcDbObjectId& id) const {
    id = AcDbObjectId::kNull;
    if (!key)
        return Acad::eInvalidInput;
    auto it = entries_.find(key);
    // An entry whose object is erased answers as missing, though it stays in the map.
    if (it == entries_.end() || it->second.isErased())
        return Acad::eKeyNotFound;
    id = it->second;
    return Acad::eOk;
}

bool AcDbDictionary::has(const char* key) const {
    AcDbObjectId id;
    return getAt(key, id) == Acad::eOk;
}

Acad::ErrorStatus AcDbDictionary::remove(const char* key) {
    // Drops the entry only; the object is not erased.
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    auto entry = key ? entries_.find(key) : entries_.end();
    if (entry == entries_.end())
        return Acad::eKeyNotFound;
    erase(entry);
    return Acad::eOk;
}

std::vector<std::pair<std::string, AcDbObjectId>> AcDbDictionary::entries() const {
    // A snapshot in key order, ignoring case, with erased objects included.
    return {entries_.begin(), entries_.end()};
}

std::string AcDbDictionary::keyOf(AcDbObjectId id) const {
    auto it = keys_.find(id.slot());
    // An empty string when the object is filed under no key.
    return it == keys_.end() ? std::string() : it->second;
}

void AcDbDictionary::forgetObject(AcDbObjectId id) {
    auto known = keys_.find(id.slot());
    if (known == keys_.end())
        return;
    // Drops the entry without erasing the object, unlike setAt replacing a key.
    entries_.erase(known->second);
    keys_.erase(known);
}

std::string AcDbDictionary::makeAnonymousKey(AcDbObjectId id) {
    auto known = keys_.find(id.slot());
    if (known == keys_.end())
        return {};
    const std::string& old = known->second;
    // A key already of the "*A..." form, either case of A, is kept as it is.
    if (old.size() > 2 && old[0] == '*' && (old[1] == 'A' || old[1] == 'a'))
        return old;
    // Renames, e.g. "Doors" becomes "*A3" when the counter stood at 2 and *A3 is free; an object
    // not in the dictionary gets an empty string and nothing changes.
    entries_.erase(old);
    std::string name;
    do {  // a key "*A<n>" set by hand may be taken already
        name = "*A" + std::to_string(++anonymousCounter_);
    } while (entries_.count(name));
    entries_[name] = id;
    known->second = name;
    return name;
}

AcDbGroup::AcDbGroup(const char* description, bool selectable)
    : description_(description ? description : ""), selectable_(selectable) {}

Acad::ErrorStatus AcDbGroup::setDescription(const char* description) {
    assertWriteEnabled();
    description_ = description ? description : "";
    return Acad::eOk;
}

Acad::ErrorStatus AcDbGroup::setAnonymous() {
    if (isNewObject())
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    // The group dictionary renames its entry itself: that is bookkeeping of the drawing, not
    // an edit the caller has to open the dictionary for.
    mvk::db::ObjectSlot* ownerSlot = ownerId().slot();
    // The owner must be a dictionary; otherwise eNotInDatabase is answered, as if the group were
    // not filed.
    AcDbDictionary* dict = ownerSlot ? AcDbDictionary::cast(ownerSlot->object) : nullptr;
    if (!dict)
        return Acad::eNotInDatabase;
    // The database is told of the owner's change before the rename, in the same order as an open
    // for write.
    database()->noteChanging(ownerSlot);
    dict->makeAnonymousKey(objectId());
    anonymous_ = true;
    return Acad::eOk;
}

void AcDbGroup::forgetMember(AcDbObjectId id) {
    // Removes every occurrence of the id.
    std::erase(ids_, id);
}

Acad::ErrorStatus AcDbGroup::append(AcDbObjectId id) {
    if (id.isNull())
        return Acad::eNullObjectId;
    if (isNewObject())
        return Acad::eNotInDatabase;
    if (!isWriteEnabled())
        return Acad::eNotOpenForWrite;
    if (id.database() != database())
        return Acad::eWrongDatabase;
    // Only entities may be members; a slot without an object is refused too.
    if (!id.slot()->object || !AcDbEntity::cast(id.slot()->object))
        return Acad::eWrongObjectType;
    // An entity already in the group is refused with eAlreadyInDb.
    for (const auto& existing : ids_)
        if (existing == id)
            return Acad::eAlreadyInDb;
    ids_.push_back(id);
    // Records the group as a reactor of the entity, which is what ties the entity back to its
    // groups.
    database()->addReactor(id, objectId());
    return Acad::eOk;
}

namespace {
// The items whose objects are not erased, in order.
template <class Range, class IdOf>
std::vector<AcDbObjectId> liveIds(const Range& items, IdOf idOf) {
    // Collected in the order of the range; for a dictionary that is key order.
    std::vector<AcDbObjectId> live;
    for (const auto& item : items)
        if (!idOf(item).isErased())
            live.push_back(idOf(item));
    return live;
}
}  // namespace

bool AcDbBlockTableRecord::undoStateEquals(const AcDbObject& copy) const {
    auto* other = cast(&copy);
    auto id = [](const AcDbObjectId& i) { return i; };
    // Only the name and the live entities, in order, are compared, so dropped ids still in either
    // list do not count.
    return other && other->getName() == getName() && liveIds(other->entities_, id) == liveIds(entities_, id);
}

bool AcDbDictionary::undoStateEquals(const AcDbObject& copy) const {
    auto* other = cast(&copy);
    if (!other)
        return false;
    auto id = [](const auto& entry) { return entry.second; };
    // Equal sequences in key order with the same ids can still hide a rename that keeps the order,
    // e.g. "Doors" to "Doorz"; the loop below compares each live object's key.
    if (liveIds(other->entries_, id) != liveIds(entries_, id))
        return false;
    for (const auto& [key, value] : entries_)
        if (!value.isErased() && other->keyOf(value) != key)
            return false;
    return true;
}
