// The host's menus and help: menu source files read strictly, the automation object model over
// the menu bar, menu macros as typed input, and pages of compiled help files: read by the help
// reader program, damaged files named, and a reader that crashes, hangs or babbles costing a
// message only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/automation.h"
#include "platform/ui/chm_layout.h"
#include "platform/ui/help.h"
#include "platform/ui/menus.h"
#include "tests/support/damaged_help.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/temp_folder.h"

namespace {

using mvk::ui::MenuGroupSource;

// Wraps parseMenuSource with the fixed file name "T.MNS", so every refusal message checked below
// starts with that name. An empty optional means refusal, with the reason left in error.
std::optional<MenuGroupSource> parse(const std::string& text, std::string& error) {
    return mvk::ui::parseMenuSource(text, "T.MNS", error);
}

// The text has CRLF line ends and a comment line before the group line. An item's macro ending in
// "+" goes on in the next line, and a submenu opens with "[->" and closes with "[<-". One label is
// in code page 949 bytes and must come out as UTF-8. The line in the ***HELPSTRINGS section must
// not become a menu item.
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
    // POP1 and POP2 are the only popups; the ***HELPSTRINGS section adds none.
    ASSERT_EQ(group->popups.size(), 2u);
    const auto& pop = group->popups[0];
    EXPECT_EQ(pop.section, "POP1");
    EXPECT_EQ(pop.alias, "MORVEK");
    // "**MORVEK" gives the alias, and the first bracketed line "[&MORVEK]" is the title rather
    // than an item, so the items start at ID_Draw. The title keeps its "&" but name() does not.
    EXPECT_EQ(pop.title, "&MORVEK");
    EXPECT_EQ(pop.name(), "MORVEK");
    // The five items are ID_Draw, the "[--]" separator, the grayed item, the submenu "More" and
    // the code-page label. "One" and "Two" are counted inside the submenu, not here.
    ASSERT_EQ(pop.items.size(), 5u);
    EXPECT_EQ(pop.items[0].tag, "ID_Draw");
    EXPECT_EQ(pop.items[0].macro, "^C^C_MORVEK");
    EXPECT_TRUE(pop.items[1].separator);
    EXPECT_TRUE(pop.items[2].grayed);
    // The leading "~" sets grayed, and shownLabel drops both markers: "~Gr&ayed" becomes "Grayed".
    EXPECT_EQ(mvk::ui::shownLabel(pop.items[2].label), "Grayed");
    ASSERT_EQ(pop.items[3].items.size(), 2u);
    // The trailing "+" joins "^C^CLINE;0,0;" with the next line "10,10;;", and the plus and the
    // line break are both dropped.
    EXPECT_EQ(pop.items[3].items[0].macro, "^C^CLINE;0,0;10,10;;");
    // The "<-" prefix closes the submenu and is not kept in the label.
    EXPECT_EQ(pop.items[3].items[1].label, "Two");
    EXPECT_EQ(pop.items[4].label, "\xeb\x8f\x84\xec\x9b\x80\xeb\xa7\x90(&H)");  // 도움말(&H)
    // POP2 has no "**" alias line, so "[Second]" is its title and "[Item]X" is its only item.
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
        // Only the first 60 characters of the input go into a failure message, which keeps the
        // 5000-character case readable.
        EXPECT_FALSE(parse(c.text, error)) << c.text.substr(0, 60);
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    // With i running from 0 to kMaxMenuDepth, kMaxMenuDepth + 1 submenus are opened under the
    // title and none is closed. The expected message names 8 as the limit.
    std::string deep = "***MENUGROUP=A\n***POP1\n[T]\n";
    for (int i = 0; i <= mvk::ui::kMaxMenuDepth; ++i)
        deep += "[->S]\n";
    std::string error;
    EXPECT_FALSE(parse(deep, error));
    EXPECT_NE(error.find("nest deeper than 8"), std::string::npos) << error;
}

TEST(MenuMacro, SplitsIntoTheLinesItTypes) {
    // The cases show the splitting rules. A leading "^C^C", or a single lowercase "^c", sets
    // cancelFirst and is not typed. A leading "_" on the command is dropped, but one inside a word
    // is kept ("a_b.dxf"). Each ";" or space ends a line, and nothing after the last separator
    // becomes a line, so "LINE;0,0;10,10;;" gives four lines with the last one empty. A trailing
    // space adds no line, and "\\" becomes an empty optional entry. An empty macro gives no lines
    // and no cancel.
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

// HostMenus is one shared instance for the whole process. Each test therefore starts from a reset
// with three host menus (File, View, Help), and ends by clearing them so no loaded group or bar
// entry leaks into the next test.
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
    // The text is written in binary mode so its line ends reach the parser as given. The full path
    // is returned for Load.
    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(folder.file(name), std::ios::binary) << text;
        return folder.file(name);
    }
    mvk::test::TempFolder folder;
};

