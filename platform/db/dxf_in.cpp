// DXF input: the file is cut into records and kept whole (dxf_kept.h); the records the database
// models become its objects, with the handles the file gave them. Everything the database does
// not model stays a kept record and goes back into the file as it came.
//
// Modelled: the layer and linetype tables' records, the model-space entities of the kinds the
// platform has (line, lightweight polyline, circle, arc, ellipse, text, hatch) and the groups of
// the group dictionary. A modelled record whose values are not what the format says (a point
// that is no number, a handle that is no handle) makes the file damaged: it is refused with the
// line. A record the database cannot represent faithfully (an arc in another plane, a hatch
// with spline edges, an entity on a layer the table does not have) is kept instead of modelled.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/db/database.h"
#include "platform/db/dxf_audit.h"
#include "platform/db/dxf_fields.h"
#include "platform/db/dxf_kept.h"
#include "platform/db/dxf_reader.h"
#include "platform/db/run_sort.h"
#include "platform/win/codepage.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::db {

std::vector<std::pair<int, std::string_view>> keptTags(std::string_view text) {
    std::vector<std::pair<int, std::string_view>> tags;
    dxf::TagReader reader(text);
    dxf::Tag tag;
    while (reader.next(tag))
        tags.emplace_back(tag.code, tag.value);
    return tags;
}

void appendKeptTag(std::string& text, int code, std::string_view value) {
    char buf[8];
    int n = std::snprintf(buf, sizeof buf, "%3d\n", code);
    text.append(buf, static_cast<std::size_t>(n));
    text.append(value);
    text.push_back('\n');
}

std::string releaseOfVersion(const std::string& version) {
    static const std::map<std::string, std::string> kReleases = {
        {"AC1006", "R10"},  {"AC1009", "R12"},  {"AC1012", "R13"},  {"AC1014", "R14"},  {"AC1015", "2000"},
        {"AC1018", "2004"}, {"AC1021", "2007"}, {"AC1024", "2010"}, {"AC1027", "2013"}, {"AC1032", "2018"},
    };
    auto it = kReleases.find(version);
    return it == kReleases.end() ? version : it->second;
}

namespace {

using Tags = std::vector<dxf::Tag>;

// Where each group code first occurs among a record's tags, noted as the tags are read: a
// field is then found without a pass over the record for every code asked for. The stamps say
// which record an entry belongs to, so the table is not cleared between records.
class FirstOfCode {
public:
    void clear() {
        if (++generation_ == 0) {
            stamp_.fill(0);
            generation_ = 1;
        }
    }
    void note(int code, std::size_t at) {
        const auto c = static_cast<std::size_t>(code);
        if (c < stamp_.size() && stamp_[c] != generation_) {
            stamp_[c] = generation_;
            at_[c] = static_cast<std::uint32_t>(at);
        }
    }
    std::optional<std::size_t> at(int code) const {
        const auto c = static_cast<std::size_t>(code);
        if (c >= stamp_.size() || stamp_[c] != generation_)
            return std::nullopt;
        return at_[c];
    }

private:
    static constexpr std::size_t kCodes = 1072;  // the tag reader takes codes 0 to 1071
    std::array<std::uint32_t, kCodes> stamp_{};
    std::array<std::uint32_t, kCodes> at_{};
    std::uint32_t generation_ = 0;
};

// A modelled record's tags with checked access to its values.
class Fields {
public:
    Fields(const Tags& tags, const FirstOfCode& first, std::string_view type, std::string& error)
        : tags_(tags), first_(first), type_(type), error_(error) {}
    const Tags& tags() const { return tags_; }
    const dxf::Tag* find(int code) const {
        const auto at = first_.at(code);
        return at ? &tags_[*at] : nullptr;
    }
    bool has(int code) const { return find(code) != nullptr; }
    // The first value of the code as a number; the default when absent; nothing (and the file
    // refused) when present and no number.
    std::optional<double> real(int code, double fallback) const {
        const dxf::Tag* t = find(code);
        return t ? real(*t) : fallback;
    }
    std::optional<double> real(const dxf::Tag& t) const {
        double v = 0;
        if (dxf::parseReal(t.value, v))
            return v;
        bad(t, "a number");
        return std::nullopt;
    }
    std::optional<long long> integer(int code, long long fallback) const {
        const dxf::Tag* t = find(code);
        return t ? integer(*t) : fallback;
    }
    std::optional<long long> integer(const dxf::Tag& t) const {
        long long v = 0;
        if (dxf::parseInteger(t.value, v))
            return v;
        // Some writers put integers as reals ("1.0").
        double d = 0;
        if (dxf::parseReal(t.value, d) && d == std::floor(d) && std::fabs(d) < 9e15)
            return static_cast<long long>(d);
        bad(t, "a whole number");
        return std::nullopt;
    }
    std::optional<AcGePoint3d> point(int code, bool required = true) const {
        const dxf::Tag* x = find(code);
        if (!x) {
            if (required)
                missing(code);
            return required ? std::nullopt : std::optional<AcGePoint3d>(AcGePoint3d());
        }
        auto px = real(*x);
        auto py = real(code + 10, 0.0);
        auto pz = real(code + 20, 0.0);
        if (!px || !py || !pz)
            return std::nullopt;
        return AcGePoint3d(*px, *py, *pz);
    }
    void missing(int code) const {
        if (error_.empty())
            error_ = where(tags_.empty() ? 0 : tags_.front().line) + std::string(type_) +
                     " has no group code " + std::to_string(code);
    }
    void bad(const dxf::Tag& t, const char* what) const {
        if (error_.empty()) {
            std::string shown;
            for (unsigned char c : t.value.substr(0, 40))
                shown += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
            error_ = where(t.line) + std::string(type_) + ": group code " + std::to_string(t.code) +
                     " needs " + what + ", not \"" + shown + "\"";
        }
    }
    static std::string where(std::size_t line) { return "line " + std::to_string(line) + ": "; }
    bool ok() const { return error_.empty(); }

private:
    const Tags& tags_;
    const FirstOfCode& first_;  // of tags_
    std::string_view type_;
    std::string& error_;
};

// A size in the largest binary unit that gives a whole number ("2 GiB", "640 KiB").
std::string sizeText(std::size_t bytes) {
    for (const auto& [shift, unit] : {std::pair<int, const char*>{30, "GiB"}, {20, "MiB"}, {10, "KiB"}})
        if (bytes >= (std::size_t{1} << shift) && bytes % (std::size_t{1} << shift) == 0)
            return std::to_string(bytes >> shift) + " " + unit;
    return std::to_string(bytes) + " bytes";
}

// A field's value from its tag (the fallback when there is none); false, and the file refused,
// when the value is not of the field's kind.
bool readField(const Fields& f, const dxf_fields::Field& field, const dxf::Tag* t, dxf_fields::Value& v) {
    v.given = t != nullptr;
    switch (field.kind) {
        case dxf_fields::Kind::Text:
        case dxf_fields::Kind::Name:
        case dxf_fields::Kind::Keyword:
            v.text = t ? t->value : field.word;
            return true;
        case dxf_fields::Kind::Integer: {
            const auto value =
                t ? f.integer(*t) : std::optional<long long>(static_cast<long long>(field.fallback));
            if (value)
                v.integer = *value;
            return value.has_value();
        }
        case dxf_fields::Kind::Real:
        case dxf_fields::Kind::Angle: {
            const auto value = t ? f.real(*t) : std::optional<double>(field.fallback);
            if (value)
                v.number = field.kind == dxf_fields::Kind::Angle ? *value * M_PI / 180.0 : *value;
            return value.has_value();
        }
        case dxf_fields::Kind::Handle: {
            unsigned long long h = 0;
            v.given = t && dxf::parseHandle(t->value, h);
            v.integer = v.given ? static_cast<long long>(h) : 0;
            return true;
        }
        default:  // the format's or counted: nothing to read
            v.given = false;
            return true;
    }
}

// The values of a record by its declaration, in the declaration's order (angles in radians,
// texts as the file's bytes); false, and the file refused, when a value is not of its kind or a
// required one is missing.
bool readDeclared(const Fields& f, const dxf_fields::Declaration& declared,
                  std::array<dxf_fields::Value, dxf_fields::kMaxFields>& values) {
    std::size_t i = 0;
    for (const dxf_fields::Subclass& subclass : declared.subclasses) {
        for (const dxf_fields::Field& field : subclass.fields) {
            if (!field.valued())
                continue;
            const dxf::Tag* t = f.find(field.code);
            if (field.required && !t) {
                f.missing(field.code);
                return false;
            }
            if (!readField(f, field, t, values[i++]))
                return false;
        }
    }
    return true;
}

// The members of a repeated group, its fields' values one member after another: each member
// opens at the first field's code, the codes that follow fill it; a code before the first
// member is checked and left. False, and the file refused, when a value is not of its kind.
bool readRepeated(const Fields& f, std::span<const dxf_fields::Field> repeated,
                  std::vector<dxf_fields::Value>& members) {
    members.clear();
    for (const dxf::Tag& t : f.tags()) {
        std::size_t k = 0;
        while (k < repeated.size() && (repeated[k].code != t.code || !repeated[k].valued()))
            ++k;
        if (k == repeated.size())
            continue;
        dxf_fields::Value v;
        if (!readField(f, repeated[k], &t, v))
            return false;
        if (k == 0) {
            const std::size_t at = members.size();
            members.resize(at + repeated.size());
            for (std::size_t j = 1; j < repeated.size(); ++j)
                readField(f, repeated[j], nullptr, members[at + j]);
            members[at] = v;
        } else if (!members.empty()) {
            members[members.size() - repeated.size() + k] = v;
        }
    }
    return true;
}

// Whether an extrusion direction is the +Z of the drawing plane (what the database draws in).
bool planar(const Fields& f) {
    auto z = f.real(230, 1.0);
    auto x = f.real(210, 0.0);
    auto y = f.real(220, 0.0);
    return z && x && y && std::fabs(*x) < 1e-12 && std::fabs(*y) < 1e-12 && std::fabs(*z - 1.0) < 1e-12;
}

// The kinds of model-space entity the database models.
bool modelledEntity(std::string_view type) {
    static constexpr std::string_view kModelled[] = {"LINE",    "LWPOLYLINE", "CIRCLE", "ARC",
                                                     "ELLIPSE", "TEXT",       "HATCH"};
    return std::find(std::begin(kModelled), std::end(kModelled), type) != std::end(kModelled);
}

// An entity record made into its object, before the drawing takes it: what placing it still
// needs to know (whether it is in model space) and the object, if the record makes one.
struct Prepared {
    enum class State : std::uint8_t {
        Skip,         // not for the drawing (paper space, or a record it cannot represent)
        Built,        // entity made; placed when its owner is model space
        Failed,       // the record is damaged before its owner is known (the error says how)
        ValueFailed,  // its values are damaged: an error only when it belongs to model space
        Redo,         // made while the file was cut, and not usable: made again from its text
    };
    std::unique_ptr<AcDbEntity> entity;
    std::uint64_t owner = 0;
    std::uint32_t line = 0;  // the record's first line (which record it is)
    State state = State::Skip;
    bool hasOwner = false;
};

}  // namespace

