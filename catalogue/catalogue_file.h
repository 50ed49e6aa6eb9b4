// The catalogue file MORVEK.DAX: a record count, then per record its type code and its values
// as length-prefixed decimal texts. The integers are 32-bit little-endian. The files come from
// the Windows runtime's text mode, so the bytes on disk carry its translation: every 0x0A of the
// content is stored as 0x0D 0x0A, and a 0x1A ends the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/kaz_global.h"

constexpr std::size_t kMaxCatalogueValueBytes = 1023;
// Catalogue files are a few kilobytes; anything near this is not one.
constexpr std::size_t kMaxCatalogueFileBytes = 16u << 20;

struct CatalogueResult {
    enum class Status { Read, Missing, Invalid };
    Status status = Status::Read;
    std::string message;  // what is wrong, naming the file and the record
    // Read: the records left out because they break the rules every reader applies (see
    // CatalogueRules::Loadable), one line each naming the file, the record and the rule.
    std::vector<std::string> refused;
    bool ok() const { return status == Status::Read; }
};

// Whether a reader leaves out the records that break the rules of CatalogueRules::Loadable (the
// add-in and every command that uses the records) or keeps them all (for `catalogue check`,
// which reports them, and for converting a damaged file back to its source to mend it).
enum class RecordRules { Refuse, KeepAll };

// Folder of the add-in (ending in a separator) + "MORVEK.DAX".
std::string CataloguePath(const std::string& moduleFolder);

// The content the Windows runtime delivers in text mode for these file bytes, and the bytes it
// stores for this content.
std::string FromTextMode(std::string_view fileBytes);
std::string ToTextMode(std::string_view content);

// Decodes the file bytes into records appended to out, their fastener rows looked up in the
// tables of global (rows not found stay null). A damaged file adds nothing: the message names
// fileName and the record. Damaged: a value longer than the limit, a type code outside 0..3, a
// file that ends inside its records, or bytes after the last record (a file whose size is not a
// whole number of records). A count of zero or below with nothing after it is an empty
// catalogue.
CatalogueResult ParseCatalogue(std::string_view fileBytes, const ZTKazGlobal& global, SeriesList& out,
                               const std::string& fileName, RecordRules rules = RecordRules::Refuse);
CatalogueResult ReadCatalogueFile(const std::string& path, const ZTKazGlobal& global, SeriesList& out,
                                  RecordRules rules = RecordRules::Refuse);

// The number of bytes the record takes in a catalogue file (its type code and its values, after
// the text-mode translation), so that a writer can stop before the reader's limit.
std::size_t EncodedRecordBytes(const LCKazSeries& record);

// The file bytes for the records; false with a message when the content cannot be stored (a
// 4-byte integer holding the byte 0x1A would end the file for every reader at that point).
bool EncodeCatalogue(const SeriesList& records, std::string& fileBytes, std::string& error);
// Encodes and replaces the file whole; on failure the old file is untouched.
bool WriteCatalogueFile(const std::string& path, const SeriesList& records, std::string& error);

// The catalogue file beside the add-in into global.seriesList: 0 read (also an empty one),
// -1 the file cannot be opened, -2 the file is damaged (problem, when given, says how). Records
// that break the rules every reader applies are left out; refused (when given) gets a line for
// each.
int ReadCatalogue(ZTKazGlobal& global, std::string* problem = nullptr,
                  std::vector<std::string>* refused = nullptr);
// global.seriesList to the catalogue file beside the add-in; a refusal or failure is printed on
// the command line and leaves the old file as it was.
bool WriteCatalogue(ZTKazGlobal& global);