TEST_F(Automation, GroupsLoadOnceAndTheirMenusGoWhereTheyAreInserted) {
    mvk::test::ScriptedFrontEnd frontEnd;
    // The two group names differ only in letter case. The first file has the alias AL, the title
    // "&Alpha" and one item "Do" with the macro X. The second has only the title "&Beta".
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
    // A successful load prints nothing on the command line.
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
    // A missing file is not checked on the command line but through lastAutomationError, which
    // holds the path and the reason.
    EXPECT_EQ(mvk::ui::lastAutomationError(), folder.file("none.MNS") + ": no such file");
    EXPECT_EQ(groups.Load(second, static_cast<short>(0), &other), S_OK);  // another name: letter case counts
    EXPECT_EQ(groups.get_Count(&count), S_OK);
    ASSERT_EQ(count, 2);
    // Group indices start at 0, so 1 is the second group loaded, and 2 is past the end with two
    // groups.
    EXPECT_EQ(groups.Item(static_cast<short>(1), &other), S_OK);
    EXPECT_EQ(other.get_Name(&name), S_OK);
    EXPECT_EQ(name, "alpha");
    EXPECT_EQ(groups.Item(static_cast<short>(2), &other), DISP_E_BADINDEX);

    mvk::ui::AcadMenuBar bar;
    ASSERT_EQ(app.get_MenuBar(&bar), S_OK);
    EXPECT_EQ(bar.get_Count(&count), S_OK);
    // The bar holds only the three host menus before any insertion.
    EXPECT_EQ(count, 3);
    // Past the end appends; a menu goes on the bar once; by alias or by shown name.
    mvk::ui::AcadPopupMenus alphaMenus, otherMenus;
    ASSERT_EQ(alpha.get_Menus(&alphaMenus), S_OK);
    ASSERT_EQ(other.get_Menus(&otherMenus), S_OK);
    // Tracing the bar: AL at index 4, past the end of three, appends and gives File, View, Help,
    // Alpha. "Alpha", matched by its shown name without "&", is already on the bar, so it succeeds
    // without moving. Beta at 3 gives File, View, Help, Beta, Alpha. Had Alpha moved to 0, index 4
    // would hold Help instead. "Gamma" names no menu of the group.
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
    // item takes a bar position and a path of item indices. Position 4 is Alpha, and {0} is its
    // "Do" item; {1} is past its single item.
    const mvk::ui::MenuItem* item = menus().item(4, {0});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->macro, "X");
    EXPECT_EQ(menus().item(4, {1}), nullptr);
    EXPECT_EQ(menus().item(0, {0}), nullptr);  // the host's own menus hold no items of groups
}

// Built files are taken from the folder named by MORVEK_BIN, or from the current folder. The
// trailing "/" lets file names be appended directly.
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
    // A topic without its leading "/" is accepted as well.
    EXPECT_TRUE(mvk::ui::readHelpTopic(chm, "CONTENTS/placing.htm", error)) << error;

    EXPECT_FALSE(mvk::ui::readHelpTopic(chm, "/CONTENTS/none.htm", error));
    EXPECT_EQ(error, "there is no page /CONTENTS/none.htm");
    EXPECT_FALSE(mvk::ui::readHelpTopic(binFolder() + "none.chm", "/a.htm", error));
    // error is replaced rather than appended to: it held the "no page" message from the call
    // before, yet it now equals the "no file" message exactly.
    EXPECT_EQ(error, "there is no file " + binFolder() + "none.chm");
    mvk::test::TempFolder folder;
    // Files of the first 0, 100 and 5000 bytes of the real help file: an empty file, and files cut
    // short. Each must refuse the page and give an empty default topic. If the real file is
    // shorter than the size, the unread tail stays zero bytes.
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

