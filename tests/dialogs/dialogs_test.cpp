// The selection, options and about dialogs driven through their text form, as a user at a
// terminal or a script drives them: the shipped catalogue, the global state and the draw state
// of a drawing, every line going through the handler of its control.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "catalogue/kaz_global.h"
#include "catalogue/release.h"
#include "dialogs/base_cpg_dlg.h"
#include "dialogs/series_icons.h"
#include "placement/doc_data.h"
#include "platform/ap/documents.h"
#include "platform/ui/host_windows.h"
#include "platform/ui/text_form.h"
#include "tests/support/scripted_front_end.h"
#include "tests/support/shipped_catalogue.h"
#include "tests/support/temp_folder.h"

namespace {

// Each test gets a fresh copy of the catalogue, a maker file, a config folder inside the temporary
// folder, a new document, and text forms, so every dialog reads scripted lines.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(mvk::test::copyShippedCatalogue(folder).empty());
        // The maker file supplies the names and links of the about box. The software link is a
        // file URL, which the about test expects never to be opened.
        folder.write("MAKER.INI",
                     "[Maker]\nCompany=Test Maker\nMail=help@maker.example\nWeb=https://maker.example/\n"
                     "Software=Soft\nSoftwareWeb=file:///etc/passwd\n");
        ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
        // The global pointer is set before startup and cleared in TearDown, so dialog code that
        // goes through g_pKazGlobal reaches this test's state only while the test runs.
        g_pKazGlobal = &global;
        ASSERT_EQ(global.StartupIn(folder.folder()), 0) << frontEnd.output();
        // The series icons are registered before any dialog fills its series list, which expects a
        // 16 by 16 icon per type.
        ZTRegisterSeriesIcons(ZTModuleHandle());
        acDocManager->newDocument();
        frontEnd.useTextForms();
    }
    void TearDown() override {
        // The document data is destroyed before the documents are closed, and the global pointer
        // is cleared last.
        DestroyDocDataManager();
        acDocManager->closeAll();
        g_pKazGlobal = nullptr;
    }

    LCKazSeries* record(int type, int style, double size) {
        LCKazSeries* found = global.FindSeries(type, style, size);
        // EXPECT rather than ASSERT: a missing record fails the test but returns nullptr to the
        // caller.
        EXPECT_NE(found, nullptr) << type << " " << style << " " << size;
        return found;
    }

    // Runs the selection dialog on the lines (a final "?" shows the whole form once more, so
    // that the last lines of the output tell every field); its result.
    int select(LCKazSeries* start, std::vector<std::string> lines) {
        // Output is cleared first, so field and value read only the form printed by this run.
        frontEnd.clearOutput();
        // "?" goes just before the last line, the button that ends the dialog. The lines must hold
        // at least one entry.
        lines.insert(lines.end() - 1, "?");
        frontEnd.addAnswers(lines);
        CBaseCpgDlg dialog(acedGetAcadFrame(), start);
        return static_cast<int>(dialog.DoModal());
    }

    // The last line the form printed for the field.
    std::string field(const std::string& name) const {
        const std::string& out = frontEnd.output();
        const std::string key = "\n  " + name + " ";
        const std::string keyColon = "\n  " + name + ":";
        // The later of the two spellings wins, "\n  name " or "\n  name:". Each is counted as -1
        // when absent, so the result is below zero only when the field was never printed.
        auto at =
            std::max(out.rfind(key) == std::string::npos ? -1 : static_cast<long>(out.rfind(key)),
                     out.rfind(keyColon) == std::string::npos ? -1 : static_cast<long>(out.rfind(keyColon)));
        if (at < 0)
            return {};
        const auto end = out.find('\n', static_cast<std::size_t>(at) + 1);
        // The slice starts after the newline, so the line keeps its two-space indent. With no
        // newline after it, end is npos and the rest of the output is taken.
        return out.substr(static_cast<std::size_t>(at) + 1, end - static_cast<std::size_t>(at) - 1);
    }
    std::string value(const std::string& name) const {
        const std::string line = field(name);
        const auto colon = line.find(": ");
        const auto choices = line.find("   {");
        // The value lies between ": " and "   {". For example, "  left: 8   {3 | 8}" gives "8".
        // Without a choice list, choices is npos and the rest of the line is taken.
        return colon == std::string::npos ? std::string() : line.substr(colon + 2, choices - colon - 2);
    }
    std::vector<std::string> choices(const std::string& name) const {
        const std::string line = field(name);
        std::vector<std::string> out;
        const auto open = line.find('{');
        if (open == std::string::npos)
            return out;
        // The list is the text between the first braces, split on " | ". For example, "{14 | 19 |
        // 23}" gives 14, 19 and 23. The piece after the last bar is pushed when find returns npos.
        std::string inner = line.substr(open + 1, line.find('}') - open - 1);
        for (std::size_t start = 0;;) {
            const auto bar = inner.find(" | ", start);
            out.push_back(inner.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 3;
        }
        return out;
    }
    bool offers(const std::string& name, const std::string& bore) const {
        const auto list = choices(name);
        return std::find(list.begin(), list.end(), bore) != list.end();
    }
    std::vector<std::string> boxTexts() const {
        // Every box the front end has shown during the whole test, in order, including those from
        // earlier runs.
        std::vector<std::string> texts;
        for (const auto& box : frontEnd.boxes())
            texts.push_back(box.text);
        return texts;
    }

    mvk::test::TempFolder folder;
    mvk::test::ScriptedFrontEnd frontEnd;
    ZTKazGlobal global;
};

