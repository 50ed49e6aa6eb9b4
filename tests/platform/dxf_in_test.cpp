// Reading DXF drawings written by other programs, and saving them back: the round trips are
// judged by ezdxf, an independent reader (tests/tools/dxf_compare.py), object for object.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "platform/db/database.h"
#include "platform/db/dxf_audit.h"
#include "platform/db/dxf_fields.h"
#include "platform/db/dxf_kept.h"
#include "platform/db/dxf_writer.h"
#include "platform/db/opened.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::test::runCommand;
using mvk::test::TempFolder;

const std::string kTools = MORVEK_SOURCE_DIR "/tests/tools/";

// The drawings of the samples script, written now by ezdxf, one per DXF version.
std::vector<std::string> makeSamples(const TempFolder& folder) {
    auto r =
        runCommand("/usr/bin/python3 " + kTools + "make_dxf_samples.py '" + folder.file("samples") + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<std::string> paths;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.size() > 4 && line.substr(line.size() - 4) == ".dxf")
            paths.push_back(line);
    return paths;
}

// The entities of model space by kind (the erased left out).
std::map<std::string, int> modelSpaceKinds(AcDbDatabase& db) {
    std::map<std::string, int> kinds;
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    EXPECT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    for (const AcDbObjectId& id : ms->entityIds())
        if (!id.isErased())
            ++kinds[id.slot()->object->dxfName()];
    return kinds;
}

// The one entity of a drawing's model space; the null id, and the test failed, when it has
// another number of them.
AcDbObjectId onlyEntity(AcDbDatabase& db) {
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    EXPECT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    if (!ms)
        return AcDbObjectId::kNull;
    EXPECT_EQ(ms->entityIds().size(), 1u);
    return ms->entityIds().size() == 1 ? ms->entityIds().front() : AcDbObjectId::kNull;
}

std::string compare(const std::vector<std::pair<std::string, std::string>>& pairs,
                    const std::string& added = "", bool rewritten = false) {
    std::string cmd = "/usr/bin/python3 " + kTools + "dxf_compare.py";
    if (!added.empty())
        cmd += " --added '" + added + "'";
    if (rewritten)
        cmd += " --rewritten";
    // The pairs go in a file: a thousand of them would overflow a command line.
    TempFolder folder;
    std::string list;
    for (const auto& [a, b] : pairs)
        list += a + "\n" + b + "\n";
    folder.write("pairs.txt", list);
    auto r = runCommand(cmd + " --pairs '" + folder.file("pairs.txt") + "'");
    return r.exitCode == 0 ? "" : "exit " + std::to_string(r.exitCode) + "\n" + r.output;
}

// Every object of a drawing read from a file that the database models: the model-space entities,
// the layer and linetype records, the groups.
std::vector<AcDbObjectId> modelledObjectIds(AcDbDatabase& db) {
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    EXPECT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::vector<AcDbObjectId> ids = ms->entityIds();
    mvk::db::Opened<AcDbLayerTable> layers;
    EXPECT_EQ(db.getLayerTable(layers.receive(), AcDb::kForRead), Acad::eOk);
    ids.insert(ids.end(), layers->recordIds().begin(), layers->recordIds().end());
    mvk::db::Opened<AcDbLinetypeTable> linetypes;
    EXPECT_EQ(db.getLinetypeTable(linetypes.receive(), AcDb::kForRead), Acad::eOk);
    ids.insert(ids.end(), linetypes->recordIds().begin(), linetypes->recordIds().end());
    mvk::db::Opened<AcDbDictionary> groups;
    if (db.getGroupDictionary(groups.receive(), AcDb::kForRead) == Acad::eOk)
        for (const auto& [key, id] : groups->entries())
            ids.push_back(id);
    return ids;
}

