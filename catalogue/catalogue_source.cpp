/*
 * Converts the catalogue to and from four CSV files in one folder, one per type code, each named
 * after its table and headed by ID, SERIES, MODEL and the type's value names. loadTable reads one
 * file whole and checks the header, the column count, the cell lengths, the numbers, the MODEL
 * code and that IDs are unique, then returns its rows sorted by ID. LoadCatalogueSource appends
 * the four tables only when all of them load. SaveCatalogueSource builds each file's text, stages
 * all four through WholeFileWriter, and commits them only after every one is prepared.
 * SeriesModelCode ties the two directions: a saved MODEL is exactly what loading demands.
 */
#include "catalogue/catalogue_source.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/number_text.h"
#include "platform/win/number_chars.h"
#include "platform/win/whole_file.h"

namespace {

// Both arrays are indexed by type code; kSeriesNames gives the SERIES text written on saving,
// which loading does not check.
constexpr const char* kTables[kTypeCount] = {"HC_DATA", "JC_DATA", "DC_DATA", "OC_DATA"};
constexpr const char* kSeriesNames[kTypeCount] = {"HC Series", "JC Series", "DC Series", "OC Series"};
constexpr std::size_t kMaxSourceFileBytes = 4u << 20;
constexpr std::size_t kMaxCellBytes = 255;  // what a database text column delivers

std::string joinPath(const std::string& folder, const std::string& name) {
    // An empty folder means the name alone; "src" and "src/" both give "src/HC_DATA.csv".
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// One CSV row: fields separated by commas, a field in double quotes may hold commas and doubled
// quotes. Returns false with a message for an unterminated quote.
bool splitRow(std::string_view line, std::vector<std::string>& fields, std::string& error) {
    // For a,"b,""c""",d the fields are a, then b,"c", then d. A trailing comma adds an empty last
    // field, and a quote inside an unquoted field is kept as text.
    fields.clear();
    std::string field;
    std::size_t i = 0;
    for (;;) {
        field.clear();
        if (i < line.size() && line[i] == '"') {
            ++i;
            for (;;) {
                if (i >= line.size()) {
                    error = "a quoted field is not closed";
                    return false;
                }
                // Inside quotes a doubled quote stands for one quote, and a single quote closes
                // the field.
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += line[i++];
            }
            // After the closing quote only a comma or the end of the line may follow.
            if (i < line.size() && line[i] != ',') {
                error = "text follows a quoted field";
                return false;
            }
        } else {
            while (i < line.size() && line[i] != ',')
                field += line[i++];
        }
        fields.push_back(field);
        if (i >= line.size())
            return true;
        ++i;  // the comma
    }
}

std::string quoteField(const std::string& text) {
    // Only text holding a comma, quote, CR or LF is quoted, in the form splitRow reads back: 12"x
    // becomes "12""x".
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string q = "\"";
    for (char c : text) {
        if (c == '"')
            q += '"';
        q += c;
    }
    return q + "\"";
}

bool parseStrictNumber(const std::string& cell, bool integer, double& value) {
    // Surrounding blanks are refused, where the import instead takes the first word of a cell.
    if (cell.empty() || std::isspace(static_cast<unsigned char>(cell.front())) ||
        std::isspace(static_cast<unsigned char>(cell.back()))) {
        return false;
    }
    if (integer) {
        const std::optional<long long> v = mvk::readInteger(cell);
        // The bounds are those of an int: -2147483648 passes and 2147483648 does not.
        if (!v || *v < -2147483647LL - 1 || *v > 2147483647LL)
            return false;
        value = static_cast<double>(*v);
        return true;
    }
    // Only plain decimal notation: no exponent, no "inf"/"nan" spellings.
    for (char c : cell) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+'))
            return false;
    }
    const std::optional<double> v = mvk::readReal(cell);
    if (!v)
        return false;
    value = *v;
    return true;
}

struct SourceRow {
    long long id;
    std::unique_ptr<LCKazSeries> record;
};

bool loadTable(const std::string& folder, int type, std::vector<SourceRow>& rows, std::string& error) {
    const std::string path = joinPath(folder, SourceFileName(type));
    mvk::WholeFile file = mvk::readWholeFile(path, kMaxSourceFileBytes);
    if (file.status != mvk::WholeFile::Status::Read) {
        error = file.error;
        return false;
    }
    std::span<const SeriesValue> values = SeriesValues(type);
    // Three fixed columns, ID, SERIES and MODEL, then one column per value.
    const std::size_t columns = 3 + values.size();
    std::vector<std::string> header;
    std::vector<std::string> fields;
    std::string_view text = file.bytes;
    // lineNo counts every line, blank ones too, so messages match the line numbers an editor
    // shows.
    std::size_t lineNo = 0;
    bool headerSeen = false;
    while (!text.empty()) {
        std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        ++lineNo;
        // A CR before the LF is dropped, so files with CRLF endings read the same as files with LF
        // endings.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::string where = path + " line " + std::to_string(lineNo);
        // Blank lines are skipped anywhere, also before the header.
        if (line.empty())
            continue;
        std::string problem;
        // The line is split before the header check, so an unclosed quote in the header is
        // reported as that.
        if (!splitRow(line, fields, problem)) {
            error = where + ": " + problem;
            return false;
        }
        if (!headerSeen) {
            headerSeen = true;
            // The header is compared as raw text, so quoting a name or adding blanks makes it
            // fail.
            if (line != SourceHeader(type)) {
                error = where + ": the header must be exactly\n  " + SourceHeader(type);
                return false;
            }
            continue;
        }
        if (fields.size() != columns) {
            error = where + ": " + std::to_string(fields.size()) + " columns, the table has " +
                    std::to_string(columns);
            return false;
        }
        auto cellError = [&](std::size_t column, const std::string& name, const std::string& what) {
            error = where + ", column " + std::to_string(column) + " (" + name + "): " + what;
            return false;
        };
        for (std::size_t c = 0; c < fields.size(); ++c) {
            // Every cell's length is checked before any cell is parsed. Column numbers in messages
            // are zero-based, and the first three columns are named "text" here.
            if (fields[c].size() > kMaxCellBytes) {
                return cellError(c, c < 3 ? "text" : values[c - 3].name,
                                 "longer than " + std::to_string(kMaxCellBytes) + " bytes");
            }
        }
        double id = 0;
        if (!parseStrictNumber(fields[0], true, id))
            return cellError(0, "ID", "\"" + fields[0] + "\" is not an integer");
        std::unique_ptr<LCKazSeries> record = CreateSeries(type);
        for (std::size_t k = 0; k < values.size(); ++k) {
            double v = 0;
            if (!parseStrictNumber(fields[3 + k], values[k].isInteger, v)) {
                return cellError(
                    3 + k, values[k].name,
                    "\"" + fields[3 + k] + "\" is not " + (values[k].isInteger ? "an integer" : "a number"));
            }
            values[k].set(*record, v);
        }
        // The MODEL cell must equal the code built from the parsed values, so the MODEL text
        // cannot disagree with the values.
        if (fields[2] != SeriesModelCode(*record)) {
            return cellError(2, "MODEL",
                             "\"" + fields[2] + "\" does not match the row's type, size and style (" +
                                 SeriesModelCode(*record) + ")");
        }
        // IDs must be unique within the file, and a repeated ID fails even if the two rows are
        // otherwise identical.
        for (const SourceRow& r : rows) {
            if (r.id == static_cast<long long>(id))
                return cellError(0, "ID", "ID " + fields[0] + " appears twice");
        }
        rows.push_back({static_cast<long long>(id), std::move(record)});
    }
    // A file holding only blank lines counts as empty.
    if (!headerSeen) {
        error = path + ": the file is empty; it needs at least the header row";
        return false;
    }
    // Records come out in ID order whatever the order of the lines; the IDs are unique by now, so
    // no two compare equal.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const SourceRow& a, const SourceRow& b) { return a.id < b.id; });
    return true;
}

}  // namespace

