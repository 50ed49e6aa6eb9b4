/*
 * Finds one linetype's definition in the text of a .lin file. readLinetypeDefinition reads the
 * whole file within a size bound, refuses binary content, and hands the text to
 * parseLinetypeDefinition, which scans it line by line. Lines before the wanted header are
 * skipped, checked only for length; from that header on, the next line that is not blank or a
 * comment must be its pattern, split at commas into dash lengths. Each refusal explains itself in
 * `problem`, mostly with a "file, line n: " prefix made by where().
 */
#include "platform/db/linetype_file.h"

#include <strings.h>

#include <cmath>
#include <sstream>

#include "platform/ed/input.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace mvk::db {
namespace {

// 1 << 20 is 1,048,576 bytes; a larger file is refused by the reader before any of it is parsed.
constexpr std::size_t kMaxFileSize = 1 << 20;  // linetype files are a few kilobytes
constexpr std::size_t kMaxLineLength = 1024;
// With the check after the split loop, a pattern holds 2 to 12 values.
constexpr std::size_t kMaxDashes = 12;  // the most a linetype record holds

// The solid line needs no pattern: a file may name it with its header alone.
bool isContinuous(const std::string& name) {
    // strcasecmp ignores letter case, so "Continuous" and "continuous" count as the solid line
    // too.
    return strcasecmp(name.c_str(), "CONTINUOUS") == 0;
}

std::string where(const std::string& file, int line) {
    return file + ", line " + std::to_string(line) + ": ";
}

}  // namespace