// Sets environment variables for its lifetime (an empty value unsets one) and puts back what was
// there before.
class EnvironmentScope {
public:
    // The value before each change is saved first (an empty optional when the variable was unset),
    // so the destructor can undo the change.
    explicit EnvironmentScope(std::vector<std::pair<std::string, std::string>> values) {
        for (const auto& [name, value] : values) {
            const char* before = std::getenv(name.c_str());
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            if (value.empty())
                ::unsetenv(name.c_str());
            else
                ::setenv(name.c_str(), value.c_str(), 1);
        }
    }
    ~EnvironmentScope() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    }
    // Copying is deleted so the saved values are restored only once, by one destructor.
    EnvironmentScope(const EnvironmentScope&) = delete;
    EnvironmentScope& operator=(const EnvironmentScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The locale of messages picks the help's language as the C library picks it: LC_ALL over
// LC_MESSAGES over LANG, the first one set deciding.
TEST(Help, TheLocaleOfMessagesPicksTheLanguage) {
    // An empty result stands for the English pages. The rows check that "ko" alone or with a
    // territory or encoding gives "ko", and that other languages and "C" give "". They also check
    // that a set LC_ALL of "C" hides Korean values below it, and that LC_MESSAGES of "de_DE" wins
    // over LANG of "ko_KR".
    struct Case {
        const char *all, *messages, *lang;
        const char* language;
    } cases[] = {
        {"", "", "ko_KR.UTF-8", "ko"},
        {"", "", "ko", "ko"},
        {"", "", "en_US.UTF-8", ""},
        {"", "", "", ""},
        {"", "", "C.UTF-8", ""},
        {"", "ko_KR.UTF-8", "en_US.UTF-8", "ko"},
        {"", "de_DE.UTF-8", "ko_KR.UTF-8", ""},
        {"C", "ko_KR.UTF-8", "ko_KR.UTF-8", ""},
        {"ko_KR.eucKR", "", "en_US.UTF-8", "ko"},
    };
    for (const Case& c : cases) {
        // All three variables are set or unset on every pass, so the locale of the process running
        // the tests cannot decide a case.
        EnvironmentScope env({{"LC_ALL", c.all}, {"LC_MESSAGES", c.messages}, {"LANG", c.lang}});
        EXPECT_EQ(mvk::ui::helpLanguage(), c.language) << c.all << "|" << c.messages << "|" << c.lang;
    }
}

TEST(Help, TopicsOfALanguageLinksAndTheContentsPageAreFoundAsInAWebPage) {
    struct Topic {
        const char *topic, *language, *localized;
    } topics[] = {
        {"/CONTENTS/about.htm", "ko", "/ko/CONTENTS/about.htm"},
        {"CONTENTS/about.htm", "ko", "/ko/CONTENTS/about.htm"},
        {"/ko/CONTENTS/about.htm", "ko", "/ko/CONTENTS/about.htm"},
        {"/KO/CONTENTS/about.htm", "ko", "/KO/CONTENTS/about.htm"},
        {"/CONTENTS/about.htm", "", "/CONTENTS/about.htm"},
        {"/korea.htm", "ko", "/ko/korea.htm"},
    };
    // The rows show the rules. A topic gets a leading "/" and then "/ko" in front of it. One
    // already under "/ko/", in either letter case, is left alone. An empty language leaves it
    // unchanged. The match is on the whole first folder, so "/korea.htm" still gets the prefix.
    for (const Topic& t : topics)
        EXPECT_EQ(mvk::ui::localizedHelpTopic(t.topic, t.language), t.localized) << t.topic;

    struct Link {
        const char *from, *href;
        std::optional<std::string> target;
    } links[] = {
        {"/CONTENTS/about.htm", "placing.htm", "/CONTENTS/placing.htm"},
        {"/ko/CONTENTS/about.htm", "placing.htm#angle", "/ko/CONTENTS/placing.htm"},
        {"/ko/CONTENTS/about.htm", "../../CONTENTS/about.htm", "/CONTENTS/about.htm"},
        {"/ko/CONTENTS/about.htm", "./x/../options.htm", "/ko/CONTENTS/options.htm"},
        {"/CONTENTS/about.htm", "/ko/CONTENTS/about.htm", "/ko/CONTENTS/about.htm"},
        {"/CONTENTS/about.htm", "../../x.htm", std::nullopt},
        {"/CONTENTS/about.htm", "https://example.com/a.htm", std::nullopt},
        {"/CONTENTS/about.htm", "mailto:a@example.com", std::nullopt},
        {"/CONTENTS/about.htm", "#top", std::nullopt},
        {"/CONTENTS/about.htm", "folder/", std::nullopt},
    };
    // Links resolve against the folder of the page they are on, and the "#" part is dropped. From
    // "/ko/CONTENTS/about.htm", "../../CONTENTS/about.htm" climbs from /ko/CONTENTS to /ko and
    // then to /, giving "/CONTENTS/about.htm". Climbing above the root, links with a scheme, a
    // bare fragment and a folder all give no target.
    for (const Link& l : links)
        EXPECT_EQ(mvk::ui::resolveHelpLink(l.from, l.href), l.target) << l.from << " " << l.href;

    // The contents page is contents.htm in the same folder as the page given.
    EXPECT_EQ(mvk::ui::helpContentsTopic("/ko/CONTENTS/about.htm"), "/ko/CONTENTS/contents.htm");
    EXPECT_EQ(mvk::ui::helpContentsTopic("/about.htm"), "/contents.htm");
}

// At a terminal each link into the help file gets its number after its text, in the order of the
// page; links out of the file stay text.
TEST(Help, ATerminalsPageNumbersTheLinksIntoTheFile) {
    // The HTML mixes uppercase tags, single-quoted attributes, a line break with spaces inside
    // link text, a link with a scheme and an anchor with no href. Only the two links into the file
    // are numbered; their targets resolve against the about page's folder, and their text is
    // collapsed to single spaces.
    const auto numbered = mvk::ui::htmlToNumberedText(
        "<p><a href=\"contents.htm\">Contents</a></p><p>See <A HREF='placing.htm'>placing\n a "
        "coupling</A>, <a href=\"https://example.com\">the maker</a> and <a name=x>here</a>.</p>",
        "/CONTENTS/about.htm");
    EXPECT_EQ(numbered.text, "Contents [1]\n\nSee placing a coupling [2], the maker and here.\n");
    ASSERT_EQ(numbered.links.size(), 2u);
    EXPECT_EQ(numbered.links[0].text, "Contents");
    EXPECT_EQ(numbered.links[0].target, "/CONTENTS/contents.htm");
    EXPECT_EQ(numbered.links[1].text, "placing a coupling");
    EXPECT_EQ(numbered.links[1].target, "/CONTENTS/placing.htm");
}

// Every page of the help as built, in both languages: each link of each page leads to a page the
// reader gives, the contents page of each language reaches every page of the file's table of
// contents in that language, and each page has its twin in the other language.
TEST(Help, EveryLinkOfEveryPageLeadsToAPageInBothLanguages) {
    const std::string chm = binFolder() + "MORVEK.chm";
    std::string error;
    // The table of contents is read as a raw page. Each "Local" parameter is followed by its
    // value="..." attribute, which holds the page path.
    const auto toc = mvk::ui::readHelpPage(chm, "/MORVEK.hhc", error);
    ASSERT_TRUE(toc) << error;
    std::set<std::string> listed;  // the pages of the table of contents
    for (std::size_t at = toc->html.find("\"Local\""); at != std::string::npos;
         at = toc->html.find("\"Local\"", at + 1)) {
        // The +7 skips the seven characters of value=" to reach the path. The path is stored
        // without a leading "/", so one is added to form a topic.
        const std::size_t open = toc->html.find("value=\"", at) + 7, close = toc->html.find('"', open);
        listed.insert("/" + toc->html.substr(open, close - open));
    }
    ASSERT_GE(listed.size(), 12u);
    // Pages are read depth-first from each language's contents page, and reached keeps each page
    // from being read twice. Each link must resolve inside the file, carry text and read back as a
    // page. Localizing its target must give it back unchanged, which means staying under /ko/ for
    // Korean; with an empty language the topic is given back as is, as an earlier case shows, so
    // that check bites only for Korean.
    for (const char* language : {"", "ko"}) {
        const std::string contents = mvk::ui::localizedHelpTopic("/CONTENTS/contents.htm", language);
        std::set<std::string> reached{contents};
        std::vector<std::string> toRead{contents};
        while (!toRead.empty()) {
            const std::string topic = toRead.back();
            toRead.pop_back();
            const auto page = mvk::ui::readHelpPage(chm, topic, error);
            ASSERT_TRUE(page) << topic << ": " << error;
            EXPECT_NE(page->html.find("<title>"), std::string::npos) << topic;
            const auto links = mvk::ui::helpLinks(page->html, topic);
            EXPECT_FALSE(links.empty()) << topic << " leads nowhere";
            for (const mvk::ui::HelpLink& link : links) {
                ASSERT_TRUE(link.target) << topic << " links out of the help: " << link.href;
                EXPECT_FALSE(link.text.empty()) << topic << " " << link.href;
                EXPECT_TRUE(mvk::ui::readHelpPage(chm, *link.target, error))
                    << topic << " links to " << link.href << ": " << error;
                EXPECT_EQ(mvk::ui::localizedHelpTopic(*link.target, language), *link.target)
                    << topic << " leaves its language for " << *link.target;
                if (reached.insert(*link.target).second)
                    toRead.push_back(*link.target);
            }
        }
        for (const std::string& page : listed) {
            // A page counts as Korean when localizing it to "ko" leaves it unchanged, that is when
            // it is already under /ko/. Only the pages of the language being walked must be
            // reached.
            const bool ofLanguage = mvk::ui::localizedHelpTopic(page, "ko") == page;
            if (ofLanguage == (std::string(language) == "ko")) {
                EXPECT_TRUE(reached.count(page)) << page << " is not reached from " << contents;
            }
        }
    }
    for (const std::string& page : listed) {
        // "/ko/CONTENTS/x.htm" drops its first three characters to give "/CONTENTS/x.htm", and the
        // reverse adds "/ko".
        const std::string twin = page.starts_with("/ko/") ? page.substr(3) : "/ko" + page;
        EXPECT_TRUE(listed.count(twin)) << page << " has no twin in the other language";
    }
}

// KAZHELP's page in the user's language: the Korean tree under a Korean locale, the page as the
// program named it where the file has no Korean one, and the English pages otherwise.
TEST(Help, HtmlHelpShowsThePageInTheUsersLanguageWhereTheFileHasIt) {
    const std::string chm = binFolder() + "MORVEK.chm";
    // The asked string follows the file name as "::topic". An empty string asks for the default
    // page, which is localized too. The .hhc file has no Korean copy, so it is shown as named. The
    // title text checked is in the page's own language.
    struct Case {
        const char* lang;
        std::string asked;
        const char* shown;
        const char* title;
    } cases[] = {
        {"ko_KR.UTF-8", "::/CONTENTS/about.htm", "/ko/CONTENTS/about.htm",
         "<title>MORVEK \xec\x86\x8c\xea\xb0\x9c"},
        {"ko_KR.UTF-8", "", "/ko/CONTENTS/about.htm", "<title>MORVEK \xec\x86\x8c\xea\xb0\x9c"},
        {"ko_KR.UTF-8", "::/ko/CONTENTS/options.htm", "/ko/CONTENTS/options.htm", "<title>"},
        {"ko_KR.UTF-8", "::/MORVEK.hhc", "/MORVEK.hhc", "text/sitemap"},
        {"en_GB.UTF-8", "::/CONTENTS/about.htm", "/CONTENTS/about.htm", "<title>About MORVEK"},
        {"", "", "/CONTENTS/about.htm", "<title>About MORVEK"},
    };
    for (const Case& c : cases) {
        // Only LANG varies, so it alone decides the language.
        EnvironmentScope env({{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", c.lang}});
        mvk::test::ScriptedFrontEnd frontEnd;
        // A non-null result means the page was shown. The front end records each page with its
        // topic and HTML, so exactly one must be recorded per call.
        EXPECT_NE(HtmlHelp(nullptr, (chm + c.asked).c_str(), HH_DISPLAY_TOPIC, 0), nullptr)
            << frontEnd.output();
        ASSERT_EQ(frontEnd.helpPages().size(), 1u) << c.lang << c.asked;
        EXPECT_EQ(frontEnd.helpPages()[0].topic, c.shown) << c.lang << c.asked;
        EXPECT_NE(frontEnd.helpPages()[0].html.find(c.title), std::string::npos) << c.lang << c.asked;
    }
    // A page that is in neither language fails as before, naming the page asked for.
    EnvironmentScope env({{"LC_ALL", ""}, {"LC_MESSAGES", ""}, {"LANG", "ko_KR.UTF-8"}});
    mvk::test::ScriptedFrontEnd frontEnd;
    // A failure returns null and names the page as asked, not its /ko/ form.
    EXPECT_EQ(HtmlHelp(nullptr, (chm + "::/CONTENTS/none.htm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_NE(frontEnd.output().find("Can't show the help: there is no page /CONTENTS/none.htm."),
              std::string::npos)
        << frontEnd.output();
}

// A person at a text front end follows the links by number: a number that is no link is refused
// and asked again, a chosen link prints its page with its own links, and Enter leaves.
TEST(Help, ATextFrontEndFollowsLinksByNumberUntilEnter) {
    const std::string chm = binFolder() + "MORVEK.chm";
    std::string error;
    const auto about = mvk::ui::readHelpPage(chm, "/CONTENTS/about.htm", error);
    ASSERT_TRUE(about) << error;
    struct Case {
        std::vector<std::string> answers;
        std::vector<std::string> shown;  // the topics printed, in order
        int refused;
    } cases[] = {
        {{""}, {"/CONTENTS/about.htm"}, 0},
        {{"<CANCEL>"}, {"/CONTENTS/about.htm"}, 0},
        {{"1", "5", ""}, {"/CONTENTS/about.htm", "/CONTENTS/contents.htm", "/CONTENTS/catalogue.htm"}, 0},
        {{"0", "6", "two", "-1", "2", ""}, {"/CONTENTS/about.htm", "/CONTENTS/placing.htm"}, 4},
    };
    for (const Case& c : cases) {
        mvk::test::ScriptedFrontEnd frontEnd(c.answers);
        mvk::ui::showHelpAsText(frontEnd, chm, about->topic, about->html, true);
        std::vector<std::string> shown;
        const std::string& out = frontEnd.output();
        // Each printed page starts with a "[Help topic]" header; 6 is the length of "[Help ", and
        // the topic runs up to the next "]".
        for (std::size_t at = out.find("[Help "); at != std::string::npos; at = out.find("[Help ", at + 1))
            shown.push_back(out.substr(at + 6, out.find(']', at) - at - 6));
        EXPECT_EQ(shown, c.shown) << out;
        int refused = 0;
        // The first search needs the about page's own range "1-5"; later ones count every refusal
        // message after it, whatever range it names.
        for (std::size_t at = out.find("Give the number of a link, 1-5; Enter leaves the help.");
             at != std::string::npos; at = out.find("Give the number of a link", at + 1))
            ++refused;
        EXPECT_EQ(refused, c.refused) << out;
        // One prompt for each answer: none is left unused and nothing more is asked.
        EXPECT_EQ(frontEnd.prompts().size(), c.answers.size()) << out;
    }
    // The about page's links listed by number after its text.
    mvk::test::ScriptedFrontEnd frontEnd({""});
    mvk::ui::showHelpAsText(frontEnd, chm, about->topic, about->html, true);
    EXPECT_NE(frontEnd.output().find("Contents [1]\n\nMORVEK \u2013 KAZ Coupling Library"), std::string::npos)
        << frontEnd.output();
    // After the text, each numbered link is listed with its number and link text.
    EXPECT_NE(frontEnd.output().find("\nLinks:\n  1  Contents\n  2  placing a coupling\n  3  choosing the "
                                     "coupling\n  4  drawing options\n  5  the catalogue\n"),
              std::string::npos)
        << frontEnd.output();
    EXPECT_EQ(frontEnd.prompts(), std::vector<std::string>{"\nLink to follow [1-5] <leave help>: "});
    // Not following: the text alone, nothing asked.
    mvk::test::ScriptedFrontEnd quiet({"1"});
    // With following off, even a queued answer is neither asked for nor used, and the text carries
    // no link numbers.
    mvk::ui::showHelpAsText(quiet, chm, about->topic, about->html, false);
    EXPECT_TRUE(quiet.prompts().empty());
    EXPECT_EQ(quiet.output().find("[1]"), std::string::npos) << quiet.output();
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

// Refuses any byte below 0x20, newline and tab included, and DEL. Bytes from 0x80 up pass, so
// UTF-8 text counts as printable.
bool printable(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    return true;
}

// Every kind of damage of the table gives its message through the reader program, and the file
// as built gives its pages.
TEST(Help, DamagedHelpFilesAreNamedWithTheirDamage) {
    const std::string chm = mvk::test::TempFolder::readFile(binFolder() + "MORVEK.chm");
    // The failure message takes an empty list to mean the built help file was not found.
    const auto cases = mvk::test::damagedHelpFiles(chm);
    ASSERT_FALSE(cases.empty()) << "no MORVEK.chm in " << binFolder();
    mvk::test::TempFolder folder;
    const std::string path = folder.file("MORVEK.chm");
    for (const auto& c : cases) {
        // Each damaged file overwrites the same path before both topics are tried: the empty one
        // for the default page, and a named page.
        mvk::test::placeDamagedHelp(c, path);
        for (const char* topic : {"", "/CONTENTS/placing.htm"}) {
            std::string error;
            EXPECT_FALSE(mvk::ui::readHelpPage(path, topic, error)) << c.name << " " << topic;
            EXPECT_NE(error.find(c.says), std::string::npos) << c.name << " " << topic << ": " << error;
            EXPECT_TRUE(printable(error)) << c.name << ": " << error;
        }
    }
}

// The layout check names the place of damage the decompressor would trust; the file as built
// passes it.
TEST(Help, TheLayoutCheckNamesWhereTheFileIsWrong) {
    const std::string chm = mvk::test::TempFolder::readFile(binFolder() + "MORVEK.chm");
    ASSERT_GT(chm.size(), 0x100u);
    // The layout check gets the file size and a reader that copies size bytes from offset at. It
    // refuses any range past the end, and tests at > size first, so bytes.size() - at cannot wrap
    // around.
    auto check = [](const std::string& bytes) {
        return mvk::ui::checkChmLayout(bytes.size(),
                                       [&](std::uint64_t at, std::size_t size, unsigned char* out) {
                                           if (at > bytes.size() || size > bytes.size() - at)
                                               return false;
                                           std::memcpy(out, bytes.data() + at, size);
                                           return true;
                                       });
    };
    EXPECT_EQ(check(chm).verdict, mvk::ui::ChmLayout::Verdict::Sound) << check(chm).why;

    // The 32-bit value at 0x48 of the built file is the base for the directory offsets in the
    // cases below.
    const std::size_t directory = mvk::test::damaged_help_detail::dword(chm, 0x48);
    // reset lies 8 bytes before the first place the fixed 8-byte pattern occurs in the file.
    const std::size_t reset = chm.find(std::string("\x08\0\0\0\x28\0\0\0", 8)) - 8;
    // A copy of the file with value written little-endian at offset at: 0x10 becomes the bytes 10
    // 00 00 00.
    auto withDword = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = chm;
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    } cases[] = {
        {"header version", withDword(4, 7), "its header is of version 7, not 2 or 3"},
        {"header length", withDword(8, 0x10), "its header gives a length of 16 bytes"},
        {"directory length", withDword(0x50, 0xFFFFFF00u), "its directory lies beyond the end of the file"},
        {"listing chunk signature", withDword(directory + 0x54, 0x4C474D51u),
         "is neither a listing nor an index"},
        {"listing chunk spare room", withDword(directory + 0x58, 0x2000),
         "its directory chunk 0 gives more spare room than it has"},
        {"listing chunks", withDword(directory + 0x20, 5),
         "its directory names listing chunks it does not have"},
        {"reset table entries", withDword(reset + 4, 0), "its reset table does not reach the end"},
        {"reset table entry", withDword(reset + 0x30, 0x7FFFFFFF),
         "its reset table's entry 1 points outside the compressed data"},
        {"reset table size", withDword(reset + 4, 0x10000), "its reset table does not fit"},
        {"uncompressed length", withDword(reset + 0x14, 1), "its reset table does not reach the end"},
    };
    // Each changed file must be called Damaged, with a reason containing the expected text; the
    // header-length case expects its 0x10 as "16 bytes".
    for (const Case& c : cases) {
        const mvk::ui::ChmLayout layout = check(c.bytes);
        EXPECT_EQ(layout.verdict, mvk::ui::ChmLayout::Verdict::Damaged) << c.name;
        EXPECT_NE(layout.why.find(c.why), std::string::npos) << c.name << ": " << layout.why;
    }
}

// Whatever the reader program does, the host gets a page or a message and goes on: a crash, a
// hang (it is stopped, and gone when the call returns), too much output, nonsense.
TEST(Help, AReaderThatCrashesHangsOrBabblesCostsAMessageOnly) {
    mvk::test::TempFolder folder;
    const std::string pidFile = folder.file("pid");
    struct Case {
        const char* name;
        // Each case replaces the reader program with a shell script. A hanging script writes its
        // shell's pid first and then uses exec, so the sleep keeps that pid and the pid file names
        // the very process that must be stopped. The flood writes 6000000 bytes, more than the
        // 4194304 allowed. The cases show the answers taken: "page <topic>", a newline and the
        // HTML with exit status 0, or one "refused <message>" line with a failing status. Anything
        // else makes no sense.
        std::string script;
        int limitMs;
        std::string says;  // empty: the page below is read
    } cases[] = {
        {"crash", "kill -SEGV $$", 5000,
         "is damaged (reading it crashed the help reader: Segmentation fault)"},
        {"hang", "echo $$ > " + pidFile + "; exec sleep 60", 300,
         "took longer than 300 ms; the help reader was stopped"},
        {"closes its output and hangs", "echo $$ > " + pidFile + "; exec >&-; exec sleep 60", 300,
         "took longer than 300 ms"},
        {"flood", "head -c 6000000 /dev/zero", 5000, "gave more than a page of 4194304 bytes"},
        {"nonsense", "printf 'hello'", 5000, "gave an answer that makes no sense"},
        {"control character", "printf 'refused a\\033[2Jb\\n'; exit 1", 5000,
         "gave an answer that makes no sense"},
        {"refusal with more after it", "printf 'refused no\\nmore'; exit 1", 5000, "makes no sense"},
        {"page with the refusal's status", "printf 'page /a.htm\\nx'; exit 1", 5000, "makes no sense"},
        {"silence", "exit 1", 5000, "stopped without an answer"},
        {"refusal", "printf 'refused there is no page /x.htm\\n'; exit 1", 5000, "there is no page /x.htm"},
        {"page", "printf 'page /x.htm\\n<p>hi</p>'", 5000, ""},
    };
    for (const Case& c : cases) {
        // The old pid file is removed so a stale pid is never checked for a case that writes none.
        // The script is rewritten and made executable for each case.
        std::filesystem::remove(pidFile);
        const std::string program = folder.file("reader");
        std::filesystem::remove(program);
        folder.write("reader", "#!/bin/sh\n" + c.script + "\n");
        ::chmod(program.c_str(), 0755);
        std::string error;
        // The last argument gives the reader program and its time limit in milliseconds.
        const auto page = mvk::ui::readHelpPage(binFolder() + "MORVEK.chm", "/x.htm", error,
                                                {program, std::chrono::milliseconds(c.limitMs)});
        if (c.says.empty()) {
            ASSERT_TRUE(page) << c.name << ": " << error;
            EXPECT_EQ(page->topic, "/x.htm");
            EXPECT_EQ(page->html, "<p>hi</p>");
            continue;
        }
        EXPECT_FALSE(page) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.name << ": " << error;
        EXPECT_TRUE(printable(error)) << c.name << ": " << error;
        // There is a pid only for the hanging cases. kill with signal 0 sends nothing and only
        // asks whether the process exists; -1 with ESRCH means it is gone.
        const std::string pid = mvk::test::TempFolder::readFile(pidFile);
        if (!pid.empty()) {
            // errno is cleared so the ESRCH check sees the value set by this kill.
            errno = 0;
            EXPECT_EQ(::kill(std::stoi(pid), 0), -1) << c.name << ": the reader was left running";
            EXPECT_EQ(errno, ESRCH) << c.name;
        }
    }
    std::string error;
    // A reader that does not exist gives a message with the system's reason text.
    EXPECT_FALSE(mvk::ui::readHelpPage(binFolder() + "MORVEK.chm", "", error, {folder.file("none")}));
    EXPECT_NE(error.find("cannot be started (No such file or directory)"), std::string::npos) << error;
}

// Bytes of the help file zeroed all through it: each read gives a page or a printable message.
TEST(Help, ASpoiledByteAnywhereGivesAPageOrAMessage) {
    const std::string chm = mvk::test::TempFolder::readFile(binFolder() + "MORVEK.chm");
    ASSERT_FALSE(chm.empty());
    mvk::test::TempFolder folder;
    const std::string path = folder.file("MORVEK.chm");
    int pages = 0, refusals = 0;
    // Every 61st byte from offset 0 is flipped (a zero becomes 0xFF, anything else zero), and each
    // spoiled file is read for its default page. Both outcomes must occur at least once.
    for (std::size_t at = 0; at < chm.size(); at += 61) {
        std::string spoiled = chm;
        spoiled[at] = spoiled[at] == '\0' ? '\xff' : '\0';
        folder.write("MORVEK.chm", spoiled);
        std::string error;
        if (const auto page = mvk::ui::readHelpPage(path, "", error)) {
            // Any page given has a topic starting with "/".
            EXPECT_EQ(page->topic.front(), '/') << at;
            ++pages;
        } else {
            EXPECT_FALSE(error.empty()) << at;
            EXPECT_TRUE(printable(error)) << at << ": " << error;
            ++refusals;
        }
    }
    EXPECT_GT(pages, 0);
    EXPECT_GT(refusals, 0);
}

}  // namespace