TEST_F(Dialogs, BoreListsFollowTheStyleTheSizeAndTheType) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;            // from the default heli-flexible 16 C
        std::function<void(ZTKazGlobal&)> change;  // of the catalogue, before the dialog
        std::vector<const char*> leftHas, leftLacks, rightHas, rightLacks;
    };
    // Each case starts from HC 16 C, may change a record first, ends with OK, and checks which
    // bores each side's list offers or lacks. The last case sets the outer diameter of the HC S 42
    // record to 48 and then asks for size 48.
    const std::vector<Case> cases = {
        {"B hubs of size 68 offer 23 on the clamp side only, never 26, and 19 on the clamp side only",
         {"series DC", "size 68", "style B", "OK"},
         nullptr,
         {"14", "19", "23", "24", "25"},
         {"26", "28"},
         {"18", "20", "22", "24", "38"},
         {"19", "23", "26"}},
        {"SB hubs follow the same rule",
         {"series DC", "size 68", "style SB", "OK"},
         nullptr,
         {"23"},
         {"26"},
         {},
         {"19", "23", "26"}},
        {"a disk coupling of size 54 offers 25, style C never 23",
         {"series DC", "size 54", "style C", "OK"},
         nullptr,
         {"24", "25", "26"},
         {"23"},
         {"25"},
         {"23"}},
        {"a disk coupling of another size never offers 25",
         {"series DC", "size 68", "style C", "OK"},
         nullptr,
         {"24", "26"},
         {"23", "25"},
         {"24"},
         {"23", "25"}},
        {"a heli-flexible coupling of size 42 offers 23",
         {"style S", "size 42", "OK"},
         nullptr,
         {"23"},
         {},
         {"23"},
         {}},
        {"a heli-flexible coupling of size 48 with style S does not",
         {"size 48", "style S", "OK"},
         [](ZTKazGlobal& g) { g.FindSeries(kTypeHC, kStyleS, 42)->outerDiameter = 48; },
         {"22", "24"},
         {"23"},
         {"22", "24"},
         {"23"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A change is applied to the shared global state and never undone, so it stays for any
        // case after it.
        if (c.change)
            c.change(global);
        // select puts "?" before OK, so the last form printed shows both lists as the typed lines
        // left them.
        ASSERT_EQ(select(global.currentSeries, c.lines), IDOK) << frontEnd.output();
        for (const char* b : c.leftHas)
            EXPECT_TRUE(offers("left", b)) << b << " in " << field("left");
        for (const char* b : c.leftLacks)
            EXPECT_FALSE(offers("left", b)) << b << " in " << field("left");
        for (const char* b : c.rightHas)
            EXPECT_TRUE(offers("right", b)) << b << " in " << field("right");
        for (const char* b : c.rightLacks)
            EXPECT_FALSE(offers("right", b)) << b << " in " << field("right");
        // OK moved currentSeries to the case's record. Resetting it to HC 16 C makes the next
        // case's lines start from the same record.
        global.currentSeries = global.FindSeries(kTypeHC, kStyleC, 16);
    }
}

TEST_F(Dialogs, TypedBoresAreCheckedAgainstTheHubsRange) {
    struct Case {
        const char* name;
        int type, style;
        double size;
        std::vector<std::string> lines;
        std::vector<std::string> boxes;
        std::string code;  // the spec code shown at the end
    };
    const std::vector<Case> cases = {
        {"below the range",
         kTypeJC,
         kStyleCS,
         25,
         {"left 3", "Cancel"},
         {"최소 내경은 5 입니다."},
         "JC25CS5-5"},
        {"above the range",
         kTypeJC,
         kStyleCS,
         25,
         {"right 20", "Cancel"},
         {"최대 내경은 14 입니다."},
         "JC25CS5-5"},
        {"a bound printed as the numbers are",
         kTypeDC,
         kStyleA,
         25,
         {"left 7", "Cancel"},
         {"최대 내경은 6.35 입니다."},
         "DC25A5-5"},
        {"not a number",
         kTypeJC,
         kStyleCS,
         25,
         {"left 8x", "Cancel"},
         {"문자열은 삽입할 수 없습니다."},
         "JC25CS5-5"},
        {"in the range but not in the list: kept as typed",
         kTypeJC,
         kStyleCS,
         25,
         {"left 12.5", "right 8", "OK"},
         {},
         "JC25CS12.5-8"},
        {"the field keeps the focus until it is right",
         kTypeJC,
         kStyleCS,
         25,
         {"left 3", "right 8", "left 6", "right 8", "OK"},
         {"최소 내경은 5 입니다.", "최소 내경은 5 입니다."},
         "JC25CS6-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LCKazSeries* start = record(c.type, c.style, c.size);
        // Both bores are set to 5 so each case has a known starting code such as "JC25CS5-5",
        // which the cancelled cases expect unchanged.
        start->boreLeft = start->boreRight = 5;
        // Boxes from earlier cases stay in the front end, so only those after this count are
        // compared.
        const std::size_t boxesBefore = frontEnd.boxes().size();
        select(start, c.lines);
        const auto texts = boxTexts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + static_cast<long>(boxesBefore), texts.end()),
                  c.boxes);
        EXPECT_EQ(value("code"), c.code) << frontEnd.output();
        // The record's own code must match the code shown. For example, "left 3" gives a box and
        // "right 8" gives the same box again, because the left field keeps the focus. Then "left
        // 6", "right 8" and OK end at "JC25CS6-8".
        EXPECT_EQ(start->GetSpecCode(), c.code) << "the bores chosen are the record's";
    }
}