class DxfLoader {
public:
    DxfLoader(std::shared_ptr<const std::string> source, std::string& error, DxfReport& report,
              std::size_t budget)
        : source_(std::move(source)), text_(*source_), error_(error), report_(report), budget_(budget) {}

    std::unique_ptr<AcDbDatabase> load();

private:
    bool cut();
    void readHeader();
    std::string decode(std::string_view bytes) const;
    // The tags of a record, in a list the loader reuses (valid until the next call).
    const Tags& tagsOf(std::size_t record);
    bool loadTables();
    bool loadObjects();
    bool loadEntities();
    bool loadGroups();
    void finishHandles();
    // Makes an entity record's object from its tags; errors go to `error`.
    Prepared prepare(std::string_view type, const Tags& tags, std::string& error);
    // Called as the cutting ends a record: an entity of model space is made at once from the
    // tags just read, so that its text is never read a second time.
    void prepareCut(const KeptRecord& r, std::size_t line);
    AcDbEntity* makeEntity(std::string_view type, const Fields& f);
    AcDbEntity* makeHatch(const Fields& f);
    bool setCommon(AcDbEntity& ent, const Fields& f);
    // Gives an object the handle of its record and ties the two.
    // A table record of the file that became this object: tied by its handle, or only
    // remembered as its record where it has none (the tables of the oldest versions).
    void tieRecord(AcDbObjectId id, std::size_t record, bool withHandle) {
        if (withHandle) {
            tie(id, record);
            return;
        }
        id.slot()->keptRecord = static_cast<std::int32_t>(record);
        id.slot()->changedSinceRead = false;
    }

    void tie(AcDbObjectId id, std::size_t record) {
        id.slot()->handle = kept_->records[record].handle;
        // The memory budget bounds the records far below 2^31.
        id.slot()->keptRecord = static_cast<std::int32_t>(record);
        id.slot()->changedSinceRead = false;
        noteFromFile(id.slot()->handle, id);
    }

