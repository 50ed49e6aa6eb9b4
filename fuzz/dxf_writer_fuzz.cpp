// Names and texts reach the DXF writer from settings files, catalogues and the command line. The
// input gives a layer name, a linetype name, the linetype's description and a text (separated by
// zero bytes); a drawing using them is written, and the output is read back by a strict tag
// reader: lines alternate between a group code and its value, codes are integers of the DXF
// range, numeric values are numbers, no value holds a control character, layer and linetype names
// follow the DXF name rules, and the file has exactly the tags of the same drawing made with plain
// names: nothing a name or text holds can add, drop or reorder a tag.
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/database.h"
#include "platform/ed/frontend.h"

namespace {

struct Tag {
    int code;
    std::string value;
};

bool isRealCode(int c) {
    return (c >= 10 && c <= 59) || (c >= 110 && c <= 149) || (c >= 210 && c <= 239) ||
           (c >= 1010 && c <= 1059);
}
bool isIntegerCode(int c) {
    return (c >= 60 && c <= 79) || (c >= 90 && c <= 99) || (c >= 170 && c <= 179) || (c >= 270 && c <= 289) ||
           (c >= 370 && c <= 389) || (c >= 1060 && c <= 1071);
}

// The whole file as tags, or an abort at the first line a strict reader would refuse.
std::vector<Tag> readStrictly(const std::string& dxf) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < dxf.size()) {
        std::size_t end = dxf.find('\n', start);
        if (end == std::string::npos)
            std::abort();  // the last line is not ended
        lines.emplace_back(dxf.data() + start, end - start);
        start = end + 1;
    }
    if (lines.size() % 2 != 0)
        std::abort();  // a code without its value
    std::vector<Tag> tags;
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        std::string_view codeLine = lines[i];
        while (!codeLine.empty() && codeLine.front() == ' ')
            codeLine.remove_prefix(1);
        int code = 0;
        auto [end, ec] = std::from_chars(codeLine.data(), codeLine.data() + codeLine.size(), code);
        if (ec != std::errc() || end != codeLine.data() + codeLine.size() || code < -5 || code > 1071)
            std::abort();  // not a group code
        std::string_view value = lines[i + 1];
        for (unsigned char c : value)
            if (c < 0x20 || c == 0x7F)
                std::abort();  // a control character (a carriage return is a line break to many readers)
        if (isRealCode(code)) {
            double d = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), d);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size())
                std::abort();
        } else if (isIntegerCode(code)) {
            long long n = 0;
            auto r = std::from_chars(value.data(), value.data() + value.size(), n);
            if (r.ec != std::errc() || r.ptr != value.data() + value.size())
                std::abort();
        }
        tags.push_back({code, std::string(value)});
    }
    if (tags.empty() || tags.front().code != 0 || tags.front().value != "SECTION" || tags.back().code != 0 ||
        tags.back().value != "EOF")
        std::abort();
    return tags;
}

// The name with each \U+XXXX escape (a character the code page lacks) taken as one plain letter.
std::string withoutEscapes(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 3, "\\U+") == 0 && i + 7 <= name.size() &&
            name.find_first_not_of("0123456789ABCDEF", i + 3) >= i + 7) {
            out.push_back('x');
            i += 6;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

// Layer and linetype names: not empty, at most 255 bytes, none of the characters DXF reserves.
void checkSymbolNames(const std::vector<Tag>& tags) {
    std::string record;
    for (const Tag& t : tags) {
        if (t.code == 0) {
            record = t.value;
        } else if (t.code == 2 && (record == "LAYER" || record == "LTYPE")) {
            const std::string name = withoutEscapes(t.value);
            if (name.empty() || name.size() > 255 ||
                name.find_first_of("<>/\\\":;?*|=`,") != std::string::npos)
                std::abort();
            record.clear();  // one name per record
        }
    }
}

struct Names {
    std::string layer, linetype, description, text;
};
struct Outcome {
    bool layerAdded = false, linetypeAdded = false;
    std::string dxf;
};

template <class Record, class Table>
bool addRecord(Table* table, Record* record, AcDbObjectId& id) {
    if (table->add(id, record) != Acad::eOk) {
        delete record;
        return false;
    }
    record->close();
    return true;
}

// A drawing with a linetype and a layer of these names (when the platform takes them and `allow`
// says so), a dashed line on them and the text.
Outcome draw(const Names& n, bool allowLayer, bool allowLinetype) {
    Outcome out;
    AcDbDatabase db;
    AcDbLinetypeTable* lts = nullptr;
    if (db.getLinetypeTable(lts, AcDb::kForWrite) != Acad::eOk)
        std::abort();
    AcDbObjectId linetypeId;
    auto* lt = new AcDbLinetypeTableRecord();
    if (allowLinetype && lt->setName(n.linetype.c_str()) == Acad::eOk) {
        lt->setComments(n.description.c_str());
        lt->setDashes({5.0, -2.5, 0.0, -2.5});
        out.linetypeAdded = addRecord(lts, lt, linetypeId);
    } else {
        delete lt;
    }
    lts->close();
    if (!out.linetypeAdded)
        linetypeId = db.continuousLinetype();

    AcDbLayerTable* layers = nullptr;
    if (db.getLayerTable(layers, AcDb::kForWrite) != Acad::eOk)
        std::abort();
    auto* layer = new AcDbLayerTableRecord();
    if (allowLayer && layer->setName(n.layer.c_str()) == Acad::eOk) {
        AcCmColor color;
        color.setColorIndex(3);
        layer->setColor(color);
        layer->setLinetypeObjectId(linetypeId);
        AcDbObjectId layerId;
        out.layerAdded = addRecord(layers, layer, layerId);
    } else {
        delete layer;
    }
    layers->close();

    AcDbBlockTable* blocks = nullptr;
    AcDbBlockTableRecord* ms = nullptr;
    if (db.getBlockTable(blocks, AcDb::kForRead) != Acad::eOk ||
        blocks->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite) != Acad::eOk)
        std::abort();
    blocks->close();
    auto add = [&](AcDbEntity* e) {
        if (out.layerAdded)
            e->setLayer(n.layer.c_str());
        if (out.linetypeAdded)
            e->setLinetype(n.linetype.c_str());
        if (ms->appendAcDbEntity(e) != Acad::eOk)
            std::abort();  // the records exist: the entity must go in
        e->close();
    };
    add(new AcDbLine({0, 0, 0}, {10, 5, 0}));
    auto* text = new AcDbText({0, -5, 0}, "", AcDbObjectId::kNull, 2.5, 0.0);
    text->setTextString(n.text.c_str());
    add(text);
    ms->close();
    out.dxf = db.dxfOutToString();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static mvk::SilentFrontEnd silent;
    mvk::setEditorFrontEnd(&silent);
    std::vector<std::string> fields(4);
    std::size_t field = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (++field == fields.size())
                break;
        } else {
            fields[field].push_back(static_cast<char>(data[i]));
        }
    }
    const Names hostile{fields[0], fields[1], fields[2], fields[3]};
    const Outcome got = draw(hostile, true, true);
    const Outcome plain =
        draw({"FUZZ_LAYER", "FUZZ_LINETYPE", "dashed", "text"}, got.layerAdded, got.linetypeAdded);

    const std::vector<Tag> tags = readStrictly(got.dxf);
    const std::vector<Tag> expected = readStrictly(plain.dxf);
    checkSymbolNames(tags);
    if (tags.size() != expected.size())
        std::abort();  // a name or a text added or dropped tags
    for (std::size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].code != expected[i].code || (tags[i].code == 0 && tags[i].value != expected[i].value))
            std::abort();
    }
    return 0;
}