TEST(DxfIn, DrawingsOfEveryVersionComeBackObjectForObject) {
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> pairs, rewrittenPairs;
    for (const std::string& path : makeSamples(folder)) {
        SCOPED_TRACE(path);
        std::string error;
        auto db = AcDbDatabase::readDxf(path.c_str(), error);
        ASSERT_TRUE(db) << error;
        // What the platform models became objects; the rest stays in the file.
        auto kinds = modelSpaceKinds(*db);
        const bool r12 = path.find("R12") != std::string::npos;
        std::map<std::string, int> expected = {{"LINE", 1}, {"CIRCLE", 1}, {"ARC", 1}, {"TEXT", 1}};
        if (!r12)
            expected = {{"LINE", 2},       {"CIRCLE", 1},  {"ARC", 1},  {"TEXT", 1},
                        {"LWPOLYLINE", 1}, {"ELLIPSE", 2}, {"HATCH", 2}};
        EXPECT_EQ(kinds, expected);
        mvk::db::Opened<AcDbLayerTable> layers;
        ASSERT_EQ(db->getLayerTable(layers.receive(), AcDb::kForRead), Acad::eOk);
        mvk::db::Opened<AcDbLayerTableRecord> notes;
        ASSERT_EQ(layers->getAt("Notes Ü", notes.receive(), AcDb::kForRead), Acad::eOk);
        EXPECT_TRUE(notes->isOff());
        EXPECT_EQ(notes->color().colorIndex(), 5);
        if (!r12) {
            mvk::db::Opened<AcDbDictionary> groups;
            ASSERT_EQ(db->getGroupDictionary(groups.receive(), AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(groups->numEntries(), 2u);
            mvk::db::Opened<AcDbGroup> outline;
            AcDbObjectId outlineId;
            ASSERT_EQ(groups->getAt("OUTLINE", outlineId), Acad::eOk);
            ASSERT_EQ(acdbOpenObject(outline.receive(), outlineId, AcDb::kForRead), Acad::eOk);
            EXPECT_EQ(outline->numEntities(), 2u);
            EXPECT_EQ(outline->description(), "the outline");
        }
        // The text in the file's code page (ANSI_1252 up to 2004, UTF-8 from 2007) reads as written.
        mvk::db::Opened<AcDbBlockTableRecord> ms;
        ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        for (const AcDbObjectId& id : ms->entityIds()) {
            if (auto* text = AcDbText::cast(id.slot()->object)) {
                EXPECT_EQ(text->textString(), "Größe 16 Ø");
            }
        }
        ms.close();
        notes.close();
        layers.close();
        std::string saved = path.substr(0, path.size() - 4) + ".saved.dxf";
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
        pairs.emplace_back(path, saved);

        // Every record the database models, written anew from its object and merged with the
        // file's (as a change of each would have it), still reads back as the file had it.
        for (const AcDbObjectId& id : modelledObjectIds(*db)) {
            mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
            ASSERT_TRUE(object) << id.handle();
        }
        std::string rewritten = path.substr(0, path.size() - 4) + ".rewritten.dxf";
        ASSERT_EQ(db->dxfOut(rewritten.c_str()), Acad::eOk);
        // An R12 record has no subclasses: the object's values take the old ones' places.
        if (r12) {
            EXPECT_EQ(TempFolder::readFile(rewritten).find("\n100\n"), std::string::npos);
        }
        rewrittenPairs.emplace_back(path, rewritten);
    }
    ASSERT_EQ(pairs.size(), 10u);  // binary ones among them, saved back as ASCII DXF
    EXPECT_EQ(compare(pairs), "");
    EXPECT_EQ(compare(rewrittenPairs, "", true), "");
}

// Every drawing LibreCAD installs: its sheets, its part library, its hatch patterns. The few
// whose sections are broken are refused, as the independent reader refuses them too.
TEST(DxfIn, LibreCadsSheetsAndPartLibraryComeBackObjectForObject) {
    const std::filesystem::path root = "/usr/share/librecad";
    ASSERT_TRUE(std::filesystem::is_directory(root / "library" / "sheets"))
        << "install librecad (tools/deps.sh)";
    TempFolder folder;
    std::vector<std::pair<std::string, std::string>> pairs;
    int refused = 0, n = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".dxf")
            continue;
        std::string error;
        auto db = AcDbDatabase::readDxf(entry.path().c_str(), error);
        if (!db) {
            EXPECT_EQ(error.rfind("line ", 0), 0u) << entry.path() << ": " << error;
            EXPECT_NE(error.find("an ENDSEC outside any section"), std::string::npos)
                << entry.path() << ": " << error;
            ++refused;
            continue;
        }
        std::string saved = folder.file(std::to_string(++n) + ".dxf");
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk) << entry.path();
        pairs.emplace_back(entry.path().string(), saved);
    }
    EXPECT_GT(pairs.size(), 1000u);
    EXPECT_LE(refused, 6);
    EXPECT_EQ(compare(pairs), "");
}

TEST(DxfIn, AddedObjectsGetHandlesAboveTheSeedAndTheRestStaysAsItWas) {
    TempFolder folder;
    const std::string path = makeSamples(folder).at(1);  // R2000
    std::string error;
    auto db = AcDbDatabase::readDxf(path.c_str(), error);
    ASSERT_TRUE(db) << error;
    const std::uint64_t seed = db->keptDrawing()->handseed;
    std::vector<std::uint64_t> added;
    {
        mvk::db::Opened<AcDbLayerTable> layers;
        ASSERT_EQ(db->getLayerTable(layers.receive(), AcDb::kForWrite), Acad::eOk);
        auto* layer = new AcDbLayerTableRecord();
        layer->setName("COUPLING");
        AcDbObjectId layerId;
        ASSERT_EQ(layers->add(layerId, layer), Acad::eOk);
        layer->close();
        layers.close();
        added.push_back(layerId.handle());
        mvk::db::Opened<AcDbBlockTableRecord> ms;
        ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
        auto* line = new AcDbLine(AcGePoint3d(1, 2, 0), AcGePoint3d(3, 4, 0));
        line->setLayer("COUPLING");
        AcDbObjectId lineId;
        ASSERT_EQ(ms->appendAcDbEntity(lineId, line), Acad::eOk);
        line->close();
        added.push_back(lineId.handle());
        mvk::db::Opened<AcDbDictionary> groups;
        ASSERT_EQ(db->getGroupDictionary(groups.receive(), AcDb::kForWrite), Acad::eOk);
        auto* group = new AcDbGroup("placed");
        AcDbObjectId groupId;
        ASSERT_EQ(groups->setAt("*", group, groupId), Acad::eOk);
        group->setAnonymous();
        group->append(lineId);
        group->close();
        added.push_back(groupId.handle());
    }
    std::ostringstream list, spaced;
    for (std::uint64_t h : added) {
        EXPECT_GE(h, seed);
        list << std::hex << std::uppercase << h << "\n";
        spaced << std::hex << std::uppercase << h << " ";
    }
    folder.write("added.txt", list.str());
    const std::string saved = folder.file("placed.dxf");
    ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
    EXPECT_EQ(compare({{path, saved}}, folder.file("added.txt")), "");
    // The new objects are there, the line in its group, and the seed lies above them all.
    auto r = runCommand(
        "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + saved +
        "'); l = [e for e in d.modelspace() if e.dxf.layer == 'COUPLING'];"
        " g = [g for n, g in d.groups if g.dxf.description == 'placed'];"
        " print(len(l), len(g), len(g[0]), int(d.header['\\$HANDSEED'], 16) > max(int(h, 16) for h in '" +
        spaced.str() + "'.split()))\" 2>&1");
    EXPECT_EQ(r.output, "1 1 1 True\n");
}

TEST(DxfIn, AChangedEntityKeepsWhatTheDatabaseDoesNotModel) {
    TempFolder folder;
    const std::string path = makeSamples(folder).at(6);  // R2018
    std::string error;
    auto db = AcDbDatabase::readDxf(path.c_str(), error);
    ASSERT_TRUE(db) << error;
    {
        // The line with extended data, an extension dictionary, a true colour and a lineweight.
        mvk::db::Opened<AcDbBlockTableRecord> ms;
        ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
        AcDbObjectId target;
        for (const AcDbObjectId& id : ms->entityIds())
            if (auto* line = AcDbLine::cast(id.slot()->object); line && line->startPoint().y == 100)
                target = id;
        ASSERT_FALSE(target.isNull());
        mvk::db::Opened<AcDbLine> line;
        ASSERT_EQ(acdbOpenObject(line.receive(), target, AcDb::kForWrite), Acad::eOk);
        line->setStartPoint(AcGePoint3d(5, 105, 0));
        line->setColorIndex(3);
    }
    const std::string saved = folder.file("changed.dxf");
    ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
    auto r =
        runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + saved +
                   "'); e = [e for e in d.modelspace() if e.dxftype() == 'LINE' and e.dxf.end.y == 120][0];"
                   " print(tuple(e.dxf.start), e.dxf.color, e.dxf.true_color, e.dxf.lineweight,"
                   " [tuple(t) for t in e.get_xdata('MORVEK_TEST')], e.has_extension_dict)\" 2>&1");
    EXPECT_EQ(r.output, "(5.0, 105.0, 0.0) 3 3368652 50 [(1000, 'kept'), (1040, 2.5), (1070, 7)] True\n");
}