    std::shared_ptr<const std::string> source_;  // the file's bytes; the kept records' text
    std::string_view text_;
    std::string& error_;
    DxfReport& report_;
    std::size_t budget_;
    std::unique_ptr<AcDbDatabase> db_;
    std::unique_ptr<KeptDrawing> kept_;
    std::uint64_t handseed_ = 0;
    std::uint64_t modelSpaceHandle_ = 0;
    // The objects tied to records of the file, by the records' handles: the first object of a
    // handle counts, as the audit leaves a handle to the first record that has it. Noted in the
    // order of tying and sorted before they are looked up: a list sized once, half the memory of
    // a hash table of a million objects.
    std::vector<std::pair<std::uint64_t, ObjectSlot*>> fromFile_;
    std::size_t fromFileSorted_ = 0;  // [0, this) is sorted and has each handle once
    void noteFromFile(std::uint64_t handle, AcDbObjectId id) {
        id.slot()->handleOfFile = id.slot()->handle == handle;
        fromFile_.emplace_back(handle, id.slot());
    }
    void sortFromFile() {
        auto byHandle = [](const auto& a, const auto& b) { return a.first < b.first; };
        const auto sorted = fromFile_.begin() + static_cast<std::ptrdiff_t>(fromFileSorted_);
        stableSortRuns(sorted, fromFile_.end(), byHandle);
        std::inplace_merge(fromFile_.begin(), sorted, fromFile_.end(), byHandle);
        // The first object of a handle keeps it; the others are given new ones at the end.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < fromFile_.size(); ++i) {
            if (kept > 0 && fromFile_[kept - 1].first == fromFile_[i].first) {
                if (fromFile_[i].second != fromFile_[kept - 1].second)
                    fromFile_[i].second->handleOfFile = false;
                continue;
            }
            fromFile_[kept++] = fromFile_[i];
        }
        fromFile_.resize(kept);
        fromFileSorted_ = fromFile_.size();
    }
    // The object of a handle among those sorted; null when none.
    ObjectSlot* fromFile(std::uint64_t handle) const {
        const auto end = fromFile_.begin() + static_cast<std::ptrdiff_t>(fromFileSorted_);
        const auto at = std::lower_bound(fromFile_.begin(), end, handle,
                                         [](const auto& entry, std::uint64_t h) { return entry.first < h; });
        return at != end && at->first == handle ? at->second : nullptr;
    }
    // The line of the file each record starts at, for the messages about its values.
    std::vector<std::size_t> recordLine_;
    Tags tags_;                               // tagsOf's list, or the tags of the record being cut
    FirstOfCode firstOfCode_;                 // of tags_
    std::vector<dxf_fields::Value> members_;  // a repeated group's, as a record is read (kept for its room)
    // The entities made while cutting, in file order; their code page is the one the header
    // gave by then (a header after the entities, however unlikely, makes them again).
    std::vector<Prepared> prepared_;
    int preparedCodePage_ = 0;  // 0: none prepared yet
    bool preparedStale_ = false;
};

bool DxfLoader::cut() {
    std::size_t held = 0;
    if (dxf::TagReader::isBinary(text_)) {
        // The same tags as text; the drawing is saved back as ASCII DXF of the same version. The
        // records are views of that text; the binary bytes are not needed after it.
        auto binaryText = std::make_shared<std::string>();
        if (!dxf::binaryToText(text_, *binaryText, error_, budget_)) {
            error_ = "binary DXF, " + error_;
            return false;
        }
        held = binaryText->size();
        source_ = std::move(binaryText);
        text_ = *source_;
        kept_->binary = true;
    }
    kept_->source = source_;
    dxf::TagReader reader(text_);
    dxf::Tag tag;
    kept_->sections.push_back({"", 0, 0});
    bool inSection = false, awaitingName = false, ended = false;
    // Which section the tags are in, known once at its name rather than asked at every tag.
    bool header = false, entities = false;
    bool lowerDigits = false, upperDigits = false;
    std::size_t sectionLine = 0;
    // What the drawing will hold, counted as it is cut: the text kept and, for each record, what
    // keeping it costs besides (its place in the lists, its line, the object the drawing makes
    // of it: some 450 bytes for a modelled line, measured). A file of tiny records costs many
    // times its size; the budget bounds that, not only the file.
    constexpr std::size_t kRecordCost = 512;
    // A guess at the number of records from the file's size (a record of a drawing is seldom
    // shorter than 100 bytes) spares the lists most of their growing.
    kept_->records.reserve(std::min<std::size_t>(text_.size() / 128, budget_ / kRecordCost) + 16);
    recordLine_.reserve(kept_->records.capacity());
    // A record is the run of tags from its first to the next record's: section boundaries
    // (SECTION and its name, ENDSEC, EOF) always start a new record after them, so the run is
    // one span of the text.
    std::size_t recordBegin = 0;
    // Whether the record being cut is a model-space entity's candidate, its tags kept in tags_.
    bool collecting = false;
    bool inGroup = false;  // among the tags of an application's group (102 "{..." to the next 102)
    const bool lineFits = text_.size() <= std::numeric_limits<std::uint32_t>::max();
    auto endRecord = [&] {
        if (collecting)
            prepareCut(kept_->records.back(), recordLine_.back());
        collecting = false;
    };
    auto startRecord = [&](std::string_view type, std::size_t line, std::size_t begin) {
        endRecord();
        if (lineFits && entities && modelledEntity(type)) {
            collecting = true;
            tags_.clear();
            firstOfCode_.clear();
        }
        KeptRecord r;
        r.type = type;
        r.ownerAt = KeptRecord::kNoOwner;
        inGroup = false;
        kept_->records.push_back(r);
        recordLine_.push_back(line);
        recordBegin = begin;
        held += kRecordCost + type.size();
        return held <= budget_;
    };
    while (!ended && reader.next(tag)) {
        if (awaitingName) {
            if (tag.code != 2)
                return (error_ = Fields::where(tag.line) + "a SECTION without its name (group code 2)"),
                       false;
            kept_->sections.back().end = kept_->records.size();
            kept_->sections.push_back({std::string(tag.value), kept_->records.size(), 0});
            header = tag.value == "HEADER";
            entities = tag.value == "ENTITIES";
            awaitingName = false;
            continue;
        }
        if (tag.code == 0 && (tag.value == "SECTION" || tag.value == "ENDSEC" || tag.value == "EOF"))
            endRecord();
        if (tag.code == 0 && tag.value == "SECTION") {
            if (inSection)
                return (error_ = Fields::where(tag.line) + "a SECTION inside the section " +
                                 kept_->sections.back().name + " (its ENDSEC is missing)"),
                       false;
            inSection = awaitingName = true;
            sectionLine = tag.line;
            continue;
        }
        if (tag.code == 0 && tag.value == "ENDSEC") {
            if (!inSection)
                return (error_ = Fields::where(tag.line) + "an ENDSEC outside any section"), false;
            kept_->sections.back().end = kept_->records.size();
            // The entities that follow decode their texts by the header's code page.
            if (kept_->sections.back().name == "HEADER")
                readHeader();
            kept_->sections.push_back({"", kept_->records.size(), 0});
            inSection = header = entities = false;
            continue;
        }
        if (tag.code == 0 && tag.value == "EOF") {
            if (inSection)
                break;  // reported below
            ended = true;
            // What older programs put after the end (a Ctrl-Z, blank lines) is no part of the
            // drawing: left out, and said, rather than read as tags.
            if (const std::string_view rest = reader.rest(); !rest.empty())
                report_.add(DxfFinding::Kind::Note, reader.line() + 1,
                            "what follows EOF (" + std::to_string(rest.size()) +
                                (rest.size() == 1 ? " byte" : " bytes") + ") is left out");
            continue;
        }
        if ((tag.code == 0 || (header && tag.code == 9) ||
             kept_->records.size() == kept_->sections.back().begin) &&
            !startRecord(tag.code == 0 || (header && tag.code == 9) ? tag.value : std::string_view(),
                         tag.line, tag.begin))
            return (error_ = Fields::where(tag.line) + "the drawing is too large to open: its " +
                             std::to_string(kept_->records.size()) + " records so far would take more than " +
                             sizeText(budget_) + " of memory"),
                   false;
        KeptRecord& r = kept_->records.back();
        r.text = text_.substr(recordBegin, tag.end - recordBegin);
        r.plain = r.plain && tag.plain;
        if (tag.code == 102) {
            inGroup = tag.value.substr(0, 1) == "{";
        } else if (tag.code == 330 && !inGroup && r.ownerAt == KeptRecord::kNoOwner) {
            const auto at = static_cast<std::size_t>(tag.value.data() - text_.data()) - recordBegin;
            r.ownerAt = at < KeptRecord::kNoOwner ? static_cast<std::uint32_t>(at) : 0;
        }
        held += tag.value.size() + 5;
        if (collecting) {
            firstOfCode_.note(tag.code, tags_.size());
            tags_.push_back(tag);
        }
        // A header variable's code 5 is the seed's value, not a handle of a record.
        if ((tag.code == 5 || (tag.code == 105 && r.type == "DIMSTYLE")) && r.handle == 0 && !header) {
            unsigned long long h = 0;
            if (!dxf::parseHandle(tag.value, h))
                return (error_ = Fields::where(tag.line) + std::string(r.type) + ": \"" +
                                 std::string(tag.value.substr(0, 40)) + "\" is not a handle"),
                       false;
            r.handle = h;
            for (char c : tag.value) {
                lowerDigits |= c >= 'a' && c <= 'f';
                upperDigits |= c >= 'A' && c <= 'F';
            }
        }
    }
    endRecord();
    if (reader.failed()) {
        error_ = reader.error();
        return false;
    }
    if (inSection) {
        error_ = "line " + std::to_string(reader.line()) + ": the file ends inside the section " +
                 kept_->sections.back().name + " that begins at line " + std::to_string(sectionLine);
        return false;
    }
    kept_->sections.back().end = kept_->records.size();
    // New handles are written as the file writes its own: a reader that compares handles as
    // text would not find "1a" under "1A".
    kept_->lowerCaseHandles = lowerDigits && !upperDigits;
    std::erase_if(kept_->sections, [](const KeptSection& s) { return s.name.empty() && s.begin == s.end; });
    bool any = std::any_of(kept_->sections.begin(), kept_->sections.end(),
                           [](const KeptSection& s) { return !s.name.empty(); });
    if (!any) {
        error_ = "line 1: no SECTION: this is not a DXF drawing";
        return false;
    }
    return true;
}