TEST_F(Dialogs, ASeriesTheCatalogueLacksIsToldAndTheRecordStays) {
    // Removing every OC record from the list means "series OC" finds no record for the current
    // size and style.
    std::erase_if(global.seriesList, [](const auto& r) { return r->typeCode == kTypeOC; });
    LCKazSeries* start = record(kTypeJC, kStyleC, 32);
    // The dialog still ends with IDOK. It shows exactly one error box, keeps the starting JC
    // record as current, and shows that record's series and title, with no OLDHAM text anywhere in
    // the output.
    ASSERT_EQ(select(start, {"series OC", "OK"}), IDOK);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].text, "존재하지 않는 사양입니다. \n설정내용을 다시한번 확인하여 주십시오.");
    EXPECT_EQ(frontEnd.boxes()[0].caption, "카즈커플링-작업오류");
    EXPECT_EQ(global.currentSeries, start);
    EXPECT_EQ(value("series"), "JC Series");
    EXPECT_NE(frontEnd.output().rfind("[카즈 커플링-JAW COUPLING]"), std::string::npos);
    EXPECT_EQ(frontEnd.output().find("OLDHAM"), std::string::npos) << "the title names the record shown";
}

TEST_F(Dialogs, TheButtonsThatEndTheDialog) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int result;
        int type;       // of the current series afterwards
        int drawState;  // afterwards, from 0 (the dialog was asked for)
        int view;
    };
    const std::vector<Case> cases = {
        {"OK keeps the selection and draws it",
         {"series JC", "view left", "base right", "OK"},
         IDOK,
         kTypeJC,
         kDrawStatePlaced,
         1},
        {"Cancel changes nothing",
         {"series JC", "view left", "Cancel"},
         IDCANCEL,
         kTypeHC,
         kDrawStateDialog,
         0},
        {"작도취소 stops the command", {"series JC", "작도취소"}, IDCANCEL, kTypeHC, kDrawStateStop, 0},
        {"Esc is Cancel", {"series OC", "<CANCEL>"}, IDCANCEL, kTypeHC, kDrawStateDialog, 0},
        {"the end of the input closes the box", {"series OC"}, IDCANCEL, kTypeHC, kDrawStateDialog, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LCKazSeries* start = record(kTypeHC, kStyleC, 16);
        // Series, view, base side and draw state are reset each time, so every case starts from HC
        // 16 C with the dialog asked for.
        global.currentSeries = start;
        global.viewSelection = 0;
        global.baseAtRight = 0;
        // ZTDrawState() is assigned to directly, so it returns a reference to the shared state.
        ZTDrawState() = kDrawStateDialog;
        frontEnd.addAnswers(c.lines);
        CBaseCpgDlg dialog(acedGetAcadFrame(), start);
        // Only OK changes the global state. It sets the type, the view (left reads back as 1), the
        // base side and kDrawStatePlaced. Cancel, Esc and the end of input leave HC, view 0 and
        // the dialog state. The stop button also leaves HC and view 0 but sets kDrawStateStop.
        EXPECT_EQ(dialog.DoModal(), c.result);
        ASSERT_NE(global.currentSeries, nullptr);
        EXPECT_EQ(global.currentSeries->typeCode, c.type);
        EXPECT_EQ(ZTDrawState(), c.drawState);
        EXPECT_EQ(global.viewSelection, c.view);
        // Every OK case chose "base right", so baseAtRight is 1 after OK and stays 0 otherwise.
        EXPECT_EQ(global.baseAtRight, c.result == IDOK ? 1 : 0);
    }
}

