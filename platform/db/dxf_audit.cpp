#include "platform/db/dxf_audit.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

#include "platform/db/database.h"
#include "platform/db/dxf_kept.h"
#include "platform/db/dxf_reader.h"
#include "platform/db/run_sort.h"
#include "platform/win/text.h"

namespace mvk::db {

void DxfReport::add(DxfFinding::Kind kind, std::size_t line, const std::string& what) {
    findings.push_back({kind, line, "line " + std::to_string(line) + ": " + what});
}

bool DxfReport::refused() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const DxfFinding& f) { return f.kind == DxfFinding::Kind::Refused; });
}

bool DxfReport::clean() const {
    return std::all_of(findings.begin(), findings.end(),
                       [](const DxfFinding& f) { return f.kind == DxfFinding::Kind::Note; });
}

std::string DxfReport::refusal() const {
    const DxfFinding* first = nullptr;
    std::size_t count = 0;
    for (const DxfFinding& f : findings) {
        if (f.kind != DxfFinding::Kind::Refused)
            continue;
        if (!first)
            first = &f;
        ++count;
    }
    if (!first)
        return {};
    if (count == 1)
        return first->text;
    return first->text + " (and " + std::to_string(count - 1) + " more " +
           (count == 2 ? "problem" : "problems") + " that stop the drawing from being read)";
}

std::string handleText(std::uint64_t handle, bool lowerCase) {
    const char* digits = lowerCase ? "0123456789abcdef" : "0123456789ABCDEF";
    char buf[16];
    int n = 0;
    do {
        buf[n++] = digits[handle & 15];
        handle >>= 4;
    } while (handle);
    std::string text;
    while (n > 0)
        text += buf[--n];
    return text;
}

namespace {

using Kind = DxfFinding::Kind;
// The highest handle an object may take: the seed written after it must still be a handle.
constexpr std::uint64_t kLastHandle = AcDbDatabase::kLastHandle;

// A value as a message shows it: printable ASCII, the rest as '?', at most 40 bytes.
std::string shown(std::string_view value) {
    std::string out;
    for (unsigned char c : value.substr(0, 40))
        out += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return out;
}

// Names of blocks and their records compare without regard to the case of ASCII letters, as the
// format's symbol names do.
std::string folded(std::string_view name) {
    return toUpper(name);
}

std::optional<std::string_view> firstValue(std::string_view text, int code) {
    dxf::TagReader reader(text);
    dxf::Tag tag;
    while (reader.next(tag))
        if (tag.code == code)
            return tag.value;
    return std::nullopt;
}

class Auditor {
public:
    Auditor(KeptDrawing& kept, std::vector<std::size_t>& lines, DxfReport& report)
        : kept_(kept), lines_(lines), report_(report) {}

    void run() {
        closeTables();
        findNulBytes();
        giveHandles();
        checkOwners();
        checkBlocks();
        std::stable_sort(report_.findings.begin(), report_.findings.end(),
                         [](const DxfFinding& a, const DxfFinding& b) { return a.line < b.line; });
    }

private:
    std::string type(std::size_t i) const {
        return kept_.records[i].type.empty() ? std::string("a record") : shown(kept_.records[i].type);
    }
    std::string handle(std::uint64_t h) const { return handleText(h, kept_.lowerCaseHandles); }

    template <class F>
    void eachRecordIn(std::string_view section, F&& f) {
        for (const KeptSection& s : kept_.sections)
            if (s.name == section)
                for (std::size_t i = s.begin; i < s.end; ++i)
                    f(i);
    }