void DxfLoader::readHeader() {
    kept_->version = "AC1009";  // a file without a header is of the oldest kind
    for (const KeptSection& s : kept_->sections) {
        if (s.name != "HEADER")
            continue;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const KeptRecord& r = kept_->records[i];
            auto tags = keptTags(r.text);
            if (tags.size() < 2)
                continue;
            std::string_view value = tags[1].second;
            while (!value.empty() && value.back() == ' ')
                value.remove_suffix(1);
            if (r.type == "$ACADVER") {
                kept_->version = std::string(value);
            } else if (r.type == "$DWGCODEPAGE") {
                kept_->codePageName = std::string(value);
            } else if (r.type == "$HANDSEED") {
                unsigned long long h = 0;
                if (dxf::parseHandle(value, h))
                    handseed_ = h;
            }
        }
    }
    if (kept_->version >= "AC1021") {
        kept_->codePage = 65001;
    } else {
        // "ANSI_1252", "ANSI_949", "DOS850": the number names the code page.
        std::string digits;
        for (char c : kept_->codePageName)
            if (c >= '0' && c <= '9')
                digits += c;
        int cp = digits.empty() || digits.size() > 5 ? 1252 : std::stoi(digits);
        kept_->codePage = codePageKnown(cp) ? cp : 1252;
    }
}

std::string DxfLoader::decode(std::string_view bytes) const {
    bool ascii =
        std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    std::string utf8;
    if (ascii) {
        utf8 = std::string(bytes);
    } else if (auto text = codePageToUtf8(bytes, kept_->codePage)) {
        utf8 = std::move(*text);
    } else {
        // Bytes the code page does not hold are shown as the replacement character; the record
        // itself keeps them as they are.
        for (unsigned char c : bytes)
            utf8 += c < 0x80 ? std::string(1, static_cast<char>(c)) : std::string("\xEF\xBF\xBD");
    }
    // \U+XXXX escapes stand for characters the code page lacks.
    std::string out;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // \U+ and four hexadecimal digits (a surrogate half stands for nothing).
        if (utf8[i] == '\\' && i + 7 <= utf8.size() && (utf8[i + 1] == 'U' || utf8[i + 1] == 'u') &&
            utf8[i + 2] == '+') {
            unsigned long long cp = 0;
            if (dxf::parseHandle(std::string_view(utf8).substr(i + 3, 4), cp) && cp > 0 &&
                utf8.find_first_of(" \t", i + 3) >= i + 7 && appendUtf8(out, static_cast<char32_t>(cp))) {
                i += 6;
                continue;
            }
        }
        out += utf8[i];
    }
    return out;
}

const Tags& DxfLoader::tagsOf(std::size_t record) {
    tags_.clear();
    firstOfCode_.clear();
    dxf::TagReader reader(kept_->records[record].text);
    dxf::Tag tag;
    while (reader.next(tag)) {
        tag.line = recordLine_[record] + tag.line - 1;
        firstOfCode_.note(tag.code, tags_.size());
        tags_.push_back(tag);
    }
    return tags_;
}