const char* SourceTableName(int typeCode) {
    // Type codes outside 0 to kTypeCount - 1 give null, and SourceFileName then gives an empty
    // name.
    return typeCode >= 0 && typeCode < kTypeCount ? kTables[typeCode] : nullptr;
}

std::string SourceFileName(int typeCode) {
    const char* t = SourceTableName(typeCode);
    return t ? std::string(t) + ".csv" : std::string();
}

std::string SourceHeader(int typeCode) {
    std::string h = "ID,SERIES,MODEL";
    for (const SeriesValue& v : SeriesValues(typeCode)) {
        h += ',';
        h += v.name;
    }
    return h;
}

std::string SeriesModelCode(const LCKazSeries& record) {
    const char* prefix = SeriesTypePrefix(record.typeCode);
    const char* style = HubStyleCode(record.hubStyle);
    // An unknown type or hub style shows as "?", so a code is built even for a record that has
    // neither.
    return std::string(prefix ? prefix : "?") + FormatNumber(record.outerDiameter) + (style ? style : "?");
}

bool LoadCatalogueSource(const std::string& folder, SeriesList& out, std::string& error) {
    // Records are gathered apart and moved to out only after all four tables load, so on failure
    // out is left as it was and error describes the first table that failed.
    SeriesList loaded;
    for (int type = 0; type < kTypeCount; ++type) {
        std::vector<SourceRow> rows;
        if (!loadTable(folder, type, rows, error))
            return false;
        for (SourceRow& r : rows)
            loaded.push_back(std::move(r.record));
    }
    for (auto& r : loaded)
        out.push_back(std::move(r));
    return true;
}

bool SaveCatalogueSource(const std::string& folder, const SeriesList& records, std::string& error) {
    // An existing folder is accepted; any other mkdir error stops before any file is touched.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create the folder " + folder + ": " + std::strerror(errno);
        return false;
    }
    // The four tables are one catalogue: each is written and flushed beside its file first, and
    // only when all four are on the disk do they replace the old ones, so that a full disk
    // leaves the old source whole instead of one table new and three old.
    mvk::WholeFileWriter files[kTypeCount];
    for (int type = 0; type < kTypeCount; ++type) {
        std::string text = SourceHeader(type) + "\n";
        std::span<const SeriesValue> values = SeriesValues(type);
        // IDs restart at 1 in each table, in the order the records come, so IDs from an earlier
        // load are not kept.
        int id = 0;
        for (const auto& r : records) {
            if (r->typeCode != type)
                continue;
            text += std::to_string(++id) + "," + kSeriesNames[type] + "," + quoteField(SeriesModelCode(*r));
            for (const SeriesValue& v : values) {
                double value = v.get(*r);
                text += ',';
                // Integer fields are written through int and reals through FormatNumber, and
                // values are written without quoting.
                text += v.isInteger ? std::to_string(static_cast<int>(value)) : FormatNumber(value);
            }
            text += '\n';
        }
        mvk::WholeFileWriter& file = files[type];
        if (!file.open(joinPath(folder, SourceFileName(type)), &error) ||
            !file.write(text.data(), text.size(), &error) || !file.prepare(&error))
            return false;  // the writers drop their temporary files
    }
    for (mvk::WholeFileWriter& file : files)
        if (!file.commit(&error))
            return false;
    return true;
}
