// The host's menus and help: menu source files read strictly, the automation object model over
// the menu bar, menu macros as typed input, and pages of compiled help files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/ui/automation.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::ui::MenuGroupSource;

std::optional<MenuGroupSource> parse(const std::string& text, std::string& error) {
    return mvk::ui::parseMenuSource(text, "T.MNS", error);
}

TEST(MenuSource, ReadsGroupPopupsItemsSubmenusAndContinuations) {
    const std::string text =
        "// comment\r\n"
        "***MENUGROUP=MORVEK\r\n"
        "***POP1\r\n"
        "**MORVEK\r\n"
        "ID_Morvek [&MORVEK]\r\n"
        "ID_Draw   [&Place a coupling...]^C^C_MORVEK\r\n"
        "          [--]\r\n"
        "          [~Gr&ayed]^C^CKAZHELP\r\n"
        "          [->&More]\r\n"
        "          [One]^C^CLINE;0,0;+\r\n"
        "10,10;;\r\n"
        "          [<-Two]^C^CKAZHELP\r\n"
        "          [\xb5\xb5\xbf\xf2\xb8\xbb(&H)]^C^CKAZHELP\r\n"  // "도움말" in code page 949
        "***POP2\r\n"
        "[Second]\r\n"
        "[Item]X\r\n"
        "***HELPSTRINGS\r\n"
        "ID_DRAW [not a menu line of ours]\r\n";
    std::string error;
    auto group = parse(text, error);
    ASSERT_TRUE(group) << error;
    EXPECT_EQ(group->name, "MORVEK");
    ASSERT_EQ(group->popups.size(), 2u);
    const auto& pop = group->popups[0];
    EXPECT_EQ(pop.section, "POP1");
    EXPECT_EQ(pop.alias, "MORVEK");
    EXPECT_EQ(pop.title, "&MORVEK");
    EXPECT_EQ(pop.name(), "MORVEK");
    ASSERT_EQ(pop.items.size(), 5u);
    EXPECT_EQ(pop.items[0].tag, "ID_Draw");
    EXPECT_EQ(pop.items[0].macro, "^C^C_MORVEK");
    EXPECT_TRUE(pop.items[1].separator);
    EXPECT_TRUE(pop.items[2].grayed);
    EXPECT_EQ(mvk::ui::shownLabel(pop.items[2].label), "Grayed");
    ASSERT_EQ(pop.items[3].items.size(), 2u);
    EXPECT_EQ(pop.items[3].items[0].macro, "^C^CLINE;0,0;10,10;;");
    EXPECT_EQ(pop.items[3].items[1].label, "Two");
    EXPECT_EQ(pop.items[4].label, "\xeb\x8f\x84\xec\x9b\x80\xeb\xa7\x90(&H)");  // 도움말(&H)
    EXPECT_EQ(group->popups[1].items.size(), 1u);
}

TEST(MenuSource, RefusesWhatIsNotAMenuWithTheLine) {
    struct Case {
        std::string text;
        const char* message;
    } cases[] = {
        {"***POP1\n[A]\n", "T.MNS line 1: a menu comes before the ***MENUGROUP= line"},
        {"// nothing\n", "T.MNS: there is no ***MENUGROUP= line"},
        {"***MENUGROUP=\n", "T.MNS line 1: the group name \"\" is not one word"},
        {"***MENUGROUP=A B\n", "the group name \"A B\" is not one word"},
        {"***MENUGROUP=A\n***MENUGROUP=B\n", "line 2: a second ***MENUGROUP= line"},
        {"***MENUGROUP=A\n***POPX\n", "line 2: \"***POPX\" is not a pull-down section"},
        {"***MENUGROUP=A\n***POP1\n[Title\n", "line 3: the label has no closing \"]\""},
        {"***MENUGROUP=A\n***POP1\nno label here\n", "line 3: a menu line needs its label in [brackets]"},
        {"***MENUGROUP=A\n***POP1\n[T]\n[->Sub]\n[x]\n", "a submenu \"[->...]\" is not closed"},
        {"***MENUGROUP=A\n***POP1\n", "the menu POP1 has no title line"},
        {"***MENUGROUP=A\n***POP1\n[T]\n" + std::string(5000, 'x') + "\n",
         "line 4: the line is longer than 4096"},
        {std::string("***MENUGROUP=A\n***POP1\n[T]\n[a\0b]\n", 33), "line 4: the line holds a NUL byte"},
        {"***MENUGROUP=A\n***POP1\n[\xb0]\n", "neither in the Windows code page 949 nor UTF-8"},
        {std::string(mvk::ui::kMaxMenuSourceBytes + 1, '/'), "a menu file of more than"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.text, error)) << c.text.substr(0, 60);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    std::string deep = "***MENUGROUP=A\n***POP1\n[T]\n";
    for (int i = 0; i <= mvk::ui::kMaxMenuDepth; ++i)
        deep += "[->S]\n";
    std::string error;
    EXPECT_FALSE(parse(deep, error));
    EXPECT_NE(error.find("nest deeper than 8"), std::string::npos) << error;
}