bool DxfLoader::loadTables() {
    AcDbDatabase& db = *db_;
    for (const KeptSection& s : kept_->sections) {
        if (s.name != "TABLES")
            continue;
        std::string table;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const KeptRecord& r = kept_->records[i];
            const Tags& tags = tagsOf(i);
            Fields f(tags, firstOfCode_, r.type, error_);
            if (r.type == "TABLE") {
                const dxf::Tag* name = f.find(2);
                table = name ? std::string(name->value) : "";
                AcDbObjectId tableId = table == "LAYER"          ? db.layerTable_
                                       : table == "LTYPE"        ? db.linetypeTable_
                                       : table == "BLOCK_RECORD" ? db.blockTable_
                                                                 : AcDbObjectId();
                if (!tableId.isNull() && r.handle) {
                    tableId.slot()->handle = r.handle;
                    tableId.slot()->keptRecord = ObjectSlot::kInternal;
                    noteFromFile(r.handle, tableId);
                }
                continue;
            }
            if (r.type == "ENDTAB") {
                table.clear();
                continue;
            }
            const dxf::Tag* nameTag = f.find(2);
            if (!nameTag)
                continue;
            std::string name = decode(nameTag->value);
            if (r.type == "LTYPE" && table == "LTYPE") {
                AcDbLinetypeTable* lts = nullptr;
                if (db.getLinetypeTable(lts, AcDb::kForWrite) != Acad::eOk)
                    return false;
                AcDbObjectId id;
                if (lts->getAt(name.c_str(), id) == Acad::eOk) {
                    // ByBlock, ByLayer and Continuous: the drawing's own records take the file's.
                    if (id.slot()->keptRecord == ObjectSlot::kNew && r.handle)
                        tie(id, i);
                } else {
                    std::array<dxf_fields::Value, dxf_fields::kMaxFields> v{};
                    const std::span<const dxf_fields::Field> dashFields =
                        dxf_fields::kLinetype.subclasses.back().repeated;
                    if (!readDeclared(f, dxf_fields::kLinetype, v) ||
                        !readRepeated(f, dashFields, members_)) {
                        lts->close();
                        return false;
                    }
                    std::vector<double> dashes;
                    for (std::size_t at = 0; at < members_.size(); at += dashFields.size())
                        dashes.push_back(members_[at].number);
                    auto* rec = new AcDbLinetypeTableRecord();
                    if (rec->setName(name.c_str()) == Acad::eOk && lts->add(id, rec) == Acad::eOk) {
                        rec->setComments(decode(v[1].text).c_str());
                        rec->setDashes(dashes);
                        rec->close();
                        tieRecord(id, i, r.handle != 0);
                    } else {
                        delete rec;  // a name the database cannot hold: kept as the file has it
                    }
                }
                lts->close();
            } else if (r.type == "LAYER" && table == "LAYER") {
                std::array<dxf_fields::Value, dxf_fields::kMaxFields> v{};
                if (!readDeclared(f, dxf_fields::kLayer, v))
                    return false;
                const long long color = v[1].integer;  // negative: the layer is off
                const std::string ltName = decode(v[2].text);
                AcDbObjectId ltId;
                {
                    AcDbLinetypeTable* lts = nullptr;
                    if (db.getLinetypeTable(lts, AcDb::kForRead) != Acad::eOk)
                        return false;
                    if (lts->getAt(ltName.c_str(), ltId) != Acad::eOk)
                        ltId = db.continuousLinetype();
                    lts->close();
                }
                AcCmColor c;
                // A negative colour marks a layer that is off (any value: the sign of the most
                // negative number has no positive counterpart).
                const long long index = color < 0 ? (color < -255 ? 0 : -color) : color;
                c.setColorIndex(static_cast<unsigned short>(index >= 1 && index <= 255 ? index : 7));
                AcDbLayerTable* layers = nullptr;
                if (db.getLayerTable(layers, AcDb::kForWrite) != Acad::eOk)
                    return false;
                AcDbObjectId id;
                AcDbLayerTableRecord* rec = nullptr;
                if (layers->getAt(name.c_str(), id) == Acad::eOk) {
                    if (id.slot()->keptRecord != ObjectSlot::kNew ||
                        acdbOpenObject(rec, id, AcDb::kForWrite) != Acad::eOk)
                        rec = nullptr;  // a second record of the same name stays as the file has it
                } else {
                    rec = new AcDbLayerTableRecord();
                    if (rec->setName(name.c_str()) != Acad::eOk || layers->add(id, rec) != Acad::eOk) {
                        delete rec;
                        rec = nullptr;
                    }
                }
                layers->close();
                if (rec) {
                    rec->setColor(c);
                    rec->setIsOff(color < 0);
                    rec->setLinetypeObjectId(ltId);
                    rec->close();
                    tieRecord(id, i, r.handle != 0);
                }
            } else if (r.type == "BLOCK_RECORD" && table == "BLOCK_RECORD") {
                AcDbObjectId id;
                if (!strcasecmp(name.c_str(), ACDB_MODEL_SPACE))
                    id = db.modelSpace_;
                else if (!strcasecmp(name.c_str(), ACDB_PAPER_SPACE))
                    id = db.paperSpace_;
                if (!id.isNull() && r.handle && id.slot()->keptRecord == ObjectSlot::kNew) {
                    // Block records are written as the file has them; the database uses its
                    // model space to hold the entities.
                    id.slot()->handle = r.handle;
                    id.slot()->keptRecord = ObjectSlot::kInternal;
                    noteFromFile(r.handle, id);
                    if (id == db.modelSpace_)
                        modelSpaceHandle_ = r.handle;
                }
            }
        }
    }
    return error_.empty();
}

bool DxfLoader::loadObjects() {
    // The root dictionary is the first object; its ACAD_GROUP entry is the group dictionary.
    for (const KeptSection& s : kept_->sections) {
        if (s.name != "OBJECTS" || s.begin == s.end)
            continue;
        const KeptRecord& root = kept_->records[s.begin];
        if (root.type != "DICTIONARY" || !root.handle)
            return true;
        kept_->rootDictionary = root.handle;
        db_->namedObjects_.slot()->handle = root.handle;
        db_->namedObjects_.slot()->keptRecord = ObjectSlot::kInternal;
        noteFromFile(root.handle, db_->namedObjects_);
        auto tags = keptTags(root.text);
        for (std::size_t t = 0; t + 1 < tags.size(); ++t) {
            unsigned long long h = 0;
            if (tags[t].first == 3 && tags[t].second == "ACAD_GROUP" &&
                (tags[t + 1].first == 350 || tags[t + 1].first == 360) &&
                dxf::parseHandle(tags[t + 1].second, h))
                kept_->groupDictionary = h;
        }
        if (kept_->groupDictionary) {
            db_->groupDictionary_.slot()->handle = kept_->groupDictionary;
            db_->groupDictionary_.slot()->keptRecord = ObjectSlot::kInternal;
            noteFromFile(kept_->groupDictionary, db_->groupDictionary_);
        }
    }
    return true;
}

bool DxfLoader::setCommon(AcDbEntity& ent, const Fields& f) {
    // Nearly every name is plain ASCII without an escape: it is taken as it stands in the file,
    // without the copies decoding makes.
    std::string decoded;
    auto name = [&](const dxf::Tag& t) -> std::string_view {
        if (std::all_of(t.value.begin(), t.value.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80 && c != '\\'; }))
            return t.value;
        decoded = decode(t.value);
        return decoded;
    };
    if (const dxf::Tag* layer = f.find(8))
        if (ent.setLayer(name(*layer)) != Acad::eOk)
            return false;
    if (const dxf::Tag* lt = f.find(6))
        if (ent.setLinetype(name(*lt)) != Acad::eOk)
            return false;
    auto color = f.integer(62, 256);
    auto scale = f.real(48, 1.0);
    auto hidden = f.integer(60, 0);
    if (!color || !scale || !hidden)
        return false;
    if (*color >= 0 && *color <= 256)
        ent.setColorIndex(static_cast<unsigned short>(*color));
    if (*scale > 0)
        ent.setLinetypeScale(*scale);
    ent.setVisibility(*hidden ? AcDb::kInvisible : AcDb::kVisible);
    return true;
}

