// The catalogue from the coupling maker's database: the tables HC_DATA, JC_DATA, DC_DATA and
// OC_DATA read through ODBC into series records, and the reverse, the catalogue written into a
// new SQLite database that can seed such a database.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "catalogue/catalogue_file.h"
#include "catalogue/kaz_global.h"

class CQuery;
class ZTProfile;

// The data source and its login. They live in the settings, section [DATA SOURCE], keys Name,
// User and Password: the user's own file, and for a key that is missing or empty there (a file
// made before the section was shipped) the settings file shipped beside the add-in. The login
// is data, not code: without either file there is none, and the data source's own settings
// decide. The program only reads that section, never writes it, and never shows the password.
struct CatalogueDataSource {
    std::string name = "MORVEK_DATA";
    std::string user;
    std::string password;
};
CatalogueDataSource ReadDataSourceSettings(ZTProfile& settings, const std::string& shippedSettingsPath);
CatalogueDataSource ReadDataSourceSettings(const std::string& settingsPath,
                                           const std::string& shippedSettingsPath);

struct CatalogueImportResult {
    bool connected = false;
    int tablesImported = 0;             // tables read whole
    std::size_t records = 0;            // records appended
    std::vector<std::string> problems;  // one line per table left out, naming it and the cause
    bool complete() const { return connected && tablesImported == kTypeCount; }
};

// Called after each table with its type code (also after a table that was left out).
using ImportTableObserver = std::function<void(int typeCode)>;

// The value of one cell's text as the import reads it: the first blank-separated word must be a
// decimal number, for integer fields a whole one within the int range. False when it is not,
// and for a NULL value (the text "NULL"): a catalogue value is never missing, 0 stands for none.
bool ParseCatalogueCell(const char* text, bool integer, double& value);

// Reads the four tables through a connected query, in the order HC, JC, DC, OC, each ordered by
// ID. A table is taken whole or left out: a failing query, too few columns, a NULL value or a
// cell whose first word is not a number, or a row that cannot be fetched leaves the table out
// with a problem line (the driver's diagnostics are printed on the command line) and the others
// are still read. A value such as "12.5 mm" reads as its first word. Reading stops at the first
// record that would take the catalogue file past maxFileBytes (the reader's limit): that table is
// left out with a problem line, and the later tables are not read.
CatalogueImportResult ImportCatalogueTables(CQuery& query, SeriesList& out,
                                            const ImportTableObserver& afterTable = {},
                                            std::size_t maxFileBytes = kMaxCatalogueFileBytes);
// Connects to the data source by name and imports its tables.
CatalogueImportResult ImportCatalogueFrom(const CatalogueDataSource& source, SeriesList& out,
                                          const ImportTableObserver& afterTable = {},
                                          std::size_t maxFileBytes = kMaxCatalogueFileBytes);

// The add-in's import for a missing catalogue file: the data source of the settings file; the
// records are appended to global.seriesList (their fastener rows are looked up before each
// drawing), except those that break the rules every reader applies; problems are printed on the
// command line. The catalogue file is not written.
void ImportCatalogue(ZTKazGlobal& global);

// Writes the records into a new SQLite database file with the four tables in the column layout
// above (ID, SERIES, MODEL, then the values). The file must not exist; it appears whole or not
// at all.
bool ExportCatalogueDatabase(const std::string& path, const SeriesList& records, std::string& error);