// A drawing older than R14 takes nothing new; the message names what its version lacks (an R12
// drawing has lines, arcs, circles, texts, layers and linetypes, an R13 one ellipses and groups
// too), and the file stays as it was.
TEST(DxfIn, AnOldDrawingTakesNothingNewAndSaysWhatItsVersionLacks) {
    TempFolder folder;
    const std::string r12 = makeSamples(folder).at(0);
    ASSERT_NE(r12.find("R12"), std::string::npos);
    folder.write("r13.dxf",
                 "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1012\n  0\nENDSEC\n"
                 "  0\nSECTION\n  2\nENTITIES\n  0\nENDSEC\n  0\nEOF\n");
    const std::string r13 = folder.file("r13.dxf");
    auto ellipse = [] {
        auto* e = new AcDbEllipse();
        e->set(AcGePoint3d(0, 0, 0), AcGeVector3d(0, 0, 1), AcGeVector3d(5, 0, 0), 0.5);
        return static_cast<AcDbEntity*>(e);
    };
    auto polyline = [] {
        auto* p = new AcDbPolyline();
        p->addVertexAt(0, AcGePoint2d(0, 0));
        p->addVertexAt(1, AcGePoint2d(5, 5));
        return static_cast<AcDbEntity*>(p);
    };
    auto line = [] {
        return static_cast<AcDbEntity*>(new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(1, 1, 0)));
    };
    auto arc = [] { return static_cast<AcDbEntity*>(new AcDbArc(AcGePoint3d(0, 0, 0), 2, 0, 1)); };
    struct Case {
        std::string drawing;
        std::vector<std::function<AcDbEntity*()>> added;
        bool layer;
        std::string said;
    };
    const Case cases[] = {
        {r12, {ellipse}, false, "DXF R12 (AC1009), which can't hold what was added to it (ELLIPSE);"},
        {r12,
         {line, arc, ellipse, polyline},
         true,
         "DXF R12 (AC1009), which can't hold what was added to it (ELLIPSE, LWPOLYLINE);"},
        {r12, {line, arc}, true, "DXF R12 (AC1009), to which this program adds nothing;"},
        {r13,
         {line, ellipse, polyline},
         false,
         "DXF R13 (AC1012), which can't hold what was added to it (LWPOLYLINE);"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        std::string error;
        auto db = AcDbDatabase::readDxf(c.drawing.c_str(), error);
        ASSERT_TRUE(db) << error;
        if (c.layer) {
            mvk::db::Opened<AcDbLayerTable> layers;
            ASSERT_EQ(db->getLayerTable(layers.receive(), AcDb::kForWrite), Acad::eOk);
            auto* layer = new AcDbLayerTableRecord();
            layer->setName("NEW");
            ASSERT_EQ(layers->add(layer), Acad::eOk);
            layer->close();
        }
        {
            mvk::db::Opened<AcDbBlockTableRecord> ms;
            ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
            for (const auto& make : c.added) {
                AcDbEntity* e = make();
                ASSERT_EQ(ms->appendAcDbEntity(e), Acad::eOk);
                e->close();
            }
        }
        const std::string before = TempFolder::readFile(c.drawing);
        ASSERT_EQ(db->dxfOut(c.drawing.c_str()), Acad::eFileWriteError);
        EXPECT_EQ(TempFolder::readFile(c.drawing), before);
        std::string why;
        EXPECT_EQ(db->dxfOutToString(&why), "");
        EXPECT_EQ(why, "the drawing is " + c.said +
                           " nothing was written. Draw into a drawing saved as DXF R14 or later.");
    }
}