AcDbEntity* DxfLoader::makeEntity(std::string_view type, const Fields& f) {
    if (!planar(f))
        return nullptr;
    if (const dxf_fields::Declaration* declared = dxf_fields::declarationOf(type)) {
        std::array<dxf_fields::Value, dxf_fields::kMaxFields> v{};
        if (!readDeclared(f, *declared, v))
            return nullptr;
        auto point = [&](std::size_t at) {
            return AcGePoint3d(v[at].number, v[at + 1].number, v[at + 2].number);
        };
        if (declared == &dxf_fields::kLine)
            return new AcDbLine(point(0), point(3));
        if (declared == &dxf_fields::kCircle)
            return new AcDbCircle(point(0), AcGeVector3d(0, 0, 1), v[3].number);
        if (declared == &dxf_fields::kArc)
            return new AcDbArc(point(0), v[3].number, v[4].number, v[5].number);
        if (declared == &dxf_fields::kEllipse) {
            auto* e = new AcDbEllipse();
            const AcGeVector3d axis(v[3].number, v[4].number, v[5].number);
            if (e->set(point(0), AcGeVector3d(0, 0, 1), axis, v[6].number, v[7].number, v[8].number) !=
                Acad::eOk) {
                delete e;
                return nullptr;
            }
            return e;
        }
        if (declared == &dxf_fields::kText) {
            auto* t = new AcDbText(point(0), decode(v[4].text).c_str(), AcDbObjectId::kNull, v[3].number,
                                   v[5].number);
            t->setWidthFactor(v[6].number);
            t->mirrorInX((v[7].integer & 2) != 0);
            t->mirrorInY((v[7].integer & 4) != 0);
            return t;
        }
        if (declared == &dxf_fields::kPolyline) {
            const std::span<const dxf_fields::Field> vertexFields = declared->subclasses.front().repeated;
            std::vector<dxf_fields::Value>& vertices = members_;
            if (!readRepeated(f, vertexFields, vertices))
                return nullptr;
            const double constantWidth = v[2].number;
            auto* pl = new AcDbPolyline();
            for (std::size_t at = 0, i = 0; at < vertices.size(); at += vertexFields.size(), ++i) {
                const dxf_fields::Value* m = &vertices[at];
                pl->addVertexAt(static_cast<unsigned>(i), AcGePoint2d(m[0].number, m[1].number), m[4].number,
                                m[2].given ? m[2].number : constantWidth,
                                m[3].given ? m[3].number : constantWidth);
            }
            pl->setClosed((v[1].integer & 1) != 0);
            return pl;
        }
    }
    if (type == "HATCH")
        return makeHatch(f);
    return nullptr;
}

AcDbEntity* DxfLoader::makeHatch(const Fields& f) {
    namespace hf = dxf_fields;
    const Tags& t = f.tags();
    std::size_t j = 0;
    while (j < t.size() && !(t[j].code == 100 && t[j].value == "AcDbHatch"))
        ++j;
    if (j == t.size())
        return nullptr;
    // The loops come in a fixed order of tags, each run of them as its declaration has it; a
    // hatch that does not follow it is kept as the file has it rather than guessed at. The values
    // of a run's fields the object takes, in order, as readDeclared gives them.
    std::array<hf::Value, 10> v{};
    auto run = [&](std::span<const hf::Field> fields) {
        std::size_t i = 0;
        for (const hf::Field& field : fields) {
            const dxf::Tag* tag = j < t.size() && t[j].code == field.code ? &t[j] : nullptr;
            if (!tag && field.required)
                return false;
            j += tag ? 1 : 0;
            if (field.valued() && !readField(f, field, tag, v[i++]))
                return false;
        }
        return true;
    };
    // What stands before the loops is passed over in its order, and whatever else stands there;
    // the pattern's name is taken wherever the record has it.
    const std::span<const hf::Field> head(hf::kHatchFields);
    if (!run(head.first(head.size() - 1)))
        return nullptr;
    hf::Value nameValue;
    static_assert(hf::kHatchFields[6].code == 2);
    readField(f, hf::kHatchFields[6], f.find(2), nameValue);
    const std::string name = decode(nameValue.text);
    while (j < t.size() && t[j].code != 91)
        ++j;
    if (!run(head.last(1)) || v[0].integer < 1 || v[0].integer > 1000)
        return nullptr;
    const long long loops = v[0].integer;
    constexpr std::size_t kMaxEdges = 4096;  // beyond this the hatch is kept, not modelled
    std::size_t edgeCount = 0;
    std::vector<std::pair<int, std::vector<AcDbHatch::Edge>>> parsed;
    for (long long l = 0; l < loops; ++l) {
        if (!run(hf::kHatchLoopFields))
            return nullptr;
        const long long type = v[0].integer;
        std::vector<AcDbHatch::Edge> edges;
        if (type & AcDbHatch::kPolyline) {
            if (!run(hf::kHatchPolylineLoopFields) || v[2].integer < 2 ||
                static_cast<unsigned long long>(v[2].integer) > kMaxEdges)
                return nullptr;
            const long long n = v[2].integer;
            AcDbPolyline pl;
            for (long long k = 0; k < n; ++k) {
                if (!run(hf::kHatchVertexFields))
                    return nullptr;
                pl.addVertexAt(static_cast<unsigned>(k), AcGePoint2d(v[0].number, v[1].number), v[2].number);
            }
            pl.setClosed(true);
            if (!AcDbHatch::polylineEdges(pl, edges))
                return nullptr;
        } else {
            if (!run(hf::kHatchEdgeLoopFields) || v[0].integer < 1 ||
                static_cast<unsigned long long>(v[0].integer) > kMaxEdges)
                return nullptr;
            const long long n = v[0].integer;
            for (long long k = 0; k < n; ++k) {
                if (!run(hf::kHatchEdgeKindFields))
                    return nullptr;
                const long long kind = v[0].integer;
                AcDbHatch::Edge e;
                if (kind == hf::kHatchLineEdge) {
                    if (!run(hf::kHatchLineEdgeFields))
                        return nullptr;
                    e.kind = AcDbHatch::Edge::kLine;
                    e.start = AcGePoint2d(v[0].number, v[1].number);
                    e.end = AcGePoint2d(v[2].number, v[3].number);
                } else if (kind == hf::kHatchArcEdge) {
                    // Clockwise edges store their angles mirrored; they are kept, not modelled.
                    if (!run(hf::kHatchArcEdgeFields) || v[5].integer == 0)
                        return nullptr;
                    e.kind = AcDbHatch::Edge::kArc;
                    e.center = AcGePoint2d(v[0].number, v[1].number);
                    e.radius = v[2].number;
                    e.startAngle = v[3].number;
                    e.endAngle = v[4].number;
                } else if (kind == hf::kHatchEllipseEdge) {
                    if (!run(hf::kHatchEllipseEdgeFields) || v[7].integer == 0)
                        return nullptr;
                    e.kind = AcDbHatch::Edge::kEllipse;
                    e.center = AcGePoint2d(v[0].number, v[1].number);
                    e.majorAxis = AcGeVector2d(v[2].number, v[3].number);
                    e.ratio = v[4].number;
                    // Ellipse edges give angles on the ellipse's circle; the database keeps
                    // parameters.
                    const double ratio = v[4].number > 0 ? v[4].number : 1.0;
                    const double a0 = v[5].number, a1 = v[6].number;
                    e.startAngle = std::atan2(std::sin(a0) / ratio, std::cos(a0));
                    e.endAngle = std::atan2(std::sin(a1) / ratio, std::cos(a1));
                    if (std::fabs((a1 - a0) * 180.0 / M_PI - 360.0) < 1e-9)
                        e.endAngle = e.startAngle + kTwoPi;
                } else {
                    return nullptr;  // spline edges: the database has none
                }
                edges.push_back(e);
            }
        }
        edgeCount += edges.size();
        if (edgeCount > kMaxEdges)
            return nullptr;
        if (!run(hf::kHatchLoopSourceFields) || v[0].integer < 0)
            return nullptr;
        for (long long k = v[0].integer; k > 0; --k)
            if (!run(hf::kHatchSourceFields))
                return nullptr;
        parsed.emplace_back(static_cast<int>(type), std::move(edges));
    }
    if (!run(hf::kHatchStyleFields))
        return nullptr;
    const long long style = v[0].integer, patternType = v[1].integer;
    // The pattern's angle and scale wherever the record has them.
    hf::Value angle, scale;
    if (!readField(f, hf::kHatchPatternFields[0], f.find(52), angle) ||
        !readField(f, hf::kHatchPatternFields[1], f.find(41), scale))
        return nullptr;
    auto* hatch = new AcDbHatch();
    bool known = mvk::db::findHatchPattern(name) != nullptr;
    hatch->setPattern(known && patternType == 1 ? AcDbHatch::kPreDefined : AcDbHatch::kCustomDefined,
                      name.c_str());
    hatch->setPatternAngle(angle.number);
    if (scale.number > 0)
        hatch->setPatternScale(scale.number);
    if (style >= 0 && style <= 2)
        hatch->setHatchStyle(static_cast<AcDbHatch::HatchStyle>(style));
    for (auto& [type, edges] : parsed) {
        if (hatch->appendLoopEdges(type & ~AcDbHatch::kPolyline, std::move(edges)) != Acad::eOk) {
            delete hatch;
            return nullptr;
        }
    }
    hatch->evaluateHatch();
    return hatch;
}