Acad::ErrorStatus parseLinetypeDefinition(const std::string& contents, const std::string& fileLabel,
                                          const std::string& name, LinetypeDefinition& out,
                                          std::string& problem) {
    // Cleared first so that `problem` stays empty on eOk and on eUndefinedLineType, where the file
    // is not at fault.
    problem.clear();
    std::istringstream in(contents);
    std::string line;
    int lineNo = 0;
    bool inWanted = false;
    while (std::getline(in, line)) {
        ++lineNo;
        // Strips the carriage return of CRLF files before the length check and the trim.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Applies to every line, including those of linetypes that are not wanted.
        if (line.size() > kMaxLineLength) {
            problem = where(fileLabel, lineNo) + "line longer than " + std::to_string(kMaxLineLength) +
                      " characters.";
            return Acad::eInvalidLinetypeFile;
        }
        std::string_view text = trim(line);
        // Blank lines and ";;" comments are skipped anywhere, even between the wanted header and
        // its pattern.
        if (text.empty() || text.substr(0, 2) == ";;")
            continue;
        if (text.front() == '*') {
            // A new header while the wanted one is open means that one had no pattern line; only
            // CONTINUOUS may end that way.
            if (inWanted) {
                if (isContinuous(out.name))
                    return Acad::eOk;
                problem = where(fileLabel, lineNo) + "linetype " + out.name + " has no pattern line.";
                return Acad::eInvalidLinetypeFile;
            }
            std::string_view header = text.substr(1);
            std::size_t comma = header.find(',');
            std::string_view ltName = trim(header.substr(0, comma));
            if (ltName.empty()) {
                problem = where(fileLabel, lineNo) + "linetype header without a name.";
                return Acad::eInvalidLinetypeFile;
            }
            // Comparing name.size() + 1 characters takes in the terminating NUL, so only the whole
            // name matches, in any case: "dashed" against "DASHED2" differs at the seventh
            // character, '\0' against '2'.
            if (strncasecmp(std::string(ltName).c_str(), name.c_str(), name.size() + 1) == 0) {
                inWanted = true;
                out.name = std::string(ltName);
                // The description is the trimmed text after the first comma, or empty when the
                // header has none.
                out.description =
                    comma == std::string_view::npos ? "" : std::string(trim(header.substr(comma + 1)));
            }
            continue;
        }
        // Pattern lines of other linetypes are not checked at all.
        if (!inWanted)
            continue;
        // The pattern line of the wanted linetype.
        if (!(text.size() >= 2 && (text[0] == 'A' || text[0] == 'a') && text[1] == ',')) {
            problem = where(fileLabel, lineNo) + "pattern of " + out.name + " must start with \"A,\".";
            return Acad::eInvalidLinetypeFile;
        }
        // A '[' marks embedded shape or text elements, which this reader refuses.
        if (text.find('[') != std::string_view::npos) {
            problem = where(fileLabel, lineNo) + "linetype " + out.name +
                      " has shapes or texts, which are not supported.";
            return Acad::eInvalidLinetypeFile;
        }
        std::string_view rest = text.substr(2);
        std::vector<double> dashes;
        std::size_t pos = 0;
        // Each comma-separated item must parse as a real within ±1e6; "A,.5,-.25" leaves ".5,-.25"
        // and gives {0.5, -0.25}. The loop stops after the item that has no comma after it.
        while (pos <= rest.size()) {
            std::size_t comma = rest.find(',', pos);
            std::string_view item =
                rest.substr(pos, comma == std::string_view::npos ? std::string_view::npos : comma - pos);
            auto value = parseReal(item);
            if (!value || std::fabs(*value) > 1e6) {
                problem = where(fileLabel, lineNo) + "\"" + std::string(trim(item)) +
                          "\" in the pattern of " + out.name + " is not a dash length.";
                return Acad::eInvalidLinetypeFile;
            }
            dashes.push_back(*value);
            if (comma == std::string_view::npos)
                break;
            pos = comma + 1;
        }
        if (dashes.size() < 2 || dashes.size() > kMaxDashes) {
            problem = where(fileLabel, lineNo) + "pattern of " + out.name + " needs 2 to " +
                      std::to_string(kMaxDashes) + " dash lengths.";
            return Acad::eInvalidLinetypeFile;
        }
        // A positive value is a dash and 0 a dot; a negative first value would start the pattern
        // with a gap.
        if (dashes.front() < 0) {
            problem =
                where(fileLabel, lineNo) + "pattern of " + out.name + " must begin with a dash or a dot.";
            return Acad::eInvalidLinetypeFile;
        }
        // out.dashes is set only here; on a refusal `out` may already hold the name and
        // description taken from the header.
        out.dashes = std::move(dashes);
        return Acad::eOk;
    }
    // The file ended with the wanted header as the last one, which is the same case as a following
    // header, minus the line number.
    if (inWanted) {
        if (isContinuous(out.name))
            return Acad::eOk;
        problem = fileLabel + ": linetype " + out.name + " has no pattern line.";
        return Acad::eInvalidLinetypeFile;
    }
    // No header matched the name.
    return Acad::eUndefinedLineType;
}

Acad::ErrorStatus readLinetypeDefinition(const std::string& path, const std::string& name,
                                         LinetypeDefinition& out, std::string& problem) {
    // Reads at most kMaxFileSize bytes; the status tells whether the file was read, too large, or
    // failed.
    mvk::WholeFile file = mvk::readWholeFile(path, kMaxFileSize);
    if (file.status == mvk::WholeFile::Status::TooLarge) {
        problem = path + ": larger than " + std::to_string(kMaxFileSize) + " bytes, not a linetype file.";
        return Acad::eInvalidLinetypeFile;
    }
    if (file.status != mvk::WholeFile::Status::Read) {
        // Any other failure is an access error, described by the reader's own error text.
        problem = "Can't read the linetype file: " + file.error + ".";
        return Acad::eFileAccessErr;
    }
    const std::string& contents = file.bytes;
    // A NUL byte marks binary content, which is refused before parsing.
    if (contents.find('\0') != std::string::npos) {
        problem = path + ": holds binary data, not a linetype file.";
        return Acad::eInvalidLinetypeFile;
    }
    return parseLinetypeDefinition(contents, path, name, out, problem);
}

}  // namespace mvk::db
