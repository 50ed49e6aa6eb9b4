// Private-profile files: lookups without regard to case, trimming and quotes, the key list, and
// writes that keep every other line and replace the file whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/win/private_profile.h"
#include "tests/support/temp_folder.h"

namespace {

// Reads one value through GetPrivateProfileStringA and keeps exactly the count the call returns,
// so a value cut short or holding nulls shows as it is; size is the length the call is told, and
// the 512-byte buffer has to cover it.
std::string get(const std::string& file, const char* section, const char* key, const char* def = "",
                DWORD size = 256) {
    char buffer[512];
    DWORD n = GetPrivateProfileStringA(section, key, def, buffer, size, file.c_str());
    return std::string(buffer, n);
}

// Each case is a rule: names compare without case, blanks around "[ Option ]" and around the name
// and value go, a matched pair of quotes goes while a lone quote stays, a line without '=' is a
// key with an empty value, lines before the first section and comment lines are no keys, the first
// of two equal keys wins, and a second section of the same name is not read.
TEST(PrivateProfileRead, FindsSectionsAndKeysAsWindowsDoes) {
    mvk::test::TempFolder dir;
    // The first lines end in CRLF and the rest in LF, so both breaks are read in one file.
    dir.write("a.ini",
              "top=orphan\r\n"
              "; comment=1\r\n"
              "  [ Option ]  \r\n"
              "Option = 949 \r\n"
              "angle=\"12.5\"\r\n"
              "quoted='x'\r\n"
              "half=\"x\r\n"
              "novalue\r\n"
              "option=second\r\n"
              "[OPTION]\n"
              "Extra=in the second section of the same name\n"
              "[LAYER SETTING]\n"
              "BODY NAME=0\n");
    const std::string f = dir.file("a.ini");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"OPTION", "OPTION", "949"},     {"option", "option", "949"},  // first key wins
        {"OPTION", "Angle", "12.5"},     {"OPTION", "quoted", "x"},           {"OPTION", "half", "\"x"},
        {"OPTION", "novalue", ""},       {"OPTION", "Extra", "dflt"},  // only the first section is read
        {"OPTION", "top", "dflt"},       {"layer setting", "body name", "0"}, {"MISSING", "x", "dflt"},
        {"OPTION", "; comment", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(f, c.section, c.key, "dflt"), c.expected) << c.section << "/" << c.key;
    // Only the default passed in has its trailing blanks dropped; the values in the file were
    // trimmed above.
    EXPECT_EQ(get(f, "OPTION", "missing", "default  "), "default") << "trailing blanks of the default go";
}

TEST(PrivateProfileRead, CutsValuesAndListsToTheBuffer) {
    mvk::test::TempFolder dir;
    dir.write("a.ini", "[S]\nlong=" + std::string(300, 'v') + "\nk1=1\nkey2=2\n[T]\n");
    const std::string f = dir.file("a.ini");
    // 255 is the 256-byte size less one for the terminating null.
    EXPECT_EQ(get(f, "S", "long").size(), 255u);

    char list[64];
    // Filling with 'x' makes every null the call writes visible in the comparisons below.
    std::memset(list, 'x', sizeof list);
    DWORD n = GetPrivateProfileStringA("S", nullptr, "", list, sizeof list, f.c_str());
    // The key list has each name followed by its null; the returned 13 counts those nulls but not
    // the second null that ends the list.
    EXPECT_EQ(std::string(list, n), std::string("long\0k1\0key2\0", 13));
    EXPECT_EQ(list[n], '\0');
    // With 8 bytes the list is cut to "long\0k\0" and the closing null, and the count returned is
    // 6, the size less two.
    n = GetPrivateProfileStringA("S", nullptr, "", list, 8, f.c_str());
    EXPECT_EQ(n, 6u);
    EXPECT_EQ(std::string(list, 8), std::string("long\0k\0\0", 8));
    EXPECT_EQ(GetPrivateProfileStringA("T", nullptr, "", list, sizeof list, f.c_str()), 0u)
        << "section without keys";
    // A null section lists the section names instead: "S\0T\0" is 4 bytes.
    EXPECT_EQ(GetPrivateProfileStringA(nullptr, nullptr, "", list, sizeof list, f.c_str()), 4u);
}