Prepared DxfLoader::prepare(std::string_view type, const Tags& tags, std::string& error) {
    Prepared p;
    Fields f(tags, firstOfCode_, type, error);
    // Paper-space entities, and those of another owner, stay in the file as they are.
    auto paper = f.integer(67, 0);
    if (!paper) {
        p.state = Prepared::State::Failed;
        return p;
    }
    if (*paper != 0)
        return p;
    std::size_t ownerAt = 0;
    for (std::size_t k = 0; k < tags.size(); ++k) {
        if (tags[k].code == 102 && tags[k].value.substr(0, 1) == "{") {
            while (k < tags.size() && !(tags[k].code == 102 && tags[k].value == "}"))
                ++k;
        } else if (tags[k].code == 330 && !ownerAt) {
            ownerAt = k;
        }
    }
    if (ownerAt) {
        unsigned long long owner = 0;
        if (!dxf::parseHandle(tags[ownerAt].value, owner)) {
            f.bad(tags[ownerAt], "a handle");
            p.state = Prepared::State::Failed;
            return p;
        }
        p.owner = owner;
        p.hasOwner = true;
    }
    std::unique_ptr<AcDbEntity> ent(makeEntity(type, f));
    if (!f.ok()) {
        p.state = Prepared::State::ValueFailed;
        return p;
    }
    if (!ent)
        return p;
    if (!setCommon(*ent, f)) {
        p.state = f.ok() ? Prepared::State::Skip : Prepared::State::ValueFailed;
        return p;
    }
    p.entity = std::move(ent);
    p.state = Prepared::State::Built;
    return p;
}

void DxfLoader::prepareCut(const KeptRecord& r, std::size_t line) {
    std::string why;
    Prepared p = prepare(r.type, tags_, why);
    // A damaged record is made again where the drawing places its entities, which reports it
    // only when it would have been placed.
    if (p.state == Prepared::State::Failed || p.state == Prepared::State::ValueFailed) {
        p.entity.reset();
        p.state = Prepared::State::Redo;
    }
    if (preparedCodePage_ == 0)
        preparedCodePage_ = kept_->codePage;
    else if (preparedCodePage_ != kept_->codePage)
        preparedStale_ = true;
    p.line = static_cast<std::uint32_t>(line);
    prepared_.push_back(std::move(p));
}

bool DxfLoader::loadEntities() {
    AcDbBlockTableRecord* ms = nullptr;
    if (acdbOpenObject(ms, db_->modelSpace_, AcDb::kForWrite) != Acad::eOk)
        return false;
    // The entities made while cutting are found by their first line: the audit may have put
    // records in before them, never between them.
    std::size_t next = 0;
    std::string why;
    for (const KeptSection& s : kept_->sections) {
        if (s.name != "ENTITIES")
            continue;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const KeptRecord& r = kept_->records[i];
            if (!modelledEntity(r.type))
                continue;
            while (next < prepared_.size() && prepared_[next].line < recordLine_[i])
                ++next;
            Prepared p;
            if (next < prepared_.size() && prepared_[next].line == recordLine_[i] &&
                prepared_[next].state != Prepared::State::Redo) {
                p = std::move(prepared_[next++]);
            } else {
                why.clear();
                p = prepare(r.type, tagsOf(i), why);
            }
            if (p.state == Prepared::State::Failed) {
                error_ = why;
                break;
            }
            if (p.state == Prepared::State::Skip)
                continue;
            if (p.hasOwner && modelSpaceHandle_ && p.owner != modelSpaceHandle_)
                continue;
            if (p.state == Prepared::State::ValueFailed) {
                error_ = why;
                break;
            }
            AcDbEntity* ent = p.entity.release();
            AcDbObjectId id;
            if (ms->appendAcDbEntity(id, ent) != Acad::eOk) {
                delete ent;  // on a layer or with a linetype the tables do not have: kept as it is
                continue;
            }
            ent->close();
            if (r.handle) {
                tie(id, i);
            } else {
                id.slot()->keptRecord = static_cast<std::int32_t>(i);
                id.slot()->changedSinceRead = false;
            }
        }
    }
    ms->close();
    prepared_.clear();
    prepared_.shrink_to_fit();
    return error_.empty();
}