// The two hub radios stand apart in the template, each beside its bore list, and are one group:
// choosing one clears the other, whichever was chosen before.
TEST_F(Dialogs, OneHubRadioIsCheckedAtATime) {
    struct Case {
        std::vector<std::string> lines;
        const char* shown;
        int baseAtRight;
    } cases[] = {
        {{"base right", "OK"}, "right", 1},
        {{"base right", "base left", "OK"}, "left", 0},
        {{"base left", "base right", "OK"}, "right", 1},
        {{"base right", "base left", "base right", "base left", "OK"}, "left", 0},
    };
    for (const Case& c : cases) {
        // Cases are told apart in the trace by their number of lines.
        SCOPED_TRACE(c.lines.size());
        // The base side starts at 0 each time, so a result of 1 can only come from the last radio
        // chosen.
        global.baseAtRight = 0;
        ZTDrawState() = kDrawStateDialog;
        EXPECT_EQ(select(global.currentSeries, c.lines), IDOK);
        // The form shows the one checked: with both checked it would name the last of them.
        EXPECT_EQ(value("base"), c.shown) << field("base");
        EXPECT_EQ(global.baseAtRight, c.baseAtRight);
    }
}

TEST_F(Dialogs, WithoutARecordOkIsRefused) {
    ZTDrawState() = kDrawStateDialog;
    // "OK" is refused while the dialog has no record, so it stays open until "Cancel" closes it.
    frontEnd.addAnswers({"OK", "Cancel"});
    CBaseCpgDlg dialog(acedGetAcadFrame(), nullptr);
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    // With no record, OK prints an error line and shows one box, leaves the draw state unchanged,
    // and ends only through Cancel.
    EXPECT_NE(frontEnd.output().find("ERROR : Dose not find current series."), std::string::npos);
    ASSERT_EQ(frontEnd.boxes().size(), 1u);
    EXPECT_EQ(frontEnd.boxes()[0].text, "선택된 커플링이 없습니다. \n카탈로그를 확인하여 주십시오.");
    EXPECT_EQ(ZTDrawState(), kDrawStateDialog);
}