    // A record put in before record `at` of section `k`; the sections after it move on by one.
    void insertRecord(std::size_t k, std::size_t at, KeptRecord record, std::size_t line) {
        kept_.records.insert(kept_.records.begin() + static_cast<std::ptrdiff_t>(at), std::move(record));
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), line);
        kept_.sections[k].end++;
        for (std::size_t j = k + 1; j < kept_.sections.size(); ++j) {
            kept_.sections[j].begin++;
            kept_.sections[j].end++;
        }
    }

    // A table runs from its TABLE to its ENDTAB. One that runs into the next table or the end of
    // its section has lost only its end marker: its records are all there, so it is closed
    // where the next one begins.
    void closeTables() {
        for (std::size_t k = 0; k < kept_.sections.size(); ++k) {
            if (kept_.sections[k].name != "TABLES")
                continue;
            std::optional<std::size_t> open;
            auto close = [&](std::size_t at, const char* where) {
                const std::size_t table = *open;
                const std::string name(firstValue(kept_.records[table].text, 2).value_or(""));
                report_.add(Kind::Repaired, lines_[table],
                            "the table " + shown(name) + " has no ENDTAB; it is closed where " + where);
                KeptRecord endtab;
                endtab.type = "ENDTAB";
                std::string text;
                appendKeptTag(text, 0, "ENDTAB");
                kept_.setText(endtab, std::move(text));
                insertRecord(k, at, std::move(endtab), lines_[at > 0 ? at - 1 : 0]);
                open.reset();
            };
            for (std::size_t i = kept_.sections[k].begin; i < kept_.sections[k].end; ++i) {
                const std::string_view t = kept_.records[i].type;
                if (t == "TABLE") {
                    if (open) {
                        close(i, "the next table begins");
                        ++i;  // past the ENDTAB put in, to this TABLE again
                    }
                    open = i;
                } else if (t == "ENDTAB") {
                    open.reset();
                }
            }
            if (open)
                close(kept_.sections[k].end, "its section ends");
        }
    }

    // A NUL byte ends a text for most readers and not for others: what the writer meant is not
    // known, so the drawing is not read rather than guessed at.
    void findNulBytes() {
        for (std::size_t i = 0; i < kept_.records.size(); ++i) {
            const std::string_view text = kept_.records[i].text;
            if (std::memchr(text.data(), '\0', text.size()) == nullptr)
                continue;
            dxf::TagReader reader(text);
            dxf::Tag tag;
            while (reader.next(tag)) {
                if (tag.value.find('\0') == std::string_view::npos)
                    continue;
                report_.add(Kind::Refused, lines_[i] + tag.line - 1,
                            type(i) + ": group code " + std::to_string(tag.code) + " holds a NUL byte");
                break;
            }
        }
    }

    // The record's own handle (code 5; 105 for a dimension style, as the reader takes it) set anew.
    void setHandle(std::size_t i, std::uint64_t h) {
        KeptRecord& r = kept_.records[i];
        std::string text;
        bool done = false;
        for (const auto& [code, value] : keptTags(r.text)) {
            if (!done && (code == 5 || (code == 105 && r.type == "DIMSTYLE"))) {
                appendKeptTag(text, code, handle(h));
                done = true;
            } else {
                appendKeptTag(text, code, value);
            }
        }
        kept_.setText(r, std::move(text));
        r.handle = h;
    }

    // The seed of the file when it can be used: above every handle of the drawing, and below the
    // top of the range so that a seed can still be written after the handles it gives. A seed at
    // or below a handle of the drawing would hand that handle out again.
    void chooseSeed(std::uint64_t highest) {
        seedRecord_.reset();
        eachRecordIn("HEADER", [&](std::size_t i) {
            if (kept_.records[i].type == "$HANDSEED" && !seedRecord_)
                seedRecord_ = i;
        });
        std::string_view text;
        if (seedRecord_) {
            auto tags = keptTags(kept_.records[*seedRecord_].text);
            if (tags.size() >= 2)
                text = tags[1].second;
        }
        unsigned long long seed = 0;
        const bool parsed = seedRecord_ && dxf::parseHandle(text, seed);
        seedUsable_ = parsed && seed > highest && seed <= kLastHandle;
        next_ = seedUsable_ ? seed : std::min(highest, kLastHandle) + 1;  // past kLastHandle: none left
        // A drawing whose records carry no handles (R12 may leave them out) has nothing a seed
        // could clash with.
        if (!seedRecord_ || seedUsable_ || highest == 0 || highest >= kLastHandle)
            return;
        const std::string start = "; new handles start at " + handle(next_);
        const std::size_t line = lines_[*seedRecord_];
        if (!parsed)
            report_.add(Kind::Repaired, line, "$HANDSEED \"" + shown(text) + "\" is not a handle" + start);
        else if (seed > kLastHandle)
            report_.add(Kind::Repaired, line,
                        "$HANDSEED " + handle(seed) + " leaves no handle to give" + start +
                            ", above the drawing's highest");
        else
            report_.add(Kind::Repaired, line,
                        "$HANDSEED " + handle(seed) + " is not above the drawing's highest handle " +
                            handle(highest) + start);
    }

    // References by handle cannot tell which of two records they meant; the first keeps the
    // handle, as readers that look a handle up find the first, and the later one takes a handle
    // no other record has, the next the seed gives.
    void giveHandles() {
        std::vector<std::pair<std::uint64_t, std::size_t>> byHandle;
        for (std::size_t i = 0; i < kept_.records.size(); ++i)
            if (kept_.records[i].handle != 0)
                byHandle.emplace_back(kept_.records[i].handle, i);
        stableSortRuns(byHandle.begin(), byHandle.end(), std::less<>());
        const std::uint64_t highest = byHandle.empty() ? 0 : byHandle.back().first;
        chooseSeed(highest);
        const std::uint64_t seedNext = next_;
        for (std::size_t g = 0; g < byHandle.size();) {
            std::size_t end = g + 1;
            while (end < byHandle.size() && byHandle[end].first == byHandle[g].first)
                ++end;
            const std::size_t first = byHandle[g].second;
            for (std::size_t d = g + 1; d < end; ++d) {
                const std::size_t i = byHandle[d].second;
                const std::string what = type(i) + ": handle " + handle(byHandle[g].first) +
                                         " is the handle of the " + type(first) + " at line " +
                                         std::to_string(lines_[first]) + " too";
                if (next_ > kLastHandle) {
                    report_.add(Kind::Refused, lines_[i],
                                what + ", and no handle is left to give it another");
                    continue;
                }
                setHandle(i, next_);
                report_.add(Kind::Repaired, lines_[i],
                            what + "; this " + type(i) + " takes the new handle " + handle(next_));
                ++next_;
            }
            g = end;
        }
        kept_.firstFreeHandle = next_;
        // The save writes the seed anew when the file's could not be used or gave handles here;
        // with no handle left there is no better seed to write, and the drawing keeps its own.
        kept_.handseedRewritten =
            seedRecord_ && highest != 0 && next_ <= kLastHandle && (!seedUsable_ || next_ != seedNext);
        if (next_ > kLastHandle) {
            std::size_t line = 1;
            for (const auto& [h, i] : byHandle)
                if (h == highest)
                    line = lines_[i];
            report_.add(Kind::Note, line,
                        "the drawing's handles reach " + handle(std::max(highest, next_ - 1)) +
                            ": no handle is left for anything added to it");
        }
        // Every handle now, in order: those of the file, then the new ones, which lie above them.
        handles_.reserve(byHandle.size() + static_cast<std::size_t>(next_ - seedNext));
        for (const auto& [h, i] : byHandle)
            handles_.push_back(h);
        for (std::uint64_t h = seedNext; h < next_; ++h)
            handles_.push_back(h);
    }

    bool exists(std::uint64_t h) const { return std::binary_search(handles_.begin(), handles_.end(), h); }

    // An entity belongs to a block (its owner, the first group code 330 outside the application
    // groups). One whose owner is not in the drawing could belong anywhere: moving it to model
    // space or leaving it out would both change the drawing unasked.
    void checkOwners() {
        for (const char* section : {"ENTITIES", "BLOCKS"}) {
            eachRecordIn(section, [&](std::size_t i) {
                const KeptRecord& r = kept_.records[i];
                if (r.type.empty() || r.type == "BLOCK")
                    return;  // a block's own record is checked against the block records
                if (r.ownerAt == KeptRecord::kNoOwner)
                    return;
                if (r.ownerAt != 0) {
                    // Where the cutting found it; its tags are read only for a finding's line.
                    const std::string_view rest = r.text.substr(r.ownerAt);
                    unsigned long long owner = 0;
                    if (dxf::parseHandle(rest.substr(0, rest.find('\n')), owner) &&
                        (owner == 0 || exists(owner)))
                        return;
                }
                dxf::TagReader reader(r.text);
                dxf::Tag tag;
                bool inGroup = false;
                while (reader.next(tag)) {
                    if (tag.code == 102) {
                        inGroup = tag.value.substr(0, 1) == "{";
                        continue;
                    }
                    if (tag.code != 330 || inGroup)
                        continue;
                    const std::size_t line = lines_[i] + tag.line - 1;
                    unsigned long long owner = 0;
                    if (!dxf::parseHandle(tag.value, owner)) {
                        report_.add(Kind::Refused, line,
                                    type(i) + ": its owner \"" + shown(tag.value) + "\" is not a handle");
                    } else if (owner != 0 && !exists(owner)) {
                        report_.add(Kind::Refused, line,
                                    type(i) + (r.handle ? " " + handle(r.handle) : std::string()) +
                                        " belongs to " + handle(owner) + ", which is not in the drawing");
                    }
                    return;
                }
            });
        }
    }

    // Every block needs its block record (where the file has the table of them, from R13 on),
    // and every INSERT a block that the drawing defines: neither can be made up.
    void checkBlocks() {
        bool recordTable = false;
        std::set<std::string> records, blocks;
        eachRecordIn("TABLES", [&](std::size_t i) {
            const KeptRecord& r = kept_.records[i];
            if (r.type == "TABLE" && firstValue(r.text, 2) == std::string_view("BLOCK_RECORD"))
                recordTable = true;
            else if (r.type == "BLOCK_RECORD")
                if (auto name = firstValue(r.text, 2))
                    records.insert(folded(*name));
        });
        std::vector<std::pair<std::size_t, std::string>> blockRecords;
        eachRecordIn("BLOCKS", [&](std::size_t i) {
            const KeptRecord& r = kept_.records[i];
            if (r.type != "BLOCK")
                return;
            auto name = firstValue(r.text, 2);
            if (!name)
                name = firstValue(r.text, 3);
            if (!name)
                return;
            blocks.insert(folded(*name));
            blockRecords.emplace_back(i, std::string(*name));
        });
        if (recordTable)
            for (const auto& [i, name] : blockRecords)
                if (!records.count(folded(name)))
                    report_.add(
                        Kind::Refused, lines_[i],
                        "the block \"" + shown(name) + "\" has no block record in the BLOCK_RECORD table");
        for (const char* section : {"ENTITIES", "BLOCKS"}) {
            eachRecordIn(section, [&](std::size_t i) {
                if (kept_.records[i].type != "INSERT")
                    return;
                auto name = firstValue(kept_.records[i].text, 2);
                if (!name)
                    report_.add(Kind::Refused, lines_[i],
                                "an INSERT without the name of its block (group code 2)");
                else if (!blocks.count(folded(*name)))
                    report_.add(
                        Kind::Refused, lines_[i],
                        "INSERT of the block \"" + shown(*name) + "\", which the drawing does not define");
            });
        }
    }

    KeptDrawing& kept_;
    std::vector<std::size_t>& lines_;
    DxfReport& report_;
    std::optional<std::size_t> seedRecord_;  // the header's $HANDSEED
    bool seedUsable_ = false;
    std::uint64_t next_ = 1;              // the next handle to give
    std::vector<std::uint64_t> handles_;  // every record's, sorted
};

}  // namespace

void auditRecords(KeptDrawing& kept, std::vector<std::size_t>& recordLines, DxfReport& report) {
    Auditor(kept, recordLines, report).run();
}

}  // namespace mvk::db