// Lines that end in a lone CR (old Macintosh editors) are lines: the file is read as written,
// and a write changes the value in place and adds in the file's own line break.
TEST(PrivateProfileWrite, LinesEndingInALoneCarriageReturnAreReadAndKept) {
    mvk::test::TempFolder dir;
    dir.write("a.ini", "[OPTION]\rOption=5\rAngle=30\r");
    const std::string f = dir.file("a.ini");
    EXPECT_EQ(get(f, "OPTION", "Option"), "5");
    EXPECT_EQ(get(f, "OPTION", "Angle"), "30");
    ASSERT_TRUE(WritePrivateProfileStringA("OPTION", "Angle", "45", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("OPTION", "New", "1", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("LAYER SETTING", "BODY NAME", "0", f.c_str()));
    // "New=1" goes after the last key of its section and the new section comes after an empty
    // line, each ending in the file's lone CR.
    EXPECT_EQ(dir.read("a.ini"), "[OPTION]\rOption=5\rAngle=45\rNew=1\r\r[LAYER SETTING]\rBODY NAME=0\r");
}

TEST(PrivateProfileWrite, ChangesOnlyWhatItMustAndKeepsEveryOtherLine) {
    mvk::test::TempFolder dir;
    const std::string original =
        "; settings of the add-in\r\n"
        "[Option]\r\n"
        "  option = 1  \r\n"
        "User=kept\r\n"
        "\r\n"
        "[Other]\n"
        "x=1";
    dir.write("a.ini", original);
    const std::string f = dir.file("a.ini");
    // The line "  option = 1  " is rewritten as "option=949", so the name keeps the file's own
    // case and loses its blanks.
    ASSERT_TRUE(WritePrivateProfileStringA("OPTION", "Option", "949", f.c_str()));
    // A new key goes after the section's last key, before the empty line that ends the section.
    ASSERT_TRUE(WritePrivateProfileStringA("OPTION", "Angle", "0", f.c_str()));
    // "x=1" had no line break at the end of the file, so it gets one before "y=2" is added; both
    // take CRLF even though "[Other]" ends in LF.
    ASSERT_TRUE(WritePrivateProfileStringA("other", "y", "2", f.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("LAYER SETTING", "BODY NAME", "0", f.c_str()));
    EXPECT_EQ(dir.read("a.ini"),
              "; settings of the add-in\r\n"
              "[Option]\r\n"
              "option=949\r\n"
              "User=kept\r\n"
              "Angle=0\r\n"
              "\r\n"
              "[Other]\n"
              "x=1\r\n"
              "y=2\r\n"
              "\r\n"
              "[LAYER SETTING]\r\n"
              "BODY NAME=0\r\n");
    // A null value deletes the key, and a null key deletes the whole section, as the reads below
    // show.
    ASSERT_TRUE(WritePrivateProfileStringA("Option", "User", nullptr, f.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringA("Other", nullptr, nullptr, f.c_str()));
    EXPECT_EQ(get(f, "Option", "User", "gone"), "gone");
    EXPECT_EQ(get(f, "Other", "x", "gone"), "gone");
    EXPECT_EQ(get(f, "LAYER SETTING", "BODY NAME"), "0");
    // The write replaces the file whole, and the folder must hold only a.ini afterwards.
    EXPECT_EQ(dir.entryCount(), 1u) << "no temporary file is left behind";
}

TEST(PrivateProfileWrite, CreatesTheFileAndRefusesWhatWouldChangeItsLines) {
    mvk::test::TempFolder dir;
    const std::string f = dir.file("new.ini");
    ASSERT_TRUE(WritePrivateProfileStringA("OPTION", "Option", "949", f.c_str()));
    EXPECT_EQ(dir.read("new.ini"), "[OPTION]\r\nOption=949\r\n");
    // A value holding a line break, a key holding '=' and a section holding ']' would each change
    // the file's lines, so each write is refused and the file stays as it was.
    EXPECT_FALSE(WritePrivateProfileStringA("OPTION", "Option", "1\r\n[EVIL]", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("OPTION", "a=b", "1", f.c_str()));
    EXPECT_FALSE(WritePrivateProfileStringA("OPT]ION", "a", "1", f.c_str()));
    EXPECT_FALSE(mvk::privateProfileLastError().empty());
    EXPECT_EQ(dir.read("new.ini"), "[OPTION]\r\nOption=949\r\n");
}

TEST(PrivateProfileWrite, FailureLeavesTheOldFileWhole) {
    // Root ignores the permission bits, so the read-only folder below would not make the write
    // fail.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    mvk::test::TempFolder dir;
    dir.write("a.ini", "[OPTION]\r\nOption=5\r\n");
    const std::string f = dir.file("a.ini");
    // With the folder read-only the write fails, and the error has to name the file.
    ASSERT_EQ(chmod(dir.folder().c_str(), 0555), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("OPTION", "Option", "949", f.c_str()));
    EXPECT_NE(mvk::privateProfileLastError().find("a.ini"), std::string::npos)
        << mvk::privateProfileLastError();
    chmod(dir.folder().c_str(), 0755);
    EXPECT_EQ(dir.read("a.ini"), "[OPTION]\r\nOption=5\r\n");
}

TEST(PrivateProfileRead, RefusesAFileTooLargeToBeSettingsAndDoesNotOverwriteIt) {
    mvk::test::TempFolder dir;
    // The file is larger than kMaxPrivateProfileBytes by its first two lines, so reads give the
    // default and the write is refused, leaving the size as it was.
    std::string big = "[OPTION]\nOption=1\n" + std::string(mvk::kMaxPrivateProfileBytes, ';');
    dir.write("a.ini", big);
    const std::string f = dir.file("a.ini");
    EXPECT_EQ(get(f, "OPTION", "Option", "dflt"), "dflt");
    EXPECT_NE(mvk::privateProfileLastError().find("larger"), std::string::npos);
    EXPECT_FALSE(WritePrivateProfileStringA("OPTION", "Option", "949", f.c_str()));
    EXPECT_EQ(dir.read("a.ini").size(), big.size());
}

}  // namespace
