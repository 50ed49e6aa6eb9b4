// Couplings placed into drawings of other programs: `morvek draw --into`, OPEN at the command
// line and `morvek DRAWING.dxf`. Judged by ezdxf (audit, object-for-object comparison, the
// placed entities against those `morvek draw` makes alone) and by LibreCAD rendering the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/support/dxf_audit.h"
#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::test::runCommand;
using mvk::test::TempFolder;

const std::string kTools = MORVEK_SOURCE_DIR "/tests/tools/";

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string(".");
}

std::string quoted(const std::string& s) {
    return "'" + s + "'";
}

// What the audit finds, without the file's name: a drawing of another program may bring
// findings of its own, and placing a coupling must add none.
std::set<std::string> findings(const std::string& path) {
    auto audit = mvk::test::auditDxf(path);
    std::set<std::string> lines;
    std::istringstream in(audit.output);
    for (std::string line; std::getline(in, line);)
        lines.insert(line.substr(line.find(": ") == std::string::npos ? 0 : line.find(": ") + 2));
    return lines;
}

std::set<std::string> added(const std::set<std::string>& before, const std::set<std::string>& after) {
    std::set<std::string> out;
    for (const auto& f : after)
        if (!before.count(f))
            out.insert(f);
    return out;
}

// The drawings: LibreCAD's sheets (AC1015 from its own library) and ezdxf's of newer versions.
TEST(PlaceInto, ACouplingPlacedIntoADrawingIsTheCouplingDrawnAloneAndTheRestStays) {
    TempFolder folder;
    auto made =
        runCommand("/usr/bin/python3 " + kTools + "make_dxf_samples.py " + quoted(folder.file("samples")));
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string sheets = "/usr/share/librecad/library/sheets/";
    const std::vector<std::string> drawings = {sheets + "A4.dxf",
                                               sheets + "A3H.dxf",
                                               sheets + "A1_2_draw.dxf",
                                               folder.file("samples/sample_R2000.dxf"),
                                               folder.file("samples/sample_R2013.dxf"),
                                               folder.file("samples/sample_R2018.dxf")};
    const std::string alone = folder.file("alone.dxf");
    auto r = runCommand(bin() + "/morvek draw HC16C3-6 --at 100,120 --angle 30 -o " + quoted(alone));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    int n = 0;
    for (const std::string& original : drawings) {
        SCOPED_TRACE(original);
        ASSERT_TRUE(std::filesystem::exists(original)) << "install librecad (tools/deps.sh)";
        // Without -o the drawing itself takes the coupling.
        const std::string placed = folder.file("placed" + std::to_string(++n) + ".dxf");
        std::filesystem::copy_file(original, placed);
        r = runCommand(bin() + "/morvek draw HC16C3-6 --into " + quoted(placed) + " --at 100,120 --angle 30");
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "Saved " + placed + ".\n");
        r = runCommand("/usr/bin/python3 " + kTools + "dxf_compare.py --grown " + quoted(original) + " " +
                       quoted(placed));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        r = runCommand("/usr/bin/python3 " + kTools + "dxf_placed_entities.py " + quoted(original) + " " +
                       quoted(placed) + " " + quoted(alone));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(added(findings(original), findings(placed)), std::set<std::string>{});
        // LibreCAD renders it: its PDF export reads the whole drawing.
        const std::string pdf = placed.substr(0, placed.size() - 4) + ".pdf";
        r = runCommand("cd " + quoted(folder.folder()) + " && xvfb-run -a librecad dxf2pdf " +
                       quoted(placed) + " >/dev/null 2>&1; test -s " + quoted(pdf));
        EXPECT_EQ(r.exitCode, 0) << "no PDF from LibreCAD";
    }
}

