// The audit of drawings as they are read: damage repaired where there is one safe repair (and
// said, with the line), refused with the line where there is none, and handles that never wrap
// or repeat. What a repaired drawing saves is judged by ezdxf's recovering reader and its audit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>
#include <string>

#include "platform/db/database.h"
#include "platform/db/dxf_audit.h"
#include "platform/db/dxf_kept.h"
#include "platform/db/opened.h"
#include "tests/support/run_command.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::db::DxfFinding;
using mvk::db::DxfReport;
using mvk::test::TempFolder;

std::string hex(std::uint64_t h) {
    std::ostringstream out;
    out << std::hex << std::uppercase << h;
    return out.str();
}

// A drawing of ours, a line and a text in model space, with the handles the damage refers to.
struct OwnDrawing {
    std::string dxf;
    std::string line, text, modelSpace, seed;
};

OwnDrawing ownDrawing() {
    AcDbDatabase db;
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    EXPECT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    AcDbObjectId lineId, textId;
    auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(10, 5, 0));
    EXPECT_EQ(ms->appendAcDbEntity(lineId, line), Acad::eOk);
    line->close();
    auto* text = new AcDbText(AcGePoint3d(1, 1, 0), "note", AcDbObjectId::kNull, 2.5, 0);
    EXPECT_EQ(ms->appendAcDbEntity(textId, text), Acad::eOk);
    text->close();
    ms.close();
    std::string error;
    OwnDrawing out{db.dxfOutToString(&error), hex(lineId.handle()), hex(textId.handle()),
                   hex(db.modelSpaceId().handle()), hex(db.handseed())};
    EXPECT_EQ(error, "");
    return out;
}

// The text with the first `from` made `to` (the test fails when there is none).
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the fixture has no " << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// The line of the file where `marker` begins.
std::size_t lineOf(const std::string& text, const std::string& marker) {
    const std::size_t at = text.find(marker);
    EXPECT_NE(at, std::string::npos) << marker;
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

std::string at(std::size_t line, const std::string& what) {
    return "line " + std::to_string(line) + ": " + what;
}

// What a placed coupling adds to a drawing: a layer, an entity on it, an anonymous group of it.
std::vector<std::uint64_t> placeSomething(AcDbDatabase& db) {
    std::vector<std::uint64_t> handles;
    mvk::db::Opened<AcDbLayerTable> layers;
    EXPECT_EQ(db.getLayerTable(layers.receive(), AcDb::kForWrite), Acad::eOk);
    auto* layer = new AcDbLayerTableRecord();
    layer->setName("COUPLING");
    AcDbObjectId layerId;
    EXPECT_EQ(layers->add(layerId, layer), Acad::eOk);
    layer->close();
    layers.close();
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    EXPECT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForWrite), Acad::eOk);
    auto* line = new AcDbLine(AcGePoint3d(20, 0, 0), AcGePoint3d(30, 0, 0));
    line->setLayer("COUPLING");
    AcDbObjectId lineId;
    EXPECT_EQ(ms->appendAcDbEntity(lineId, line), Acad::eOk);
    line->close();
    ms.close();
    mvk::db::Opened<AcDbDictionary> groups;
    EXPECT_EQ(db.getGroupDictionary(groups.receive(), AcDb::kForWrite), Acad::eOk);
    auto* group = new AcDbGroup("placed");
    AcDbObjectId groupId;
    EXPECT_EQ(groups->setAt("*", group, groupId), Acad::eOk);
    group->setAnonymous();
    group->append(lineId);
    group->close();
    return {layerId.handle(), lineId.handle(), groupId.handle()};
}

// What ezdxf's recovering reader and then its audit find and fix: "0 0 []" when nothing.
std::string ezdxfFindings(const std::string& path) {
    auto r = mvk::test::runCommand(
        "/usr/bin/python3 -c \"from ezdxf import recover; d, a = recover.readfile('" + path +
        "'); b = d.audit(); found = list(a.errors) + list(a.fixes) + list(b.errors) + list(b.fixes);"
        " print(len(a.errors) + len(a.fixes), len(b.errors) + len(b.fixes), [e.message for e in found])\"");
    return r.output;
}

// Every handle of the records of a file (group codes 5 and 105; not the seed), in file order.
std::vector<std::string> handlesOf(const std::string& dxf) {
    std::vector<std::string> out;
    bool seed = false;
    for (const auto& [code, value] : mvk::db::keptTags(dxf)) {
        if ((code == 5 || code == 105) && !seed)
            out.emplace_back(value);
        seed = code == 9 && value == "$HANDSEED";
    }
    return out;
}

std::uint64_t seedOf(const std::string& dxf) {
    bool seed = false;
    for (const auto& [code, value] : mvk::db::keptTags(dxf)) {
        if (seed)
            return std::stoull(std::string(value), nullptr, 16);
        seed = code == 9 && value == "$HANDSEED";
    }
    return 0;
}