TEST_F(Dialogs, ThePreviewCyclesTheViews) {
    // Each "preview" press moves the view on. The finds are chained from the previous match, so
    // left, right and front must appear in that order. The third press returns to front, which is
    // saved as view 0 on OK.
    select(global.currentSeries, {"preview", "?", "preview", "?", "preview", "OK"});
    const std::string& out = frontEnd.output();
    const auto left = out.find("  view: left (좌측면도)");
    const auto right = out.find("  view: right (우측면도)", left);
    const auto front = out.find("  view: front (정면도)", right);
    EXPECT_NE(left, std::string::npos);
    EXPECT_NE(right, std::string::npos);
    EXPECT_NE(front, std::string::npos) << out;
    EXPECT_EQ(global.viewSelection, 0);
}

TEST_F(Dialogs, TheOptionsDialogKeepsOtherBitsAndWritesAtOnce) {
    // Only the continuous, fixed-angle and centre-line bits may change. The expected mask keeps
    // every other starting bit, including 0x400.
    global.options = 0x3B5 | 0x400;
    global.drawAngle = 12;
    ZTDrawState() = kDrawStateDialog;
    // "OK" closes the options dialog, "?" is inserted before the final "Cancel", and "Cancel" ends
    // the selection. The options written stay even though the selection is cancelled. "fixed off"
    // then "fixed on" leaves the angle field at 12.
    select(global.currentSeries,
           {"options", "continuous on", "centre off", "fixed off", "fixed on", "?", "OK", "Cancel"});
    EXPECT_EQ(global.options, ((0x3B5 | 0x400 | kOptContinuous | kOptFixedAngle) & ~kOptCenterLines));
    EXPECT_EQ(global.drawAngle, 12);
    EXPECT_EQ(ZTDrawState(), kDrawStateDialog) << "the selection was cancelled";
    EXPECT_EQ(value("angle"), "12") << "switched on again, the field shows the angle it had";
}

TEST_F(Dialogs, TheAngleIsCheckedTypedAndPicked) {
    global.options = kDefaultDrawOptions;
    // The values 400 and -361 lie outside -360 to 360 and are refused with the range box, three
    // boxes in all across the two dialogs. 30 is the value kept.
    select(global.currentSeries,
           {"fixed on", "angle 400", "OK", "angle 30", "options", "angle -361", "Cancel", "OK"});
    EXPECT_EQ(boxTexts(),
              (std::vector<std::string>{"Sorry, Range = -360 to 360", "Sorry, Range = -360 to 360",
                                        "Sorry, Range = -360 to 360"}));
    EXPECT_EQ(global.drawAngle, 30);
    EXPECT_TRUE(global.options & kOptFixedAngle);

    // "pick" prompts for an angle on the command line. The typed 45 becomes the angle, and a
    // cancelled pick leaves 45 in place.
    select(global.currentSeries, {"pick", "45", "OK"});
    EXPECT_NE(std::find(frontEnd.prompts().begin(), frontEnd.prompts().end(), "\n각도: "),
              frontEnd.prompts().end());
    EXPECT_DOUBLE_EQ(global.drawAngle, 45);
    select(global.currentSeries, {"pick", "<CANCEL>", "OK"});
    EXPECT_DOUBLE_EQ(global.drawAngle, 45) << "a cancelled pick keeps the angle";
}