TEST(MenuMacro, SplitsIntoTheLinesItTypes) {
    struct Case {
        const char* macro;
        bool cancel;
        std::vector<std::optional<std::string>> lines;
    } cases[] = {
        {"^C^C_MORVEK", true, {"MORVEK"}},
        {"^C^CMORVEK ", true, {"MORVEK"}},
        {"LINE;0,0;10,10;;", false, {"LINE", "0,0", "10,10", ""}},
        {"^c_LINE;\\;10,10;;", true, {"LINE", std::nullopt, "", "10,10", ""}},
        {"", false, {}},
        {"SAVE a_b.dxf", false, {"SAVE", "a_b.dxf"}},
    };
    for (const auto& c : cases) {
        mvk::ui::MacroInput input = mvk::ui::splitMenuMacro(c.macro);
        EXPECT_EQ(input.cancelFirst, c.cancel) << c.macro;
        EXPECT_EQ(input.lines, c.lines) << c.macro;
    }
}

class Automation : public ::testing::Test {
protected:
    void SetUp() override {
        menus().reset();
        menus().setHostMenus({"File", "View", "Help"});
    }
    void TearDown() override {
        menus().reset();
        menus().setHostMenus({});
    }
    static mvk::ui::HostMenus& menus() { return mvk::ui::HostMenus::instance(); }
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(folder.file(name), std::ios::binary) << text;
        return folder.file(name);
    }
    mvk::test::TempFolder folder;
};