TEST(DxfAudit, EachKindOfDamageIsRepairedOrRefusedWithItsLine) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const OwnDrawing own = ownDrawing();
    {
        std::string error;
        DxfReport report;
        ASSERT_TRUE(AcDbDatabase::readDxfText(own.dxf, error, &report)) << error;
        ASSERT_TRUE(report.findings.empty()) << report.findings[0].text;
    }
    const std::string lineRecord = "  0\nLINE\n  5\n" + own.line + "\n330\n" + own.modelSpace + "\n";
    const std::string textRecord = "  0\nTEXT\n  5\n" + own.text + "\n";
    // The layer table's end.
    const std::size_t layerTable = own.dxf.find("  0\nTABLE\n  2\nLAYER\n");
    ASSERT_NE(layerTable, std::string::npos);
    std::string withoutEndtab = own.dxf;
    withoutEndtab.erase(withoutEndtab.find("  0\nENDTAB\n", layerTable), 11);
    const std::string looseBlock =
        "  0\nBLOCK\n  8\n0\n  2\nLOOSE\n 70\n0\n 10\n0.0\n 20\n0.0\n 30\n0.0\n  3\nLOOSE\n  0\nENDBLK\n  "
        "8\n0\n";
    const std::string insert = "  0\nINSERT\n  8\n0\n  2\nNOWHERE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";

    struct Case {
        const char* name;
        std::string damaged;
        DxfFinding::Kind kind;
        std::string marker;  // where the finding's line is
        std::string what;
    };
    const std::string dup = replaced(own.dxf, textRecord, "  0\nTEXT\n  5\n" + own.line + "\n");
    const Case cases[] = {
        {"a handle used twice", dup, DxfFinding::Kind::Repaired, "  0\nTEXT\n",
         "TEXT: handle " + own.line + " is the handle of the LINE at line " +
             std::to_string(lineOf(dup, lineRecord)) + " too; this TEXT takes the new handle " + own.seed},
        {"a table without its ENDTAB", withoutEndtab, DxfFinding::Kind::Repaired, "  0\nTABLE\n  2\nLAYER\n",
         "the table LAYER has no ENDTAB; it is closed where the next table begins"},
        {"an entity of a block that is not there",
         replaced(own.dxf, lineRecord, "  0\nLINE\n  5\n" + own.line + "\n330\nABCDE\n"),
         DxfFinding::Kind::Refused, "330\nABCDE\n",
         "LINE " + own.line + " belongs to ABCDE, which is not in the drawing"},
        {"an entity of a block that is not there, behind its reactors",
         replaced(own.dxf, lineRecord,
                  "  0\nLINE\n  5\n" + own.line + "\n102\n{ACAD_REACTORS\n330\n" + own.modelSpace +
                      "\n102\n}\n330\nABCDE\n"),
         DxfFinding::Kind::Refused, "330\nABCDE\n",
         "LINE " + own.line + " belongs to ABCDE, which is not in the drawing"},
        {"a block without its block record", replaced(own.dxf, "  2\nBLOCKS\n", "  2\nBLOCKS\n" + looseBlock),
         DxfFinding::Kind::Refused, "  0\nBLOCK\n  8\n0\n  2\nLOOSE\n",
         "the block \"LOOSE\" has no block record in the BLOCK_RECORD table"},
        {"an INSERT of a block the drawing does not define",
         replaced(own.dxf, "  2\nENTITIES\n", "  2\nENTITIES\n" + insert), DxfFinding::Kind::Refused,
         "  0\nINSERT\n", "INSERT of the block \"NOWHERE\", which the drawing does not define"},
        {"a NUL byte inside a value", replaced(own.dxf, "  1\nnote\n", std::string("  1\nno\0te\n", 10)),
         DxfFinding::Kind::Refused, std::string("  1\nno\0te", 9), "TEXT: group code 1 holds a NUL byte"},
    };
    TempFolder folder;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string finding = at(lineOf(c.damaged, c.marker), c.what);
        std::string error;
        DxfReport report;
        auto db = AcDbDatabase::readDxfText(c.damaged, error, &report);
        ASSERT_EQ(report.findings.size(), 1u) << error;
        EXPECT_EQ(report.findings[0].kind, c.kind);
        EXPECT_EQ(report.findings[0].text, finding);
        if (c.kind == DxfFinding::Kind::Refused) {
            EXPECT_FALSE(db);
            EXPECT_EQ(error, finding);
            continue;
        }
        ASSERT_TRUE(db) << error;
        // A coupling placed into the repaired drawing, saved: nothing is left for an independent
        // reader to fix, and reading it again finds nothing.
        placeSomething(*db);
        const std::string saved = folder.file(std::to_string(++n) + ".dxf");
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
        EXPECT_EQ(ezdxfFindings(saved), "0 0 []\n");
        DxfReport again;
        ASSERT_TRUE(AcDbDatabase::readDxf(saved.c_str(), error, &again)) << error;
        EXPECT_TRUE(again.findings.empty()) << again.findings[0].text;
    }
}