TEST_F(Dialogs, TheAboutBoxOpensItsLinksAndNothingElse) {
    // In the about box, "mail" opens a mailto link with a subject appended and "web" opens the web
    // address. "software" points at a file and only beeps. The first "Cancel" closes the about box
    // and the second closes the selection.
    select(global.currentSeries, {"about", "mail", "web", "software", "Cancel", "Cancel"});
    EXPECT_EQ(frontEnd.links(), (std::vector<std::string>{"mailto:help@maker.example?subject=제품문의:",
                                                          "https://maker.example/"}));
    EXPECT_EQ(frontEnd.beeps(), 1) << "a file link is not opened: a beep";
    EXPECT_NE(frontEnd.output().find("about (Test Maker)"), std::string::npos)
        << "the maker's name on the button";

    // Once the front end refuses links, even the web link beeps, raising the test's count from 1
    // to 2.
    frontEnd.failLinks();
    select(global.currentSeries, {"about", "web", "Cancel", "Cancel"});
    EXPECT_EQ(frontEnd.beeps(), 2) << "a link the desktop could not open beeps";
}

TEST_F(Dialogs, ALinkWithoutATargetOpensItsOwnTextAndShowsWhereThePointerIs) {
    // Here the maker file has no mail or web entry, and its software entry is a web address. That
    // text is opened as the link, with no beep.
    folder.write("MAKER.INI", "[Maker]\nCompany=Test Maker\nSoftware=https://soft.example/\n");
    select(global.currentSeries, {"about", "software", "Cancel", "Cancel"});
    EXPECT_EQ(frontEnd.links(), std::vector<std::string>{"https://soft.example/"});
    EXPECT_EQ(frontEnd.beeps(), 0);

    CHotStatic link;
    // A link is drawn underlined in the normal colour. Moving over it switches to the hover colour
    // and a hand cursor, and leaving restores both.
    EXPECT_EQ(link.look().color, CHotStatic::kNormal);
    EXPECT_TRUE(link.look().underline);
    link.OnMouseMove();
    EXPECT_EQ(link.look().color, CHotStatic::kHover);
    EXPECT_TRUE(link.look().handCursor);
    link.OnMouseLeave();
    EXPECT_EQ(link.look().color, CHotStatic::kNormal);
    EXPECT_FALSE(link.look().handCursor);
}

TEST_F(Dialogs, TheSeriesListTakesOnly16By16Icons) {
    IconImage big;
    big.width = big.height = 32;
    big.argb.assign(32 * 32, 0xFF000000);
    // A 32 by 32 icon under 4711, and id 4712 with no icon at all, are both refused. AddItem
    // returns the icon id instead of an index, and nothing is added.
    mvk::registerIconResource(ZTModuleHandle(), 4711, big);
    CComboEx list;
    EXPECT_EQ(list.AddItem(4711, "Big", 9), 4711) << "refused: the icon id comes back";
    EXPECT_EQ(list.AddItem(4712, "Missing", 9), 4712);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.hasIconItems());
    // A 16 by 16 series icon is accepted at index 0, with the type code stored as item data and
    // the text shown as given.
    EXPECT_EQ(list.AddItem(static_cast<UINT>(ZTSeriesIconId(kTypeJC)), "JC Series", kTypeJC), 0);
    ASSERT_NE(list.itemAt(0), nullptr);
    EXPECT_EQ(list.itemAt(0)->data, kTypeJC);
    EXPECT_EQ(list.displayText(0), "JC Series");
}

