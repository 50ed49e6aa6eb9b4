// `morvek catalogue sheet -o FILE.pdf`: one A4 page per record of the catalogue, the PDF whole
// (its cross-reference where the trailer says, one page object per record) with each record's
// principal dimensions drawn as dimension lines; a sheet that cannot
// be written leaves the old file as it was.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "tests/support/run_command.h"
#include "tests/support/temp_folder.h"

namespace {

std::string bin() {
    const char* b = std::getenv("MORVEK_BIN");
    return b ? std::string(b) : std::string("../bin");
}

int recordCount() {
    auto r = mvk::test::runCommandApart(bin() + "/morvek catalogue list --csv");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    return mvk::test::countOf(r.output, "\n") - 1;  // less the header
}

TEST(CatalogueSheet, OnePagePerRecordInAWholePdf) {
    mvk::test::TempFolder folder;
    const std::string file = folder.file("catalogue.pdf");
    auto r = mvk::test::runCommandApart(bin() + "/morvek catalogue sheet -o " + file);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const int records = recordCount();
    ASSERT_GT(records, 50);
    EXPECT_EQ(r.output, "Saved " + file + " (" + std::to_string(records) + " pages).\n");
    EXPECT_EQ(r.errors, "");
    const std::string pdf = folder.read("catalogue.pdf");
    ASSERT_EQ(pdf.rfind("%PDF-", 0), 0u);
    // Whole: it ends with the trailer, whose startxref names where the cross-reference table is.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(pdf, m, std::regex("startxref\\s+(\\d+)\\s+%%EOF\\s*$")))
        << pdf.substr(pdf.size() - 80);
    const std::size_t xref = std::stoul(m[1]);
    ASSERT_LT(xref, pdf.size());
    EXPECT_EQ(pdf.compare(xref, 4, "xref"), 0);
    // A page object for each record, and the page tree counts them.
    const std::regex page("/Type\\s*/Page[^s]");
    const auto pages =
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    EXPECT_EQ(pages, records);
    EXPECT_NE(pdf.find("/Count " + std::to_string(records)), std::string::npos);
    EXPECT_EQ(folder.entryCount(), 1u) << "no temporary file is left";

    // The first record's page (HC16C3-3) carries its principal dimensions as dimension lines,
    // each text a line of its own: length, outer diameter, and the bore in both side views.
    auto text = mvk::test::runCommandApart("pdftotext -f 1 -l 1 " + file + " -");
    ASSERT_EQ(text.exitCode, 0) << text.errors;
    EXPECT_NE(text.output.find("HC16C3-3"), std::string::npos) << text.output;
    const auto lines = [&](const std::string& line) {
        return mvk::test::countOf("\n" + text.output, "\n" + line + "\n");
    };
    EXPECT_EQ(lines("26.5"), 1) << text.output;
    const std::string diameter = "\xc3\x98";  // Ø
    EXPECT_EQ(lines(diameter + "16"), 1) << text.output;
    EXPECT_EQ(lines(diameter + "3"), 2) << text.output;
}

TEST(CatalogueSheet, WrongCommandLinesAndUnwritableTargetsWriteNothing) {
    mvk::test::TempFolder folder;
    folder.write("old.pdf", "the old sheet");
    std::filesystem::create_directories(folder.file("folder.pdf"));
    struct Case {
        std::string args;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {"-o " + folder.file("x.png"), 2, "-o takes a .pdf file"},
        {"-o", 2, "-o needs a file name"},
        {"--pages 3", 2, "unknown argument \"--pages\""},
        {"-o " + folder.file("no/such/c.pdf"), 1, "is not written"},
        {"-o " + folder.file("folder.pdf"), 1, "is not written"},
    };
    for (const Case& c : cases) {
        auto r = mvk::test::runCommandApart(bin() + "/morvek catalogue sheet " + c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << "\n" << r.errors;
        EXPECT_EQ(r.output, "") << c.args;
    }
    EXPECT_EQ(folder.read("old.pdf"), "the old sheet");
    EXPECT_EQ(folder.entryCount(), 2u) << "nothing else was written";
    auto help = mvk::test::runCommandApart(bin() + "/morvek catalogue sheet --help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.output.find("usage: morvek catalogue sheet"), std::string::npos);
}

}  // namespace
