// What a drawing read from a DXF file keeps of the file: every record as its tags, in file
// order, so that saving writes back everything the database does not model (blocks, inserts,
// dimensions, layouts, classes, objects, extended data, header variables...) unchanged, with
// its handles and owners.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mvk::db {

// One record of the file: from a group code 0 to the next (in the header: one variable, from
// its group code 9 to the next).
//
// A record is not copied out of the file: its type and text are views into the file's text,
// which the KeptDrawing holds for as long as the records live (or into a text the drawing made
// for it, when the reading mended the record).
struct KeptRecord {
    std::string_view type;     // the value of its first tag: "LINE", "TABLE", "$ACADVER", ...
    std::string_view text;     // its tags: code line and value line, each ending in a line break
    std::uint64_t handle = 0;  // its own handle (group code 5, or 105 for a dimension style); 0: none
    // Whether text is already as the writer writes tags (codes right-aligned in three places,
    // lines ending in '\n'), so that a save copies it as it is; otherwise (line ends of another
    // platform, codes padded otherwise) the save writes its tags anew, with the same values.
    bool plain = true;
    // Where the value of its owner (its first group code 330 outside an application's group)
    // begins in text, noted as the file is cut, so that the owner is not looked for again:
    // kNoOwner when it has none, 0 when not known (a text the reading made).
    static constexpr std::uint32_t kNoOwner = ~std::uint32_t{0};
    std::uint32_t ownerAt = 0;
};

// A section of the file: its name and its records [begin, end). Tags outside any section (the
// comments some writers put first) form a section without a name.
struct KeptSection {
    std::string name;
    std::size_t begin = 0, end = 0;
};

struct KeptDrawing {
    KeptDrawing() = default;
    // The records' views point into source and made: a copy would point into the original.
    KeptDrawing(const KeptDrawing&) = delete;
    KeptDrawing& operator=(const KeptDrawing&) = delete;

    // The text the records are views of: the file's bytes, or a binary file's tags as text.
    std::shared_ptr<const std::string> source;
    // Texts of records the reading made or mended (a deque: its strings never move).
    std::deque<std::string> made;
    // Gives a record a text of its own, in the writer's form.
    void setText(KeptRecord& record, std::string text) {
        record.text = made.emplace_back(std::move(text));
        record.plain = true;
        record.ownerAt = 0;
    }

    std::string version;       // $ACADVER: "AC1009" (R12) ... "AC1032"
    int codePage = 1252;       // of the texts in the file; 65001 for UTF-8 (AC1021 and later)
    std::string codePageName;  // $DWGCODEPAGE as written
    bool binary = false;       // read from binary DXF (saved back as ASCII DXF)
    std::vector<KeptRecord> records;
    std::vector<KeptSection> sections;
    std::uint64_t handseed = 0;         // $HANDSEED as the file had it
    std::uint64_t rootDictionary = 0;   // the file's root dictionary; 0: the file has none
    std::uint64_t groupDictionary = 0;  // its ACAD_GROUP dictionary; 0: none
    bool lowerCaseHandles = false;      // the file writes its handles' digits in lower case
    // The handle new objects start at: the file's seed, or the one above its highest handle
    // when the seed could not be used (handseedRewritten: the save writes the seed anew).
    std::uint64_t firstFreeHandle = 1;
    bool handseedRewritten = false;

    // Whether the version holds what the database writes of new objects: lightweight polylines,
    // hatches, ellipses, groups (R14, AC1014, and later).
    bool holdsNewObjects() const { return version >= "AC1014" && version.size() == 6; }
};

// The tags of a kept record's text.
std::vector<std::pair<int, std::string_view>> keptTags(std::string_view text);
// Appends one tag in the form kept records hold.
void appendKeptTag(std::string& text, int code, std::string_view value);

// A release name for a version: "R12", "2000", ... ("AC1015" itself when unknown).
std::string releaseOfVersion(const std::string& version);

}  // namespace mvk::db