// Several problems: the drawing is refused with the first, and the report holds them all.
TEST(DxfAudit, EveryProblemIsReportedAndTheFirstRefusesTheDrawing) {
    const OwnDrawing own = ownDrawing();
    const std::string insert = "  0\nINSERT\n  8\n0\n  2\nNOWHERE\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
    std::string damaged = replaced(own.dxf, "  2\nENTITIES\n", "  2\nENTITIES\n" + insert);
    damaged = replaced(damaged, "  1\nnote\n", std::string("  1\nno\0te\n", 10));
    std::string error;
    DxfReport report;
    EXPECT_FALSE(AcDbDatabase::readDxfText(damaged, error, &report));
    ASSERT_EQ(report.findings.size(), 2u);
    EXPECT_EQ(error, report.findings[0].text + " (and 1 more problem that stop the drawing from being read)");
    EXPECT_LT(report.findings[0].line, report.findings[1].line);
}

// New objects take handles above every handle of the drawing when its seed cannot give them:
// at the top of the range, at or below a handle the drawing has, or no handle at all.
TEST(DxfAudit, AnUnusableSeedGivesHandlesAboveTheHighestAndIsWrittenAnew) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const OwnDrawing own = ownDrawing();
    const std::size_t seedAt = own.dxf.find("  9\n$HANDSEED\n  5\n");
    ASSERT_NE(seedAt, std::string::npos);
    const std::string seedLine = own.dxf.substr(seedAt, own.dxf.find('\n', seedAt + 19) + 1 - seedAt);
    std::uint64_t highest = 0;
    for (const std::string& h : handlesOf(own.dxf))
        highest = std::max<std::uint64_t>(highest, std::stoull(h, nullptr, 16));
    const std::string next = hex(highest + 1);
    struct Case {
        const char* seed;
        std::string what;
    };
    const Case cases[] = {
        {"FFFFFFFFFFFFFFFF", "$HANDSEED FFFFFFFFFFFFFFFF leaves no handle to give; new handles start at " +
                                 next + ", above the drawing's highest"},
        {"1", "$HANDSEED 1 is not above the drawing's highest handle " + hex(highest) +
                  "; new handles start at " + next},
        {"XYZ", "$HANDSEED \"XYZ\" is not a handle; new handles start at " + next},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        const std::string dxf =
            replaced(own.dxf, seedLine, "  9\n$HANDSEED\n  5\n" + std::string(c.seed) + "\n");
        std::string error;
        DxfReport report;
        auto db = AcDbDatabase::readDxfText(dxf, error, &report);
        ASSERT_TRUE(db) << error;
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings[0].text, at(lineOf(dxf, "  9\n$HANDSEED\n"), c.what));
        for (std::uint64_t h : placeSomething(*db))
            EXPECT_GT(h, highest);
        const std::string saved = folder.file(std::string("seed-") + c.seed + ".dxf");
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
        const std::string text = TempFolder::readFile(saved);
        const std::vector<std::string> handles = handlesOf(text);
        EXPECT_EQ(std::set<std::string>(handles.begin(), handles.end()).size(), handles.size())
            << "a handle is written twice";
        for (const std::string& h : handles)
            EXPECT_LT(std::stoull(h, nullptr, 16), seedOf(text)) << h;
        EXPECT_EQ(ezdxfFindings(saved), "0 0 []\n");
        DxfReport again;
        ASSERT_TRUE(AcDbDatabase::readDxf(saved.c_str(), error, &again)) << error;
        EXPECT_TRUE(again.findings.empty()) << again.findings[0].text;
    }
}

// A drawing whose handles reach the top of the range opens (it can be looked at and saved as
// it is) but takes nothing new: the save is refused and the file stays as it was.
TEST(DxfAudit, WhenNoHandleIsLeftTheSaveIsRefusedAndTheFileKept) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const OwnDrawing own = ownDrawing();
    const std::string lineHandle = "  0\nLINE\n  5\n" + own.line + "\n";
    TempFolder folder;
    for (const char* top : {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFE"}) {
        SCOPED_TRACE(top);
        const std::string dxf = replaced(own.dxf, lineHandle, "  0\nLINE\n  5\n" + std::string(top) + "\n");
        folder.write("top.dxf", dxf);
        std::string error;
        DxfReport report;
        auto db = AcDbDatabase::readDxf(folder.file("top.dxf").c_str(), error, &report);
        ASSERT_TRUE(db) << error;
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings[0].kind, DxfFinding::Kind::Note);
        EXPECT_EQ(report.findings[0].text,
                  at(lineOf(dxf, "  0\nLINE\n"), "the drawing's handles reach " + std::string(top) +
                                                     ": no handle is left for "
                                                     "anything added to it"));
        // Saved as it is, it is the same drawing.
        ASSERT_EQ(db->dxfOut(folder.file("same.dxf").c_str()), Acad::eOk);
        EXPECT_EQ(handlesOf(folder.read("same.dxf")), handlesOf(dxf));
        placeSomething(*db);
        EXPECT_EQ(db->dxfOut(folder.file("top.dxf").c_str()), Acad::eFileWriteError);
        EXPECT_EQ(folder.read("top.dxf"), dxf);
        std::string why;
        EXPECT_EQ(db->dxfOutToString(&why), "");
        EXPECT_NE(why.find("no handle is left for what was added"), std::string::npos) << why;
    }
}

}  // namespace