// Older programs end their files with a Ctrl-Z or blank lines after EOF: no part of the
// drawing, left out and said in one line.
TEST(DxfIn, WhatFollowsEofIsLeftOutAndSaid) {
    const std::string drawing =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n"
        "  0\nENDSEC\n  0\nEOF\n";
    const std::string sayNothing;
    struct Case {
        const char* name;
        std::string after;
        std::string said;
    };
    const Case cases[] = {
        {"nothing", "", sayNothing},
        {"a Ctrl-Z", "\x1a", "line 21: what follows EOF (1 byte) is left out"},
        {"blank lines", "\n\n\n", "line 21: what follows EOF (3 bytes) is left out"},
        {"a Ctrl-Z between line breaks of Windows", "\r\n\x1a\r\n",
         "line 21: what follows EOF (5 bytes) is left out"},
        {"anything", "  0\nLINE\nno tags\n", "line 21: what follows EOF (17 bytes) is left out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        mvk::db::DxfReport report;
        auto db = AcDbDatabase::readDxfText(drawing + c.after, error, &report);
        ASSERT_TRUE(db) << error;
        EXPECT_EQ(modelSpaceKinds(*db), (std::map<std::string, int>{{"LINE", 1}}));
        if (c.said.empty()) {
            EXPECT_TRUE(report.findings.empty());
            continue;
        }
        ASSERT_EQ(report.findings.size(), 1u);
        EXPECT_EQ(report.findings[0].kind, mvk::db::DxfFinding::Kind::Note);
        EXPECT_EQ(report.findings[0].text, c.said);
        EXPECT_TRUE(report.clean());
        const std::string saved = db->dxfOutToString();
        EXPECT_EQ(saved.substr(saved.size() - 8), "  0\nEOF\n");
    }
}

// A drawing that writes its handles in lower case gets the new ones so too: readers that compare
// handles as text find the new group's owner, and the entities' groups. Drawings of ours keep
// upper case.
TEST(DxfIn, NewHandlesAreWrittenInTheDrawingsOwnLetterCase) {
    TempFolder folder;
    const std::string path = makeSamples(folder).at(1);  // R2000
    std::string lower;
    static const std::set<int> kHandleCodes = {5, 105, 330, 340, 350, 360, 390};
    const std::string upper = TempFolder::readFile(path);
    for (const auto& [code, value] : mvk::db::keptTags(upper)) {
        std::string v(value);
        if (kHandleCodes.count(code))
            for (char& ch : v)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        mvk::db::appendKeptTag(lower, code, v);
    }
    ASSERT_NE(lower.find_first_of("abcdef"), std::string::npos);
    for (const auto& [name, text] : {std::pair<std::string, std::string>{"lower", lower}, {"upper", upper}}) {
        SCOPED_TRACE(name);
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        ASSERT_TRUE(db) << error;
        {
            mvk::db::Opened<AcDbBlockTableRecord> ms;
            ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForWrite), Acad::eOk);
            AcDbObjectId lineId;
            auto* line = new AcDbLine(AcGePoint3d(0, 0, 0), AcGePoint3d(9, 9, 0));
            ASSERT_EQ(ms->appendAcDbEntity(lineId, line), Acad::eOk);
            line->close();
            ms.close();
            mvk::db::Opened<AcDbDictionary> groups;
            ASSERT_EQ(db->getGroupDictionary(groups.receive(), AcDb::kForWrite), Acad::eOk);
            auto* group = new AcDbGroup("placed");
            AcDbObjectId groupId;
            ASSERT_EQ(groups->setAt("*", group, groupId), Acad::eOk);
            group->setAnonymous();
            group->append(lineId);
            group->close();
        }
        const std::string saved = folder.file(name + ".dxf");
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
        std::string digits;
        const std::string savedText = TempFolder::readFile(saved);
        for (const auto& [code, value] : mvk::db::keptTags(savedText))
            if (kHandleCodes.count(code))
                digits += std::string(value);
        if (name == "lower")
            EXPECT_EQ(digits.find_first_of("ABCDEF"), std::string::npos) << "a handle in upper case";
        else
            EXPECT_EQ(digits.find_first_of("abcdef"), std::string::npos) << "a handle in lower case";
        auto r =
            runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + saved +
                       "'); g = [g for n, g in d.groups if g.dxf.description == 'placed'];"
                       " print(len(g), len(g[0]), g[0].dxf.owner == d.groups.object_dict.dxf.handle)\" 2>&1");
        EXPECT_EQ(r.output, "1 1 True\n");
    }
}

// What a drawing may hold is bounded, not only its file: a file of many small records is
// refused where the budget runs out, with the line; a binary file by the text of its tags.
// The records a drawing keeps are views of the text it was read from: the drawing holds that
// text itself, and a record whose lines are not in the writer's form (line breaks of Windows,
// group codes not padded, both at once) is saved in the writer's form with the same values.
TEST(DxfIn, KeptRecordsOutliveTheTextAndSaveInTheWritersForm) {
    TempFolder folder;
    const std::string path = makeSamples(folder).at(1);  // R2000: kept blocks, inserts, objects
    const std::string original = TempFolder::readFile(path);
    auto rewritten = [&](bool crlf, bool unpadded) {
        std::string text;
        const std::string lineEnd = crlf ? "\r\n" : "\n";
        for (const auto& [code, value] : mvk::db::keptTags(original))
            text += (unpadded ? std::to_string(code)
                              : std::string(code < 10    ? "  "
                                            : code < 100 ? " "
                                                         : "") +
                                    std::to_string(code)) +
                    lineEnd + std::string(value) + lineEnd;
        return text;
    };
    std::vector<std::pair<std::string, std::unique_ptr<AcDbDatabase>>> drawings;
    for (const auto& [name, crlf, unpadded] :
         {std::tuple<const char*, bool, bool>{"as written", false, false},
          {"Windows line breaks", true, false},
          {"codes not padded", false, true},
          {"both", true, true}}) {
        std::string text = rewritten(crlf, unpadded);
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        ASSERT_TRUE(db) << name << ": " << error;
        text.assign(text.size(), 'x');  // what the caller does with its text is no concern of the drawing
        drawings.emplace_back(name, std::move(db));
    }
    std::string error;
    auto fromFile = AcDbDatabase::readDxf(path.c_str(), error);
    ASSERT_TRUE(fromFile) << error;
    const std::string expected = fromFile->dxfOutToString(&error);
    ASSERT_FALSE(expected.empty()) << error;
    EXPECT_EQ(expected.find('\r'), std::string::npos);
    for (auto& [name, db] : drawings) {
        SCOPED_TRACE(name);
        EXPECT_EQ(db->dxfOutToString(&error), expected);
    }
    folder.write("saved.dxf", expected);
    EXPECT_EQ(compare({{path, folder.file("saved.dxf")}}), "");
}

TEST(DxfIn, ADrawingBeyondTheMemoryBudgetIsRefusedWithTheLine) {
    TempFolder folder;
    const std::vector<std::string> samples = makeSamples(folder);
    std::string points = "  0\nSECTION\n  2\nENTITIES\n";
    for (int i = 0; i < 4000; ++i)
        points += "  0\nPOINT\n";
    points += "  0\nENDSEC\n  0\nEOF\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t budget;
        std::string refusal;  // how the error starts; empty: read
    };
    const Case cases[] = {
        {"many small records", points, std::size_t{1} << 20, "line "},
        {"many small records, the usual budget", points, AcDbDatabase::kDxfMemoryBudget, ""},
        {"binary", TempFolder::readFile(samples.back()), std::size_t{16} << 10, "binary DXF, byte "},
        {"binary, the usual budget", TempFolder::readFile(samples.back()), AcDbDatabase::kDxfMemoryBudget,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        auto db = AcDbDatabase::readDxfText(c.text, error, nullptr, c.budget);
        if (c.refusal.empty()) {
            EXPECT_TRUE(db) << error;
            continue;
        }
        EXPECT_FALSE(db);
        EXPECT_EQ(error.rfind(c.refusal, 0), 0u) << error;
        EXPECT_NE(
            error.find(c.budget == (std::size_t{1} << 20) ? "the drawing is too large to open: its "
                                                          : "its tags as text take more than 16384 bytes"),
            std::string::npos)
            << error;
    }
}