TEST_F(Automation, GroupsLoadOnceAndTheirMenusGoWhereTheyAreInserted) {
    mvk::test::ScriptedFrontEnd frontEnd;
    const std::string first = write("A.MNS", "***MENUGROUP=ALPHA\n***POP1\n**AL\n[&Alpha]\n[Do]X\n");
    const std::string second = write("B.MNS", "***MENUGROUP=alpha\n***POP1\n[&Beta]\n");
    mvk::ui::AcadApplication app = acedGetAcadApplication();
    mvk::ui::AcadMenuGroups groups;
    ASSERT_EQ(app.get_MenuGroups(&groups), S_OK);
    long count = -1;
    EXPECT_EQ(groups.get_Count(&count), S_OK);
    EXPECT_EQ(count, 0);
    mvk::ui::AcadMenuGroup alpha, other;
    ASSERT_EQ(groups.Load(first, static_cast<short>(0), &alpha), S_OK);
    std::string name;
    EXPECT_EQ(alpha.get_Name(&name), S_OK);
    EXPECT_EQ(name, "ALPHA");
    EXPECT_EQ(frontEnd.output(), "");
    // Loaded already, a base menu, no such file: refused, and a file the host cannot load is
    // reported on the command line.
    EXPECT_EQ(groups.Load(first, static_cast<short>(0), &other), E_FAIL);
    EXPECT_NE(frontEnd.output().find("The menu file cannot be loaded: " + first +
                                     ": the menu group ALPHA is loaded already."),
              std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(groups.Load(first, static_cast<short>(1), &other), E_INVALIDARG);
    EXPECT_EQ(groups.Load(folder.file("none.MNS"), static_cast<short>(0), &other), E_FAIL);
    EXPECT_EQ(mvk::ui::lastAutomationError(), folder.file("none.MNS") + ": no such file");
    EXPECT_EQ(groups.Load(second, static_cast<short>(0), &other), S_OK);  // another name: letter case counts
    EXPECT_EQ(groups.get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    EXPECT_EQ(groups.Item(static_cast<short>(1), &other), S_OK);
    EXPECT_EQ(other.get_Name(&name), S_OK);
    EXPECT_EQ(name, "alpha");
    EXPECT_EQ(groups.Item(static_cast<short>(2), &other), DISP_E_BADINDEX);

    mvk::ui::AcadMenuBar bar;
    ASSERT_EQ(app.get_MenuBar(&bar), S_OK);
    EXPECT_EQ(bar.get_Count(&count), S_OK);
    EXPECT_EQ(count, 3);
    // Past the end appends; a menu goes on the bar once; by alias or by shown name.
    mvk::ui::AcadPopupMenus alphaMenus, otherMenus;
    ASSERT_EQ(alpha.get_Menus(&alphaMenus), S_OK);
    ASSERT_EQ(other.get_Menus(&otherMenus), S_OK);
    EXPECT_EQ(alphaMenus.InsertMenuInMenuBar("AL", static_cast<long>(count + 1), nullptr), S_OK);
    EXPECT_EQ(alphaMenus.InsertMenuInMenuBar("Alpha", static_cast<long>(0), nullptr), S_OK);
    EXPECT_EQ(otherMenus.InsertMenuInMenuBar("Beta", static_cast<long>(3), nullptr), S_OK);
    EXPECT_EQ(alphaMenus.InsertMenuInMenuBar("Gamma", static_cast<long>(0), nullptr), E_INVALIDARG);
    EXPECT_EQ(bar.get_Count(&count), S_OK);
    ASSERT_EQ(count, 5);
    std::string title;
    EXPECT_EQ(bar.Item(static_cast<short>(3), &title), S_OK);
    EXPECT_EQ(title, "Beta");
    EXPECT_EQ(bar.Item(static_cast<short>(4), &title), S_OK);
    EXPECT_EQ(title, "Alpha");
    const mvk::ui::MenuItem* item = menus().item(4, {0});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->macro, "X");
    EXPECT_EQ(menus().item(4, {1}), nullptr);
    EXPECT_EQ(menus().item(0, {0}), nullptr);  // the host's own menus hold no items of groups
}

std::string binFolder() {
    const char* bin = std::getenv("MORVEK_BIN");
    return bin ? std::string(bin) + "/" : std::string("./");
}

TEST(Help, ReadsPagesOfTheCompiledHelpAndRefusesWhatIsNotThere) {
    const std::string chm = binFolder() + "MORVEK.chm";
    EXPECT_EQ(mvk::ui::defaultHelpTopic(chm), "/CONTENTS/about.htm");
    std::string error;
    auto about = mvk::ui::readHelpTopic(chm, "/CONTENTS/about.htm", error);
    ASSERT_TRUE(about) << error;
    EXPECT_NE(about->find("<title>About MORVEK</title>"), std::string::npos);
    EXPECT_TRUE(mvk::ui::readHelpTopic(chm, "CONTENTS/placing.htm", error)) << error;

    EXPECT_FALSE(mvk::ui::readHelpTopic(chm, "/CONTENTS/none.htm", error));
    EXPECT_EQ(error, "there is no page /CONTENTS/none.htm");
    EXPECT_FALSE(mvk::ui::readHelpTopic(binFolder() + "none.chm", "/a.htm", error));
    EXPECT_NE(error.find("cannot open the file"), std::string::npos) << error;
    mvk::test::TempFolder folder;
    for (std::size_t size : {0u, 100u, 5000u}) {  // not a help file, and a help file cut short
        std::ifstream in(chm, std::ios::binary);
        std::string bytes(size, '\0');
        in.read(bytes.data(), static_cast<std::streamsize>(size));
        std::ofstream(folder.file("cut.chm"), std::ios::binary) << bytes;
        EXPECT_FALSE(mvk::ui::readHelpTopic(folder.file("cut.chm"), "/CONTENTS/catalogue.htm", error))
            << size;
        EXPECT_EQ(mvk::ui::defaultHelpTopic(folder.file("cut.chm")), "") << size;
    }
}

TEST(Help, PagesBecomePlainTextForATerminal) {
    struct Case {
        const char* html;
        const char* text;
    } cases[] = {
        {"<html><head><title>T</title></head><body><h1>Head</h1><p>One\n  two.</p></body></html>",
         "Head\n\nOne two.\n"},
        {"<ul><li>a &amp; b</li><li>&ldquo;c&rdquo; &#54620;&#xAE00;</li></ul>",
         "  - a & b\n  - \u201cc\u201d \ud55c\uae00\n"},
        {"<table><tr><td>x</td><td>y</td></tr><tr><td>z</td></tr></table>", "x | y\nz\n"},
        {"a<br>b &unknown; &#0; <script>no()</script>c", "a\nb &unknown; &#0; c\n"},
        {"unclosed <b", "unclosed\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(mvk::ui::htmlToText(c.html), c.text) << c.html;
}

}  // namespace
