// The audit of a drawing being read: the records cut from a DXF file are checked for damage that
// would otherwise be carried into the drawing and written back with the next save. What has one
// safe repair is repaired in the kept records (and said); what has none stops the drawing from
// being read, with the line of the file where it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mvk::db {

struct KeptDrawing;

struct DxfFinding {
    enum class Kind {
        Repaired,  // the drawing is read with the repair, and a save writes it repaired
        Refused,   // there is no one safe repair: the drawing is not read
        Note,      // nothing is wrong with the drawing, but something of the file was left out
    };
    Kind kind = Kind::Refused;
    std::size_t line = 0;  // of the file, counted from 1
    std::string text;      // "line 12: ..." (the file is the caller's to name)
};

// What reading one drawing found, in the order of the file's lines.
struct DxfReport {
    std::vector<DxfFinding> findings;

    void add(DxfFinding::Kind kind, std::size_t line, const std::string& what);
    bool refused() const;
    // Nothing repaired and nothing refused (notes may be there).
    bool clean() const;
    // The first refusal, and how many more there are: the reason a drawing is not read.
    std::string refusal() const;
};

// Checks the records of a drawing just cut from its file (recordLines: the line each record
// starts at, kept in step when a record is added), repairs in place what has one safe repair, and
// adds every finding to the report:
// - a handle used twice: the later record takes a fresh handle above every other;
// - a table without its ENDTAB: it is closed where the next table or the section begins;
// - what has no safe repair is refused: a NUL byte inside a value, an entity whose owner is not
//   in the drawing, a block without a block record, an INSERT of a block the drawing does not
//   define;
// - $HANDSEED: kept.firstFreeHandle becomes the handle new objects start at (the file's seed when
//   it lies above every handle; else the one above the highest, and the seed is written anew).
void auditRecords(KeptDrawing& kept, std::vector<std::size_t>& recordLines, DxfReport& report);

// A handle as the drawing writes its handles (upper or lower case hexadecimal digits).
std::string handleText(std::uint64_t handle, bool lowerCase);

}  // namespace mvk::db