// Texts in the code page the header names, and the escapes of characters it lacks.
TEST(DxfIn, TextsAreReadInTheFilesCodePage) {
    struct Case {
        const char* version;
        const char* codePage;
        std::string bytes;
        const char* utf8;
    };
    const Case cases[] = {
        {"AC1015", "ANSI_949", "\xC7\xD1\xB1\xDB", "한글"},
        {"AC1015", "ANSI_1252",
         "Gr\xF6\xDF"
         "e",
         "Größe"},
        {"AC1015", "ANSI_1252", "\\U+D55C\\U+AE00 \\U+12", "한글 \\U+12"},
        {"AC1018", "ANSI_1251", "\xC2\xE0\xEB", "Вал"},
        {"AC1021", "ANSI_1252", "한글 Ø", "한글 Ø"},  // UTF-8 from 2007 on, whatever the header says
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.utf8);
        const std::string text =
            std::string("  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\n") + c.version +
            "\n  9\n$DWGCODEPAGE\n  3\n" + c.codePage +
            "\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nTEXT\n  8\n0\n 10\n0.0\n 20\n0.0\n"
            " 40\n2.5\n  1\n" +
            c.bytes + "\n  0\nENDSEC\n  0\nEOF\n";
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        ASSERT_TRUE(db) << error;
        const AcDbObjectId id = onlyEntity(*db);
        ASSERT_FALSE(id.isNull());
        EXPECT_EQ(AcDbText::cast(id.slot()->object)->textString(), c.utf8);
    }
}

namespace fields = mvk::db::dxf_fields;

// Every declared field of a record is read from it and, once its object has changed, written back
// from the object by the same declaration (each member of a repeated group in turn), the format's
// fixed values as declared; a field written only away from its default is left out at it, one
// only read never written; a record without a required field is refused with its code.
// `drawingOf` puts the record (handle 2A) into a drawing; `change` opens its object for write.
void checkDeclaration(const fields::Declaration& declared,
                      const std::function<std::string(const std::string&)>& drawingOf,
                      const std::function<void(AcDbDatabase&)>& change) {
    SCOPED_TRACE(std::string(declared.type));
    constexpr int kMembers = 2;  // of a repeated group
    // The values each code is given, as the file spells them (one a member when repeated): the
    // field's sample, or else a number of its own so that two fields mixed up show.
    std::map<int, std::vector<std::string>> given;
    double next = 1.25;
    auto give = [&](const fields::Field& field, int times) {
        for (int i = 0; i < times; ++i) {
            const double number = field.sample != 0                   ? field.sample
                                  : field.kind == fields::Kind::Angle ? next * 20
                                                                      : next;
            next += 1;
            std::string value;
            if (field.kind == fields::Kind::Fixed || field.kind == fields::Kind::Constant ||
                (field.kind == fields::Kind::Name && !field.word.empty()))
                value = field.word;
            else if (field.kind == fields::Kind::Text || field.kind == fields::Kind::Name)
                value = "Text of " + std::string(field.attribute);
            else if (field.kind == fields::Kind::Count)
                value = std::to_string(kMembers);
            else if (field.kind == fields::Kind::Handle)
                value = i == 0 ? "2B" : "2C";  // the drawing's entities of these handles
            else if (field.kind == fields::Kind::Integer || field.kind == fields::Kind::Dropped)
                value = std::to_string(static_cast<long long>(number));
            else
                value = mvk::dxf::Writer::formatReal(number);
            given[field.code].push_back(value);
        }
    };
    for (const fields::Subclass& subclass : declared.subclasses) {
        for (const fields::Field& field : subclass.fields)
            give(field, 1);
        for (const fields::Field& field : subclass.repeated)
            give(field, kMembers);
    }
    auto drawing = [&](auto leftOut) {
        std::string record = "  0\n" + std::string(declared.type) + "\n  5\n2A\n";
        if (std::find(fields::kDeclared.begin(), fields::kDeclared.end(), &declared) !=
            fields::kDeclared.end())
            record += "  8\n0\n";
        auto put = [&](const fields::Field& field, int member) {
            if (!leftOut(field))
                record += std::to_string(field.code) + "\n" + given[field.code][member] + "\n";
        };
        for (const fields::Subclass& subclass : declared.subclasses) {
            record += "100\n" + std::string(subclass.marker) + "\n";
            for (const fields::Field& field : subclass.fields)
                put(field, 0);
            for (int m = 0; !subclass.repeated.empty() && m < kMembers; ++m)
                for (const fields::Field& field : subclass.repeated)
                    put(field, m);
        }
        return drawingOf(record);
    };
    // The record's values of each declared code, as the object writes it back.
    auto savedChanged = [&](const std::string& text) {
        std::map<int, std::vector<std::string>> written;
        std::string error;
        auto db = AcDbDatabase::readDxfText(text, error);
        EXPECT_TRUE(db) << error;
        if (!db)
            return written;
        change(*db);
        const std::string saved = db->dxfOutToString(&error);
        EXPECT_FALSE(saved.empty()) << error;
        // Written from the object: its numbers in the writer's shortest form, not the file's.
        EXPECT_EQ(saved.find("1.250000"), std::string::npos);
        std::map<int, std::vector<std::string>> record;
        for (const auto& [code, value] : mvk::db::keptTags(saved)) {
            if (code == 0) {
                if (record.count(5) && record[5] == std::vector<std::string>{"2A"})
                    written = record;
                record.clear();
                if (value != declared.type)
                    record[5] = {""};  // another type's: never the one
            } else if (given.count(code) || (code == 5 && !record.count(5))) {
                record[code].emplace_back(value);
            }
        }
        written.erase(5);
        return written;
    };
    auto readOnly = [](const fields::Field& field) {
        return field.write == fields::Write::Never || field.kind == fields::Kind::Dropped;
    };
    auto each = [&](auto check) {
        for (const fields::Subclass& subclass : declared.subclasses) {
            for (const fields::Field& field : subclass.fields)
                check(field);
            for (const fields::Field& field : subclass.repeated)
                check(field);
        }
    };

    const auto written = savedChanged(drawing([](const fields::Field&) { return false; }));
    each([&](const fields::Field& field) {
        SCOPED_TRACE("group code " + std::to_string(field.code));
        if (readOnly(field)) {
            EXPECT_EQ(written.count(field.code), 0u);
            return;
        }
        ASSERT_EQ(written.count(field.code), 1u);
        const std::vector<std::string>& values = written.at(field.code);
        ASSERT_EQ(values.size(), given[field.code].size());
        for (std::size_t i = 0; i < values.size() && field.kind != fields::Kind::Derived; ++i)
            if (field.kind == fields::Kind::Real || field.kind == fields::Kind::Angle)
                EXPECT_NEAR(std::stod(values[i]), std::stod(given[field.code][i]), 1e-9);
            else
                EXPECT_EQ(values[i], given[field.code][i]);
    });

    // Left out, the fields written only away from their defaults stay out.
    auto notAlways = [&](const fields::Field& field) {
        return field.write != fields::Write::Always && field.kind != fields::Kind::Count;
    };
    const auto atDefaults = savedChanged(drawing(notAlways));
    each([&](const fields::Field& field) {
        EXPECT_EQ(atDefaults.count(field.code), notAlways(field) || readOnly(field) ? 0u : 1u)
            << "group code " << field.code;
    });

    std::string error;
    each([&](const fields::Field& field) {
        if (!field.required)
            return;
        EXPECT_FALSE(AcDbDatabase::readDxfText(
            drawing([&](const fields::Field& f) { return f.code == field.code; }), error));
        EXPECT_NE(error.find(std::string(declared.type) + " has no group code " + std::to_string(field.code)),
                  std::string::npos)
            << error;
    });
}