TEST(ComboBox, SortsAndSearchesAsTheControlDoes) {
    DialogTemplate t;
    // One combo box with id 7 and the sorted style, so added strings are placed in order.
    t.items = {DialogItem{7, ControlKind::ComboBox, "", 0, 0, 10, 10, CBS_SORT, "", "", {}}};
    struct Probe : public CDialog {
        using CDialog::CDialog;
        CComboBox list;
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, 7, list); }
        BOOL OnInitDialog() override {
            // Added as "sb", "A", "s", "Cs", "c", the entries are kept as "A c Cs s sb".
            for (const char* text : {"sb", "A", "s", "Cs", "c"})
                list.AddString(text);
            for (int i = 0; i < list.GetCount(); ++i)
                order += list.GetLBText(i) + " ";
            // Prefix searches ignore letter case. From -1, "S" finds 3. From 3 the search starts
            // after it and finds "sb" at 4. From 4 it goes round past "A", "c" and "Cs" back to 3.
            // "x" finds nothing.
            found = {list.FindString(-1, "S"), list.FindString(3, "s"), list.FindString(4, "s"),
                     list.FindString(-1, "x")};
            list.SetCurSel(1);
            missed = list.SelectString(-1, "zz");
            kept = list.GetCurSel();
            // The dialog ends itself from OnInitDialog, so DoModal returns without any scripted
            // lines.
            EndDialog(IDOK);
            return TRUE;
        }
        std::string order;
        std::vector<int> found;
        int missed = 0, kept = 0;
    } probe(t, static_cast<CWnd*>(nullptr));
    probe.DoModal();
    EXPECT_EQ(probe.order, "A c Cs s sb ") << "sorted without regard to letter case";
    EXPECT_EQ(probe.found, (std::vector<int>{3, 4, 3, CB_ERR}))
        << "a prefix search starts after the entry given and goes round";
    EXPECT_EQ(probe.missed, CB_ERR);
    EXPECT_EQ(probe.kept, 1) << "a search that finds nothing keeps the selection";
}

TEST_F(Dialogs, UnknownFieldsAndChoicesAreRefusedWithWhatTheFormHas) {
    // Each line is refused with what the form accepts: an unknown field name, a size outside the
    // current series' list, a view that does not exist, and a value other than on or off.
    select(global.currentSeries, {"colour red", "size 99", "view sideways", "fixed maybe", "OK"});
    const std::string& out = frontEnd.output();
    EXPECT_NE(out.find("No field or button \"colour\""), std::string::npos);
    EXPECT_NE(out.find("size takes one of: 16, 20, 25, 32, 42."), std::string::npos) << out;
    EXPECT_NE(out.find("view takes one of: front (정면도), left (좌측면도), right (우측면도)."),
              std::string::npos);
    EXPECT_NE(out.find("fixed takes on or off."), std::string::npos);
}

TEST_F(Dialogs, TheSeriesListHasAnIconPerTypeAt18PixelsARow) {
    // The probe is attached to the dialog as its view and counts the series entries, how many have
    // a 16-wide icon, and the row height.
    struct Probe : public CDialog::View {
        CDialog* dialog = nullptr;
        int entries = 0, icons = 0, rowHeight = 0;
        void dialogChanged() override {
            auto* series = dynamic_cast<CComboBox*>(dialog->GetDlgItem(IDC_SERIES));
            entries = series->GetCount();
            icons = 0;
            for (int i = 0; i < entries; ++i)
                icons += series->displayIcon(i) && series->displayIcon(i)->width == 16 ? 1 : 0;
            rowHeight = series->displayRowHeight();
        }
    };
    struct Watching : public mvk::test::ScriptedFrontEnd {
        Probe probe;
        // The dialog is run with no scripted lines: the probe is attached, read once, and Cancel
        // is clicked.
        void runDialog(CDialog& dialog) override {
            probe.dialog = &dialog;
            dialog.setView(&probe);
            probe.dialogChanged();
            dialog.userClick(IDCANCEL);
        }
    } watching;
    CBaseCpgDlg dialog(acedGetAcadFrame(), global.currentSeries);
    dialog.DoModal();
    EXPECT_EQ(watching.probe.entries, 4);
    EXPECT_EQ(watching.probe.icons, 4);
    EXPECT_EQ(watching.probe.rowHeight, 18);
}

}  // namespace