bool DxfLoader::loadGroups() {
    if (!kept_->groupDictionary)
        return true;
    std::unordered_map<std::uint64_t, std::size_t> groups;
    std::optional<std::size_t> dictionary;
    for (const KeptSection& s : kept_->sections) {
        if (s.name != "OBJECTS")
            continue;
        for (std::size_t i = s.begin; i < s.end; ++i) {
            const KeptRecord& r = kept_->records[i];
            if (r.type == "GROUP" && r.handle)
                groups.emplace(r.handle, i);
            else if (r.type == "DICTIONARY" && r.handle == kept_->groupDictionary)
                dictionary = i;
        }
    }
    if (!dictionary)
        return true;
    sortFromFile();  // the members are looked up by handle
    auto entries = keptTags(kept_->records[*dictionary].text);
    AcDbDictionary* dict = nullptr;
    if (acdbOpenObject(dict, db_->groupDictionary_, AcDb::kForWrite) != Acad::eOk)
        return false;
    for (std::size_t e = 0; e + 1 < entries.size(); ++e) {
        unsigned long long h = 0;
        if (entries[e].first != 3 || (entries[e + 1].first != 350 && entries[e + 1].first != 360) ||
            !dxf::parseHandle(entries[e + 1].second, h))
            continue;
        auto found = groups.find(h);
        if (found == groups.end())
            continue;
        const Tags& tags = tagsOf(found->second);
        Fields f(tags, firstOfCode_, "GROUP", error_);
        std::array<dxf_fields::Value, dxf_fields::kMaxFields> v{};
        const std::span<const dxf_fields::Field> memberFields =
            dxf_fields::kGroup.subclasses.front().repeated;
        if (!readDeclared(f, dxf_fields::kGroup, v) || !readRepeated(f, memberFields, members_))
            break;
        auto* group = new AcDbGroup(decode(v[0].text).c_str(), v[2].integer != 0);
        AcDbObjectId id;
        std::string key = decode(entries[e].second);
        if (dict->has(key.c_str()) || dict->setAt(key.c_str(), group, id) != Acad::eOk) {
            delete group;
            continue;
        }
        if (v[1].integer & 1)
            group->setAnonymous();
        // Members that are no handle, or not an entity the drawing models, stay in the record.
        for (const dxf_fields::Value& member : members_) {
            ObjectSlot* m = member.given ? fromFile(static_cast<std::uint64_t>(member.integer)) : nullptr;
            if (m && AcDbEntity::cast(m->object))
                group->append(AcDbObjectId(m));
        }
        group->close();
        tie(id, found->second);
    }
    dict->close();
    return error_.empty();
}

void DxfLoader::finishHandles() {
    // The audit chose where new handles start: above every handle of the file.
    db_->nextHandle_ = kept_->firstFreeHandle;
    db_->handlesExhausted_ = false;
    sortFromFile();
    for (ObjectSlot& slot : db_->slots_) {
        // Tied to its record by the file's handle (marked as it was tied, rather than looked up:
        // a million searches of a million handles were a twentieth of reading a large drawing).
        if (slot.handleOfFile)
            continue;
        // The drawing's own objects that the file did not have, and records that came without a
        // handle: fresh handles above every handle of the file (none when none is left).
        slot.handle = db_->allocateHandle();
        if (slot.keptRecord == ObjectSlot::kNew)
            slot.keptRecord = ObjectSlot::kInternal;
    }
    db_->changes_ = 0;
}

std::unique_ptr<AcDbDatabase> DxfLoader::load() {
    db_ = std::make_unique<AcDbDatabase>();
    // A drawing read keeps its file's header; its extents are worked out only if asked for.
    db_->modelExtentsKnown_ = false;
    kept_ = std::make_unique<KeptDrawing>();
    if (!cut())
        return nullptr;
    // Every handle the file's records have, at most: the table of handles is sized once.
    fromFile_.reserve(kept_->records.size());
    readHeader();
    if (preparedStale_ || (preparedCodePage_ != 0 && preparedCodePage_ != kept_->codePage))
        prepared_.clear();  // their texts were decoded by another code page than the file's
    auditRecords(*kept_, recordLine_, report_);
    if (report_.refused()) {
        error_ = report_.refusal();
        return nullptr;
    }
    if (!loadTables() || !loadObjects() || !loadEntities() || !loadGroups()) {
        if (error_.empty())
            error_ = "the drawing's tables cannot be read";
        return nullptr;
    }
    finishHandles();
    kept_->handseed = handseed_;
    db_->kept_ = std::move(kept_);
    return std::move(db_);
}

}  // namespace mvk::db

std::unique_ptr<AcDbDatabase> AcDbDatabase::readDxfText(std::string_view text, std::string& error,
                                                        mvk::db::DxfReport* report,
                                                        std::size_t memoryBudget) {
    // The drawing keeps its records as views of the text: it holds a copy of its own.
    return readDxfSource(std::make_shared<const std::string>(text), error, report, memoryBudget);
}

std::unique_ptr<AcDbDatabase> AcDbDatabase::readDxfSource(std::shared_ptr<const std::string> text,
                                                          std::string& error, mvk::db::DxfReport* report,
                                                          std::size_t memoryBudget) {
    error.clear();
    mvk::db::DxfReport own;
    mvk::db::DxfReport& found = report ? *report : own;
    found.findings.clear();
    mvk::db::DxfLoader loader(std::move(text), error, found, memoryBudget);
    auto db = loader.load();
    if (!db && error.empty())
        error = "the file cannot be read";
    if (!db && !found.refused()) {
        // The reason the drawing is not read is part of what the reading found; the report
        // holds it with its line like the audit's own findings.
        std::size_t line = 0;
        if (error.rfind("line ", 0) == 0)
            line = static_cast<std::size_t>(std::strtoull(error.c_str() + 5, nullptr, 10));
        found.findings.push_back({mvk::db::DxfFinding::Kind::Refused, line, error});
    }
    return db;
}

std::unique_ptr<AcDbDatabase> AcDbDatabase::readDxf(const char* fileName, std::string& error,
                                                    mvk::db::DxfReport* report) {
    // Drawings of a million entities are some 100 MB; a file far beyond that is not one to read
    // into memory whole.
    constexpr std::size_t kMaxFileSize = std::size_t{1} << 30;
    mvk::WholeFile file = mvk::readWholeFile(fileName ? fileName : "", kMaxFileSize);
    if (file.status != mvk::WholeFile::Status::Read) {
        error =
            file.status == mvk::WholeFile::Status::TooLarge ? "the file is larger than 1 GiB" : file.error;
        if (error.empty())
            error = "the file cannot be read";
        if (report)
            report->findings.clear();
        return nullptr;
    }
    return readDxfSource(std::make_shared<const std::string>(std::move(file.bytes)), error, report,
                         kDxfMemoryBudget);
}