TEST(DxfIn, DeclaredEntitiesReadAndWriteEveryDeclaredField) {
    for (const fields::Declaration* declared : fields::kDeclared)
        checkDeclaration(
            *declared,
            [](const std::string& record) {
                return "  0\nSECTION\n  2\nENTITIES\n" + record + "  0\nENDSEC\n  0\nEOF\n";
            },
            [&](AcDbDatabase& db) {
                EXPECT_EQ(modelSpaceKinds(db),
                          (std::map<std::string, int>{{std::string(declared->type), 1}}));
                mvk::db::Opened<AcDbBlockTableRecord> ms;
                ASSERT_EQ(acdbOpenObject(ms.receive(), db.modelSpaceId(), AcDb::kForRead), Acad::eOk);
                mvk::db::Opened<AcDbEntity> entity(ms->entityIds().front(), AcDb::kForWrite);
                EXPECT_TRUE(entity);
            });
}

TEST(DxfIn, DeclaredObjectsReadAndWriteEveryDeclaredField) {
    ASSERT_EQ(fields::kDeclaredObjects.size(), 1u);  // the group: two lines for its members
    auto line = [](const std::string& handle) {
        return "  0\nLINE\n  5\n" + handle + "\n  8\n0\n 10\n0\n 20\n0\n 11\n1\n 21\n1\n";
    };
    checkDeclaration(
        fields::kGroup,
        [&](const std::string& record) {
            return "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n"
                   "  0\nSECTION\n  2\nENTITIES\n" +
                   line("2B") + line("2C") +
                   "  0\nENDSEC\n  0\nSECTION\n  2\nOBJECTS\n"
                   "  0\nDICTIONARY\n  5\nC\n  3\nACAD_GROUP\n350\nD\n"
                   "  0\nDICTIONARY\n  5\nD\n330\nC\n  3\nG1\n350\n2A\n" +
                   record + "  0\nENDSEC\n  0\nEOF\n";
        },
        [&](AcDbDatabase& db) {
            mvk::db::Opened<AcDbDictionary> groups;
            ASSERT_EQ(db.getGroupDictionary(groups.receive(), AcDb::kForRead), Acad::eOk);
            // An anonymous group takes a key of its own: the dictionary's one entry.
            ASSERT_EQ(groups->entries().size(), 1u);
            mvk::db::Opened<AcDbGroup> group(groups->entries().front().second, AcDb::kForWrite);
            ASSERT_TRUE(group);
            EXPECT_EQ(group->numEntities(), 2u);
        });
}

// A polyline vertex without widths of its own takes the constant width; one it gives itself
// is its own, the other still the constant.
TEST(DxfIn, PolylineVerticesTakeTheConstantWidthWhereTheyGiveNone) {
    const std::string text =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLWPOLYLINE\n  5\n2A\n  8\n0\n100\nAcDbPolyline\n"
        " 90\n3\n 70\n1\n 43\n0.5\n 10\n0\n 20\n0\n 10\n1\n 20\n0\n 40\n2\n 10\n1\n 20\n1\n"
        " 41\n3\n 42\n0.25\n  0\nENDSEC\n  0\nEOF\n";
    std::string error;
    auto db = AcDbDatabase::readDxfText(text, error);
    ASSERT_TRUE(db) << error;
    const AcDbObjectId id = onlyEntity(*db);
    ASSERT_FALSE(id.isNull());
    auto* pl = AcDbPolyline::cast(id.slot()->object);
    ASSERT_TRUE(pl);
    ASSERT_EQ(pl->numVerts(), 3u);
    EXPECT_TRUE(pl->isClosed());
    const double expected[3][3] = {{0.5, 0.5, 0}, {2, 0.5, 0}, {0.5, 3, 0.25}};
    for (unsigned i = 0; i < 3; ++i) {
        double w0 = 0, w1 = 0, bulge = 0;
        ASSERT_EQ(pl->getWidthsAt(i, w0, w1), Acad::eOk);
        ASSERT_EQ(pl->getBulgeAt(i, bulge), Acad::eOk);
        EXPECT_EQ((std::array<double, 3>{w0, w1, bulge}),
                  (std::array<double, 3>{expected[i][0], expected[i][1], expected[i][2]}))
            << "vertex " << i;
    }
}