TEST(PlaceInto, ADrawingThatCannotBeReadIsRefusedAndLeftAsItWas) {
    TempFolder folder;
    folder.write("cut.dxf", "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nx\n  0\nENDSEC\n");
    auto r = runCommand(bin() + "/morvek draw HC16C3-6 --into " + quoted(folder.file("cut.dxf")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("can't open " + folder.file("cut.dxf") +
                            ": line 7: LINE: group code 10 needs a number"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(folder.read("cut.dxf"), "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n 10\nx\n  0\nENDSEC\n");
    r = runCommand(bin() + "/morvek draw HC16C3-6 --into " + quoted(folder.file("cut.dxf")) + " --at 1");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("--at takes a point X,Y"), std::string::npos) << r.output;
}

// OPEN at the command line, a placement with MORVEK, SAVE without a name back into the file; a
// damaged file refused, which ends the script before its SAVE; a drawing's own layer of a role's
// name keeps its colour and says so.
TEST(PlaceInto, OpenPlaceAndSaveBackAtTheCommandLine) {
    TempFolder folder;
    auto made = runCommand(
        "/usr/bin/python3 -c \"import ezdxf; d = ezdxf.new('R2010');"
        " d.layers.add('THIN', color=5); d.modelspace().add_line((0, 0), (50, 0), "
        "dxfattribs={'layer': 'THIN'}); d.saveas('" +
        folder.file("mine.dxf") + "')\"");
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::filesystem::copy_file(folder.file("mine.dxf"), folder.file("original.dxf"));
    folder.write("damaged.dxf", "  0\nSECTION\n  2\nHEADER\n");
    folder.write("s.scr",
                 "OPEN " + folder.file("damaged.dxf") + "\nSAVE " + folder.file("mine.dxf") + "\nY\n");
    auto r = runCommand(bin() + "/morvek -s " + quoted(folder.file("s.scr")) + " </dev/null");
    EXPECT_EQ(r.exitCode, 1) << r.output;  // the damaged file fails the script, and it stops
    EXPECT_NE(r.output.find("Can't open " + folder.file("damaged.dxf") +
                            ": line 4: the file ends inside the section HEADER that begins at line 1"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(folder.read("mine.dxf"), folder.read("original.dxf")) << r.output;
    folder.write("s.scr", "OPEN " + folder.file("mine.dxf") + "\nMORVEK\n100,100\n\nSAVE\n\n");
    r = runCommand(bin() + "/morvek -s " + quoted(folder.file("s.scr")) + " </dev/null");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("mine.dxf is the current drawing."), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Layer THIN keeps the drawing's colour 5 and linetype Continuous."),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("Saved " + folder.file("mine.dxf") + "."), std::string::npos) << r.output;
    r = runCommand("/usr/bin/python3 " + kTools + "dxf_compare.py --grown " +
                   quoted(folder.file("original.dxf")) + " " + quoted(folder.file("mine.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    r = runCommand("/usr/bin/python3 -c \"import ezdxf; d = ezdxf.readfile('" + folder.file("mine.dxf") +
                   "'); print(len(d.modelspace()) > 20, d.layers.get('THIN').dxf.color)\"");
    EXPECT_EQ(r.output, "True 5\n");
    // morvek DRAWING.dxf opens it at start.
    folder.write("q.scr", "QUIT\n");
    r = runCommand(bin() + "/morvek --text -s " + quoted(folder.file("q.scr")) + " " +
                   quoted(folder.file("mine.dxf")) + " </dev/null");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("mine.dxf is the current drawing."), std::string::npos) << r.output;
}

// A drawing of ours with its second LINE given the handle of its first: the damage that opening
// repairs.
std::string withDuplicateHandle(const std::string& dxf, std::string& firstHandle, std::string& secondLine) {
    const std::string marker = "  0\nLINE\n  5\n";
    const std::size_t first = dxf.find(marker);
    const std::size_t second = dxf.find(marker, first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return {};
    const std::size_t h1 = first + marker.size(), h2 = second + marker.size();
    firstHandle = dxf.substr(h1, dxf.find('\n', h1) - h1);
    std::string out = dxf;
    out.replace(h2, dxf.find('\n', h2) - h2, firstHandle);
    secondLine = std::to_string(1 + std::count(dxf.begin(), dxf.begin() + static_cast<long>(second), '\n'));
    return out;
}

// What opening repaired is said on the command line (OPEN, draw --into), the save writes it
// repaired; `morvek audit` says the same and changes nothing; what cannot be repaired is refused.
TEST(PlaceInto, RepairsAreSaidWhenADrawingOpensAndAuditReportsThemWithoutChangingIt) {
    TempFolder folder;
    auto r = runCommand(bin() + "/morvek draw HC16C3-6 -o " + quoted(folder.file("own.dxf")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string handle, line;
    const std::string damaged = withDuplicateHandle(folder.read("own.dxf"), handle, line);
    ASSERT_FALSE(damaged.empty());
    folder.write("dup.dxf", damaged);
    const std::string said =
        ": line " + line + ": LINE: handle " + handle + " is the handle of the LINE at line ";

    r = mvk::test::runCommandApart(bin() + "/morvek audit " + quoted(folder.file("dup.dxf")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find(folder.file("dup.dxf") + said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("1 problem, repaired when it is opened"), std::string::npos) << r.output;
    EXPECT_EQ(r.errors, "");
    EXPECT_EQ(folder.read("dup.dxf"), damaged);

    r = runCommand(bin() + "/morvek audit " + quoted(folder.file("own.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, folder.file("own.dxf") + ": no problems found.\n");
    folder.write("refused.dxf", damaged.substr(0, damaged.find("  0\nENDTAB\n")) +
                                    std::string("  0\nLAYER\n  2\nA\0B\n", 18) +
                                    damaged.substr(damaged.find("  0\nENDTAB\n")));
    r = runCommand(bin() + "/morvek audit " + quoted(folder.file("refused.dxf")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("LAYER: group code 2 holds a NUL byte"), std::string::npos) << r.output;
    EXPECT_NE(
        r.output.find("it does not open: 1 problem without a safe repair, 1 more that opening repairs."),
        std::string::npos)
        << r.output;
    r = runCommand(bin() + "/morvek audit " + quoted(folder.file("missing.dxf")));
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("morvek audit: error: can't open " + folder.file("missing.dxf")),
              std::string::npos)
        << r.output;
    r = runCommand(bin() + "/morvek audit");
    EXPECT_EQ(r.exitCode, 2) << r.output;

    folder.write("s.scr", "OPEN " + folder.file("dup.dxf") + "\nQUIT\n");
    r = runCommand(bin() + "/morvek --no-plugin -s " + quoted(folder.file("s.scr")) + " </dev/null");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("\n" + folder.file("dup.dxf") + said), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("dup.dxf is the current drawing."), std::string::npos) << r.output;

    r = mvk::test::runCommandApart(bin() + "/morvek draw JC25CS8-10 --into " +
                                   quoted(folder.file("dup.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_NE(r.errors.find("morvek draw: " + folder.file("dup.dxf") + said), std::string::npos) << r.errors;
    EXPECT_EQ(r.output, "Saved " + folder.file("dup.dxf") + ".\n");
    auto audit = mvk::test::auditDxf(folder.file("dup.dxf"));
    EXPECT_EQ(audit.exitCode, 0) << audit.output;
    r = runCommand(bin() + "/morvek audit " + quoted(folder.file("dup.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

// Handles never wrap: a drawing whose seed is at the top of the range takes a coupling with
// handles above its highest; one whose handles reach the top is refused and left as it was.
TEST(PlaceInto, HandlesNeverWrapOrRepeat) {
    TempFolder folder;
    auto r = runCommand(bin() + "/morvek draw HC16C3-6 -o " + quoted(folder.file("x.dxf")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::string own = folder.read("x.dxf");
    const std::string seed = "  9\n$HANDSEED\n  5\n";
    const std::size_t at = own.find(seed) + seed.size();
    std::string top = own;
    top.replace(at, own.find('\n', at) - at, "FFFFFFFFFFFFFFFF");
    folder.write("x.dxf", top);
    r = runCommand(bin() + "/morvek draw JC25CS8-10 --into " + quoted(folder.file("x.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("$HANDSEED FFFFFFFFFFFFFFFF leaves no handle to give; new handles start at"),
              std::string::npos)
        << r.output;
    auto audit = mvk::test::auditDxf(folder.file("x.dxf"));
    EXPECT_EQ(audit.exitCode, 0) << audit.output;

    // The last handle taken: nothing can be added.
    const std::string marker = "  0\nLINE\n  5\n";
    const std::size_t h = own.find(marker) + marker.size();
    std::string full = own;
    full.replace(h, own.find('\n', h) - h, "FFFFFFFFFFFFFFFE");
    folder.write("full.dxf", full);
    r = runCommand(bin() + "/morvek draw JC25CS8-10 --into " + quoted(folder.file("full.dxf")));
    EXPECT_EQ(r.exitCode, 1) << r.output;
    EXPECT_NE(r.output.find("the drawing's handles reach FFFFFFFFFFFFFFFE"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Can't save the drawing: no handle is left for what was added"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(folder.read("full.dxf"), full);
}

// A drawing that cannot be opened is one line of the error output, ended by its line break,
// however it was asked for.
TEST(PlaceInto, AnOpenThatFailsIsOneLineOfTheErrorOutput) {
    TempFolder folder;
    const std::string bad = folder.file("bad.dxf");
    folder.write("bad.dxf", "  0\nSECTION\n  2\nHEADER\n");
    folder.write("quit.scr", "QUIT\n");
    folder.write("open.scr", "OPEN " + bad + "\nOPEN " + folder.folder() + "\nQUIT\n");
    const std::string why = "line 4: the file ends inside the section HEADER that begins at line 1\n";
    struct Case {
        std::string command;
        std::string errors;
    };
    const Case cases[] = {
        // A drawing that cannot be opened at the start fails the start: the script does not run.
        {"--text --no-plugin -s " + quoted(folder.file("quit.scr")) + " " + quoted(bad),
         "Can't open " + bad + ": " + why + folder.file("quit.scr") +
             ": the start failed; the script does not run.\n"},
        // An OPEN that fails ends the script there.
        {"--text --no-plugin -s " + quoted(folder.file("open.scr")),
         "Can't open " + bad + ": " + why + folder.file("open.scr") +
             ", line 1: that line failed; the script stops there.\n"},
        {"draw HC16C3-6 -o " + quoted(folder.file("out.dxf")) + " --into " + quoted(bad),
         "morvek draw: error: can't open " + bad + ": " + why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        auto r = mvk::test::runCommandApart(bin() + "/morvek " + c.command + " </dev/null");
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.errors, c.errors);
    }
}

}  // namespace

namespace {

// A drawing of entities alone (no tables, no blocks, as small programs write them): what is
// placed into it names no owner the file lacks, so that the saved drawing opens again.
TEST(PlaceInto, ADrawingOfEntitiesAloneOpensAgainAfterAPlacement) {
    TempFolder folder;
    folder.write(
        "bare.dxf",
        "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
        "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n10\n 21\n0\n 31\n0\n  0\nENDSEC\n  0\nEOF\n");
    auto r =
        mvk::test::runCommand(bin() + "/morvek draw JC25CS8-10 --into " + quoted(folder.file("bare.dxf")) +
                              " -o " + quoted(folder.file("placed.dxf")));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    r = mvk::test::runCommand(bin() + "/morvek audit " + quoted(folder.file("placed.dxf")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("no problems found"), std::string::npos) << r.output;
}

}  // namespace