TEST(DxfIn, DeclaredTableRecordsReadAndWriteEveryDeclaredField) {
    for (const fields::Declaration* declared : fields::kDeclaredTableRecords)
        checkDeclaration(
            *declared,
            [&](const std::string& record) {
                const std::string table(declared->type);
                return "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\n" + table + "\n  5\n2\n 70\n1\n" +
                       record + "  0\nENDTAB\n  0\nENDSEC\n  0\nEOF\n";
            },
            [&](AcDbDatabase& db) {
                // The record's object, in its table by the name it was given.
                AcDbSymbolTable* table = nullptr;
                if (declared == &fields::kLayer) {
                    AcDbLayerTable* layers = nullptr;
                    ASSERT_EQ(db.getLayerTable(layers, AcDb::kForRead), Acad::eOk);
                    table = layers;
                } else {
                    ASSERT_EQ(declared, &fields::kLinetype);
                    AcDbLinetypeTable* linetypes = nullptr;
                    ASSERT_EQ(db.getLinetypeTable(linetypes, AcDb::kForRead), Acad::eOk);
                    table = linetypes;
                }
                AcDbObjectId id;
                const Acad::ErrorStatus found = table->getAt("Text of name", id);
                table->close();
                ASSERT_EQ(found, Acad::eOk);
                mvk::db::Opened<AcDbObject> object(id, AcDb::kForWrite);
                EXPECT_TRUE(object);
            });
}

// Entities are made as the file is cut: what is known only later still decides. A header after
// the entities gives their texts' code page; a damaged entity of another block is kept, not
// refused, while the same damage in model space is; a record the audit puts in before the
// entities (a table's missing ENDTAB) leaves each entity tied to its own record.
TEST(DxfIn, EntitiesMadeWhileCuttingFollowWhatTheRestOfTheFileSays) {
    auto drawing = [](const char* badLineOwner) {
        return std::string(
                   "  0\nSECTION\n  2\nTABLES\n"
                   "  0\nTABLE\n  2\nBLOCK_RECORD\n  5\n1\n 70\n2\n"
                   "  0\nBLOCK_RECORD\n  5\n1F\n  2\n*Model_Space\n"
                   "  0\nBLOCK_RECORD\n  5\n1E\n  2\n*Paper_Space\n  0\nENDTAB\n"
                   "  0\nTABLE\n  2\nLAYER\n  5\n2\n 70\n1\n"
                   "  0\nLAYER\n  5\n10\n  2\n0\n 62\n7\n  6\nContinuous\n"
                   "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
                   "  0\nLINE\n  5\n2A\n330\n") +
               badLineOwner +
               "\n  8\n0\n 10\nabc\n 20\n0\n 11\n1\n 21\n1\n"
               "  0\nLINE\n  5\n2B\n330\n1F\n  8\n0\n 10\n1\n 20\n2\n 11\n3\n 21\n4\n"
               "  0\nTEXT\n  5\n2C\n330\n1F\n  8\n0\n 10\n0\n 20\n0\n 40\n2.5\n  1\n\xC2\xE0\xEB\n"
               "  0\nENDSEC\n  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1018\n"
               "  9\n$DWGCODEPAGE\n  3\nANSI_1251\n  0\nENDSEC\n  0\nEOF\n";
    };
    std::string error;
    mvk::db::DxfReport report;
    auto db = AcDbDatabase::readDxfText(drawing("1E"), error, &report);
    ASSERT_TRUE(db) << error;
    EXPECT_TRUE(std::any_of(report.findings.begin(), report.findings.end(), [](const mvk::db::DxfFinding& f) {
        return f.text.find("has no ENDTAB") != std::string::npos;
    }));
    mvk::db::Opened<AcDbBlockTableRecord> ms;
    ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
    std::map<std::string, std::uint64_t> handles;
    for (const AcDbObjectId& id : ms->entityIds())
        handles[id.slot()->object->dxfName()] = id.handle();
    EXPECT_EQ(handles, (std::map<std::string, std::uint64_t>{{"LINE", 0x2B}, {"TEXT", 0x2C}}));
    EXPECT_EQ(AcDbText::cast(ms->entityIds().back().slot()->object)->textString(), "Вал");

    EXPECT_FALSE(AcDbDatabase::readDxfText(drawing("1F"), error));
    EXPECT_NE(error.find("LINE: group code 10 needs a number, not \"abc\""), std::string::npos) << error;
}

// A damaged file is refused with the line and the reason.
TEST(DxfIn, DamagedFilesAreRefusedWithTheLineAndTheReason) {
    const std::string line =
        "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n2A\n  8\n0\n 10\n1.0\n 20\n2.0\n 11\n3.0\n 21\n4.0\n";
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {"no sections", "  0\nEOF\n", "line 1: no SECTION: this is not a DXF drawing"},
        {"empty", "", "line 1: no SECTION"},
        {"cut inside a section", line,
         "line 18: the file ends inside the section ENTITIES that begins at line 1"},
        {"section without a name", "  0\nSECTION\n  0\nENDSEC\n", "line 3: a SECTION without its name"},
        {"section in a section", "  0\nSECTION\n  2\nHEADER\n  0\nSECTION\n  2\nTABLES\n",
         "line 5: a SECTION inside the section HEADER"},
        {"stray ENDSEC", "  0\nENDSEC\n", "line 1: an ENDSEC outside any section"},
        {"not a group code", "  0\nSECTION\n  x\nHEADER\n", "line 3: \"x\" is not a group code"},
        {"group code out of range", "  0\nSECTION\n1999\nHEADER\n", "line 3: \"1999\" is not a group code"},
        {"cut after a group code", "  0\nSECTION\n  2\n", "line 3: the file ends after group code 2"},
        {"no number", line + " 30\nabc\n  0\nENDSEC\n  0\nEOF\n",
         "line 19: LINE: group code 30 needs a number, not \"abc\""},
        {"not a handle", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\nXYZ\n  0\nENDSEC\n",
         "line 7: LINE: \"XYZ\" is not a handle"},
        {"too long a line", "  0\nSECTION\n  2\n" + std::string(70000, 'A') + "\n",
         "line 4: a line of more than 65536 bytes"},
        {"binary cut in a text", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "junk",
         "binary DXF, byte 23: the file ends inside a text"},
        {"binary cut in a real", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + "\x0a\x01\x02",
         "binary DXF, byte 23: the file ends inside a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(AcDbDatabase::readDxfText(c.text, error));
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // Line breaks of Windows and a missing EOF are no damage.
    std::string crlf;
    for (char ch : line + "  0\nENDSEC\n")
        crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    std::string error;
    auto db = AcDbDatabase::readDxfText(crlf, error);
    ASSERT_TRUE(db) << error;
    EXPECT_EQ(modelSpaceKinds(*db), (std::map<std::string, int>{{"LINE", 1}}));
}

}  // namespace

// A drawing ezdxf makes of `version` by `script` (its new drawing named d), read back.
std::unique_ptr<AcDbDatabase> ezdxfDrawing(const TempFolder& folder, const std::string& version,
                                           const std::string& script) {
    const std::string path = folder.file(version + ".dxf");
    auto made = runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.new('" + version + "'); " + script +
                           "; d.saveas('" + path + "')\" 2>&1");
    EXPECT_EQ(made.exitCode, 0) << made.output;
    std::string error;
    auto db = AcDbDatabase::readDxf(path.c_str(), error);
    EXPECT_TRUE(db) << error;
    return db;
}

// A changed table record or entity takes its values from the object and keeps what the object
// does not know: a layer's lock and lineweight stay. In an R12 drawing, whose records have no
// subclasses, the object's values take the old ones' places: no subclass markers, no code twice,
// nothing the version lacks.
TEST(DxfIn, AChangedRecordKeepsTheFilesFlagsAndItsVersionsForm) {
    for (const std::string version : {"R2000", "R12"}) {
        SCOPED_TRACE(version);
        TempFolder folder;
        auto db = ezdxfDrawing(folder, version,
                               "l = d.layers.add('L25', color=2, lineweight=25); l.lock();"
                               " d.modelspace().add_line((0, 0), (1, 1), dxfattribs={'layer': 'L25'})");
        ASSERT_TRUE(db);
        {
            mvk::db::Opened<AcDbLayerTable> layers;
            ASSERT_EQ(db->getLayerTable(layers.receive(), AcDb::kForRead), Acad::eOk);
            mvk::db::Opened<AcDbLayerTableRecord> layer;
            ASSERT_EQ(layers->getAt("L25", layer.receive(), AcDb::kForWrite), Acad::eOk);
            AcCmColor blue;
            blue.setColorIndex(5);
            layer->setColor(blue);
            mvk::db::Opened<AcDbBlockTableRecord> ms;
            ASSERT_EQ(acdbOpenObject(ms.receive(), db->modelSpaceId(), AcDb::kForRead), Acad::eOk);
            mvk::db::Opened<AcDbLine> line;
            ASSERT_EQ(acdbOpenObject(line.receive(), ms->entityIds().front(), AcDb::kForWrite), Acad::eOk);
            line->setStartPoint(AcGePoint3d(5, 105, 0));
        }
        const std::string saved = folder.file("changed.dxf");
        ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
        auto r = runCommand(
            "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + saved +
            "'); l = d.layers.get('L25'); e = d.modelspace()[0];"
            " print(l.dxf.color, l.is_locked(), l.dxf.get('lineweight'), tuple(e.dxf.start))\" 2>&1");
        EXPECT_EQ(r.output,
                  version == "R12" ? "5 True None (5.0, 105.0, 0.0)\n" : "5 True 25 (5.0, 105.0, 0.0)\n");
        if (version != "R12")
            continue;
        const std::string text = TempFolder::readFile(saved);
        EXPECT_EQ(text.find("\n100\n"), std::string::npos);
        EXPECT_EQ(text.find("\n370\n"), std::string::npos);
        // The line's record: each code once.
        const std::size_t at = text.find("\nLINE\n");
        ASSERT_NE(at, std::string::npos);
        std::map<int, int> codes;
        for (const auto& [code, value] :
             mvk::db::keptTags(text.substr(at + 6, text.find("\n  0\n", at) - at - 6)))
            ++codes[code];
        for (const auto& [code, count] : codes)
            EXPECT_EQ(count, 1) << "group code " << code;
        EXPECT_EQ(codes.count(10), 1u);
    }
}

// A hatch's boundary and pattern are positional: a changed hatch is written whole from its
// object, and nothing of the file's record (a bulged polyline boundary's bulges) is left to land
// after its seed point.
TEST(DxfIn, AChangedHatchIsWrittenWholeFromItsObject) {
    TempFolder folder;
    auto db = ezdxfDrawing(folder, "R2000",
                           "h = d.modelspace().add_hatch(color=2); h.paths.add_polyline_path("
                           "[(0, 0, 0), (10, 0, 0.5), (10, 10, 0), (0, 10, 0)], is_closed=True)");
    ASSERT_TRUE(db);
    {
        mvk::db::Opened<AcDbHatch> hatch(onlyEntity(*db), AcDb::kForWrite);
        ASSERT_TRUE(hatch);
        hatch->setColorIndex(5);
    }
    const std::string saved = folder.file("changed.dxf");
    ASSERT_EQ(db->dxfOut(saved.c_str()), Acad::eOk);
    const std::string text = TempFolder::readFile(saved);
    const std::size_t at = text.find("\nHATCH\n");
    ASSERT_NE(at, std::string::npos);
    const auto tags = mvk::db::keptTags(text.substr(at + 7, text.find("\n  0\n", at) - at - 6));
    ASSERT_GE(tags.size(), 3u);
    EXPECT_EQ(tags[tags.size() - 3].first, 98);  // the record ends with its seed point
    EXPECT_EQ(std::count_if(tags.begin(), tags.end(), [](const auto& t) { return t.first == 42; }), 0);
    auto r = runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + saved +
                        "'); h = d.modelspace()[0];"
                        " print(h.dxf.color, [[e.EDGE_TYPE for e in p.edges] for p in h.paths])\" 2>&1");
    EXPECT_EQ(r.output, "5 [['LineEdge', 'ArcEdge', 'LineEdge', 'LineEdge']]\n");
}
