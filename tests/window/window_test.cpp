// The drawing window, offscreen: placement by mouse (the preview follows the cursor, Shift
// cycles the view, a click places, right click answers Enter, Esc leaves nothing), the same DXF
// as a script with the same points, the command line and zoom; the window library is the only
// part that loads Qt, and a PNG agrees with the SVG of the same drawing.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTextBrowser>
#include <QThreadPool>
#include <QTimer>
#include <QToolBar>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "app/front_ends.h"
#include "app/shell.h"
#include "host/batch_api.h"
#include "picture/sink.h"
#include "picture/strokes.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"
#include "platform/gi/color_palette.h"
#include "platform/rx/application.h"
#include "platform/ui/cursor.h"
#include "platform/ui/help.h"
#include "tests/support/damaged_help.h"
#include "tests/support/run_command.h"
#include "tests/support/solid_hatch.h"
#include "tests/support/temp_folder.h"
#include "window/dialog_view.h"
#include "window/drawing_window.h"
#include "window/help_viewer.h"
#include "window/qt_picture.h"

namespace {

using mvk::qt::DrawingWindow;

std::string binFolder() {
    const char* bin = std::getenv("MORVEK_BIN");
    return bin ? std::string(bin) + "/" : std::string("../bin/");
}

// A new drawing in this process holding one coupling, drawn by the plug-in's batch function;
// null when the plug-in cannot be loaded or refuses the spec.
AcApDocument* drawnAlone(const char* spec) {
    acdbHostApplicationServices()->setSupportPath({binFolder()});
    AcApDocument* doc = acDocManager->newDocument();
    if (!acrxDynamicLinker->loadApp(binFolder() + "ZTMorvek.so"))
        return nullptr;
    auto draw = reinterpret_cast<ZTDrawSpecFunction>(
        acrxDynamicLinker->getSymbolAddress(binFolder() + "ZTMorvek.so", "ztDrawSpec"));
    ZTDrawRequest request{};
    request.spec = spec;
    return draw && draw(&request) == 0 ? doc : nullptr;
}

// Calls visit with each entity of the current drawing's model space, open for read.
void forEachModelSpaceEntity(const std::function<void(AcDbEntity&)>& visit) {
    AcDbDatabase* db = acDocManager->curDocument()->database();
    AcDbBlockTable* bt = nullptr;
    db->getBlockTable(bt, AcDb::kForRead);
    AcDbBlockTableRecord* ms = nullptr;
    bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForRead);
    bt->close();
    for (AcDbObjectId id : ms->entityIds()) {
        AcDbEntity* e = nullptr;
        if (acdbOpenAcDbEntity(e, id, AcDb::kForRead) != Acad::eOk)
            continue;
        visit(*e);
        e->close();
    }
    ms->close();
}

int modelSpaceCount(bool visibleOnly) {
    int n = 0;
    forEachModelSpaceEntity([&](AcDbEntity& e) { n += !visibleOnly || e.visibility() == AcDb::kVisible; });
    return n;
}

// The bounding box of a picture's points (texts by their position).
struct Box {
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    void add(const AcGePoint2d& p) {
        minX = std::min(minX, p.x), minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    }
    bool empty() const { return minX > maxX; }
};
Box boxOf(const mvk::picture::Picture& pic) {
    Box b;
    for (const auto& item : pic.items) {
        for (const auto& p : item.points)
            b.add(p);
        if (item.kind == mvk::picture::Primitive::Kind::Circle ||
            item.kind == mvk::picture::Primitive::Kind::Arc) {
            b.add({item.center.x - item.radius, item.center.y - item.radius});
            b.add({item.center.x + item.radius, item.center.y + item.radius});
        }
    }
    return b;
}

// One window with the plug-in loaded and the host's command loop on it; the test's steps run
// one by one whenever the window waits for input (each prompt waits in a nested event loop).
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<DrawingWindow>(false);
        window->resize(1000, 700);
        window->show();
        mvk::ShellOptions options;
        options.interactive = true;
        shell = std::make_unique<mvk::Shell>(*window, options);
        acdbHostApplicationServices()->setSupportPath({binFolder()});
        ASSERT_TRUE(acrxDynamicLinker->loadApp(binFolder() + "ZTMorvek.so"));
        QApplication::processEvents();
    }
    void TearDown() override {
        window->sessionEnded();
        shell->shutdown();
        shell.reset();
        window.reset();
    }

    // Runs the command line with the steps answering its prompts, one step per wait. A command
    // still waiting when the steps are done is cancelled (and the test fails).
    void run(const std::string& line, std::vector<std::function<void()>> steps) {
        drive([&] { shell->execute(line); }, std::move(steps));
    }
    // The same for any code that prompts (a prompt function called by the test).
    void drive(const std::function<void()>& body, std::vector<std::function<void()>> steps) {
        std::size_t next = 0;
        int idle = 0;
        QTimer timer;
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!window->waitingForInput())
                return;
            if (next < steps.size()) {
                steps[next++]();
                idle = 0;
            } else if (++idle > 50) {
                ADD_FAILURE() << "still waiting at \"" << window->prompt() << "\" after the last step";
                window->answer({mvk::EditorFrontEnd::InputStatus::Cancel, {}});
            }
        });
        timer.start();
        body();
        timer.stop();
        EXPECT_EQ(next, steps.size()) << "the command ended before every step ran";
    }

    mvk::qt::DrawingView& view() { return *window->view(); }
    void move(QPoint at) {
        QMouseEvent e(QEvent::MouseMove, at, view().mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view(), &e);
    }
    void click(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(&view(), button, {}, at);
    }
    void key(Qt::Key k) { QTest::keyClick(&view(), k); }
    AcGePoint2d at(QPoint p) { return view().transform().toDrawing(p); }
    // The labels of the keyword menu's items (accelerator marks left out), separators as "-".
    std::vector<std::string> menuItems() {
        std::vector<std::string> items;
        if (QMenu* menu = window->keywordMenu())
            for (QAction* a : menu->actions())
                items.push_back(a->isSeparator() ? "-" : a->text().remove('&').toStdString());
        return items;
    }
    // Chooses the keyword menu's item of that label.
    void choose(const std::string& label) {
        QMenu* menu = window->keywordMenu();
        ASSERT_NE(menu, nullptr) << "no keyword menu to choose " << label << " from";
        for (QAction* a : menu->actions())
            if (a->text().remove('&').toStdString() == label) {
                a->trigger();
                menu->close();
                return;
            }
        ADD_FAILURE() << "the keyword menu has no " << label;
    }

    // The command loop back at "Command: " after a command, where the title catches up.
    void backAtCommand() {
        window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
        ASSERT_EQ(window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text, "");
    }
    // The title as the window system shows it ("*" where Qt's mark is, when modified).
    std::string shownTitle() { return window->windowHandle()->title().toStdString(); }
    // A menu command of the window, by the path of its labels ("&File", "Save &As", ...).
    QAction* menuAction(std::vector<QString> path) {
        QList<QAction*> actions = window->menuBar()->actions();
        QAction* found = nullptr;
        for (const QString& label : path) {
            found = nullptr;
            for (QAction* a : actions)
                if (a->text() == label)
                    found = a;
            if (!found)
                break;
            if (found->menu())
                actions = found->menu()->actions();
        }
        EXPECT_NE(found, nullptr) << path.back().toStdString();
        return found;
    }
    // Chooses a menu command that runs a command line, and runs what it typed; false when it
    // typed nothing.
    bool runMenuCommand(std::vector<QString> path, std::vector<std::function<void()>> steps = {}) {
        QAction* action = menuAction(std::move(path));
        if (!action)
            return false;
        action->trigger();
        // What it typed, in order: the command line first, then the answers it gave ahead.
        const std::string end = "<nothing more>";
        window->answer({mvk::EditorFrontEnd::InputStatus::Line, end});
        std::vector<std::string> typed;
        for (std::string line;
             (line = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text) != end;)
            typed.push_back(line);
        if (typed.empty())
            return false;
        for (std::size_t i = 1; i < typed.size(); ++i)
            window->answer({mvk::EditorFrontEnd::InputStatus::Line, typed[i]});
        run(typed[0], std::move(steps));
        return true;
    }

    std::unique_ptr<DrawingWindow> window;
    std::unique_ptr<mvk::Shell> shell;
};

// Acts on the modal windows the code under test opens, in order, each once it shows (a file
// dialog, a message box): found by object name, acted on outside the event that showed it.
class ModalSteps {
public:
    using Step = std::pair<QString, std::function<void(QWidget&)>>;
    explicit ModalSteps(std::vector<Step> steps) : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            if (pending_ || !w || !w->isVisible() || next_ >= steps_.size() ||
                w->objectName() != steps_[next_].first)
                return;
            pending_ = true;
            // Tied to the timer: a step still waiting when the steps go is dropped with them.
            QTimer::singleShot(0, &timer_, [this, w] {
                pending_ = false;
                if (w != QApplication::activeModalWidget())
                    return;
                steps_[next_++].second(*w);
            });
        });
        timer_.start();
    }
    ~ModalSteps() { EXPECT_EQ(next_, steps_.size()) << "a window the test answers did not show"; }

private:
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    bool pending_ = false;
    QTimer timer_;
};

// The file dialog of Save As: what it offered, then the file chosen (none: cancelled).
ModalSteps::Step chooseFile(std::string* offered, std::string chosen) {
    return {"saveAsDialog", [offered, chosen](QWidget& w) {
                auto& dialog = static_cast<QFileDialog&>(w);
                if (offered)
                    *offered = dialog.selectedFiles().value(0).toStdString();
                if (chosen.empty()) {
                    dialog.reject();
                    return;
                }
                // Typed into its name field, as a user does (the dialog does not change the text
                // of the field that has the focus on selectFile).
                auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(QString::fromStdString(chosen));
                static_cast<QDialog&>(dialog).accept();  // the file dialog's own accept, as its button
            }};
}
// The question before unsaved changes go: the button given.
ModalSteps::Step answerClose(QMessageBox::StandardButton button, std::string* text = nullptr) {
    return {"saveChangesBox", [button, text](QWidget& w) {
                auto& box = static_cast<QMessageBox&>(w);
                if (text)
                    *text = box.text().toStdString();
                box.button(button)->click();
            }};
}

TEST_F(WindowTest, ThePreviewFollowsTheMouseAndNeverWritesToTheDrawing) {
    // One coupling placed at the origin; Enter keeps the angle.
    run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
    // The command loop's next prompt, where the next command is typed.
    window->answer({mvk::EditorFrontEnd::InputStatus::Line, "MORVEK"});
    ASSERT_EQ(window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text, "MORVEK");
    const int before = modelSpaceCount(false);
    ASSERT_GT(before, 0);
    std::size_t drawnDuringDrag = 0;
    const QPoint a(200, 200), b(320, 260);
    Box first, second;
    QImage frame;
    run("MORVEK", {
                      [&] { move(a); },
                      [&] {
                          first = boxOf(view().preview());
                          move(b);
                      },
                      [&] {
                          second = boxOf(view().preview());
                          frame = view().grab().toImage();
                          drawnDuringDrag = view().drawingPicture().items.size();
                          key(Qt::Key_Escape);
                      },
                  });
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    AcGePoint2d pa = at(a), pb = at(b);
    EXPECT_NEAR(second.minX - first.minX, pb.x - pa.x, 1e-3);
    EXPECT_NEAR(second.maxY - first.maxY, pb.y - pa.y, 1e-3);
    // The preview is on the screen: drawn pixels inside its box around the second point.
    QPointF lo = view().transform().toPixel({second.minX, second.maxY});
    QPointF hi = view().transform().toPixel({second.maxX, second.minY});
    int drawn = 0;
    for (int y = std::max(0, int(lo.y())); y < std::min(frame.height(), int(hi.y())); ++y)
        for (int x = std::max(0, int(lo.x())); x < std::min(frame.width(), int(hi.x())); ++x)
            drawn += frame.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(drawn, 20);
    EXPECT_TRUE(view().preview().items.empty()) << "the preview goes with the drag";
    EXPECT_GT(drawnDuringDrag, 10u) << "the placed coupling stays in view while another is placed";
    EXPECT_EQ(modelSpaceCount(false), before) << "Esc leaves nothing, hidden or not";
}

TEST_F(WindowTest, ThePluginsMenuFollowsTheWindowsOwnAndItsItemsTypeTheirMacros) {
    QList<QAction*> bar = window->menuBar()->actions();
    ASSERT_EQ(window->pluginMenus().size(), 1u);
    ASSERT_EQ(bar.size(), 4);
    EXPECT_EQ(bar[2]->text().toStdString(), "&Help");
    EXPECT_EQ(bar[3]->text().toStdString(), "&MORVEK");
    QList<QAction*> items = window->pluginMenus()[0]->actions();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->text().toStdString(), "&Place a coupling...");
    EXPECT_TRUE(items[1]->isSeparator());
    // Choosing the item types "MORVEK" at "Command: ", which starts the placement.
    items[0]->trigger();
    ASSERT_EQ(window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text, "MORVEK");
    std::string prompt;
    run("MORVEK", {[&] {
            prompt = window->prompt();
            key(Qt::Key_Escape);
        }});
    EXPECT_NE(prompt.find("<\xec\x82\xbd\xec\x9e\x85\xec\xa0\x90>"), std::string::npos)
        << prompt;  // <삽입점>

    // Help: the about page in the window's help viewer, and its links lead to the other pages.
    items[3]->trigger();
    ASSERT_EQ(window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text, "KAZHELP");
    run("KAZHELP", {});
    ASSERT_NE(window->helpViewer(), nullptr);
    EXPECT_TRUE(window->helpViewer()->isVisible());
    EXPECT_EQ(window->helpViewer()->documentTitle().toStdString(), "About MORVEK");
    window->helpViewer()->setSource(window->helpViewer()->source().resolved(QUrl("placing.htm")));
    EXPECT_EQ(window->helpViewer()->documentTitle().toStdString(), "Placing a coupling");
    EXPECT_NE(window->helpViewer()->toPlainText().toStdString().find("Press Shift"), std::string::npos);
}

// The viewer's links are read by the help reader program as the first page is: a link followed
// after the file was damaged (in a way that crashes the decompressor) shows why in the viewer.
TEST_F(WindowTest, ALinkIntoADamagedHelpFileShowsWhyInTheViewer) {
    mvk::test::TempFolder folder;
    const std::string chm = mvk::test::TempFolder::readFile(binFolder() + "MORVEK.chm");
    const std::string path = folder.file("MORVEK.chm");
    folder.write("MORVEK.chm", chm);
    ASSERT_NE(HtmlHelp(nullptr, (path + "::/CONTENTS/about.htm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    ASSERT_NE(window->helpViewer(), nullptr);
    EXPECT_EQ(window->helpViewer()->documentTitle().toStdString(), "About MORVEK");
    const auto cases = mvk::test::damagedHelpFiles(chm);
    const auto crashing =
        std::find_if(cases.begin(), cases.end(), [](const auto& c) { return c.name == "cache size"; });
    ASSERT_NE(crashing, cases.end());
    mvk::test::placeDamagedHelp(*crashing, path);
    window->helpViewer()->setSource(window->helpViewer()->source().resolved(QUrl("placing.htm")));
    const std::string shown = window->helpViewer()->toPlainText().toStdString();
    EXPECT_NE(shown.find("Can't show the page: " + path + " is damaged ("), std::string::npos) << shown;
}

// The locale of messages for as long as a test needs it (the help's language follows it), and
// the one before afterwards.
class MessagesLocale {
public:
    explicit MessagesLocale(const char* lang) {
        for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* value = std::getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
            ::unsetenv(name);
        }
        ::setenv("LANG", lang, 1);
    }
    ~MessagesLocale() {
        for (const auto& [name, value] : saved_)
            value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    MessagesLocale(const MessagesLocale&) = delete;
    MessagesLocale& operator=(const MessagesLocale&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// The help viewer's tool bar: Back and Forward enabled as the history allows, Home back to the
// page the help was opened at, Contents to the contents page beside it, Alt+Left and Alt+Right
// as Back and Forward; a second KAZHELP makes its page the Home page and keeps the history.
TEST_F(WindowTest, TheHelpViewersButtonsFollowItsHistory) {
    MessagesLocale locale("C.UTF-8");
    const std::string chm = binFolder() + "MORVEK.chm";
    ASSERT_NE(HtmlHelp(nullptr, (chm + "::/CONTENTS/about.htm").c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    mvk::qt::HelpViewer* viewer = window->helpWindow();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_TRUE(viewer->toolBar()->isVisible());
    std::vector<std::string> labels;
    for (QAction* a : viewer->toolBar()->actions())
        labels.push_back(a->text().toStdString());
    EXPECT_EQ(labels, (std::vector<std::string>{"Back", "Forward", "Home", "Contents"}));
    QTextBrowser* page = viewer->browser();
    // Where the viewer is, and which of Back and Forward it offers.
    auto state = [&] {
        return viewer->currentTopic() + (viewer->backAction()->isEnabled() ? " back" : "") +
               (viewer->forwardAction()->isEnabled() ? " forward" : "");
    };
    EXPECT_EQ(state(), "/CONTENTS/about.htm");
    EXPECT_TRUE(viewer->homeAction()->isEnabled());
    EXPECT_TRUE(viewer->contentsAction()->isEnabled());
    EXPECT_EQ(viewer->windowTitle().toStdString(), "About MORVEK - Help");

    struct Step {
        std::function<void()> act;
        const char* state;
        const char* title;
    } steps[] = {
        {[&] { page->setSource(page->source().resolved(QUrl("placing.htm"))); }, "/CONTENTS/placing.htm back",
         "Placing a coupling"},
        {[&] { viewer->backAction()->trigger(); }, "/CONTENTS/about.htm forward", "About MORVEK"},
        {[&] { viewer->forwardAction()->trigger(); }, "/CONTENTS/placing.htm back", "Placing a coupling"},
        {[&] { viewer->contentsAction()->trigger(); }, "/CONTENTS/contents.htm back", "Contents"},
        {[&] { page->setSource(page->source().resolved(QUrl("catalogue.htm"))); },
         "/CONTENTS/catalogue.htm back", "The catalogue"},
        {[&] { QTest::keyClick(page, Qt::Key_Left, Qt::AltModifier); }, "/CONTENTS/contents.htm back forward",
         "Contents"},
        {[&] { QTest::keyClick(page, Qt::Key_Right, Qt::AltModifier); }, "/CONTENTS/catalogue.htm back",
         "The catalogue"},
        {[&] { viewer->homeAction()->trigger(); }, "/CONTENTS/about.htm back", "About MORVEK"},
        // KAZHELP again, at another page: it is Home from now on, and Back still leads back.
        {[&] { HtmlHelp(nullptr, (chm + "::/CONTENTS/options.htm").c_str(), HH_DISPLAY_TOPIC, 0); },
         "/CONTENTS/options.htm back", "Drawing options"},
        {[&] { viewer->backAction()->trigger(); }, "/CONTENTS/about.htm back forward", "About MORVEK"},
        {[&] { viewer->homeAction()->trigger(); }, "/CONTENTS/options.htm back", "Drawing options"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(state(), step.state);
        EXPECT_EQ(page->documentTitle().toStdString(), step.title) << step.state;
        EXPECT_EQ(viewer->windowTitle().toStdString(), std::string(step.title) + " - Help") << step.state;
    }
    const std::string catalogue =
        (page->setSource(QUrl("help:/CONTENTS/catalogue.htm")), page->toPlainText()).toStdString();
    EXPECT_NE(catalogue.find("JC25CS8-10"), std::string::npos) << catalogue;
}

// Under a Korean locale the viewer shows the Korean pages and speaks Korean; Home and Contents
// stay in the Korean pages, and so do their links.
TEST_F(WindowTest, TheHelpViewerShowsTheKoreanPagesUnderAKoreanLocale) {
    MessagesLocale locale("ko_KR.UTF-8");
    run("KAZHELP", {});
    mvk::qt::HelpViewer* viewer = window->helpWindow();
    ASSERT_NE(viewer, nullptr);
    std::vector<std::string> labels;
    for (QAction* a : viewer->toolBar()->actions())
        labels.push_back(a->text().toStdString());
    EXPECT_EQ(labels,
              (std::vector<std::string>{"\xeb\x92\xa4\xeb\xa1\x9c", "\xec\x95\x9e\xec\x9c\xbc\xeb\xa1\x9c",
                                        "\xec\xb2\x98\xec\x9d\x8c", "\xeb\xaa\xa9\xec\xb0\xa8"}));
    EXPECT_EQ(viewer->currentTopic(), "/ko/CONTENTS/about.htm");
    EXPECT_EQ(viewer->homeTopic(), "/ko/CONTENTS/about.htm");
    EXPECT_EQ(viewer->browser()->documentTitle().toStdString(), "MORVEK \xec\x86\x8c\xea\xb0\x9c");  // 소개
    EXPECT_EQ(viewer->windowTitle().toStdString(),
              "MORVEK \xec\x86\x8c\xea\xb0\x9c - \xeb\x8f\x84\xec\x9b\x80\xeb\xa7\x90");  // - 도움말
    viewer->contentsAction()->trigger();
    EXPECT_EQ(viewer->currentTopic(), "/ko/CONTENTS/contents.htm");
    EXPECT_EQ(viewer->browser()->documentTitle().toStdString(), "\xeb\xaa\xa9\xec\xb0\xa8");  // 목차
    viewer->browser()->setSource(viewer->browser()->source().resolved(QUrl("options.htm")));
    EXPECT_EQ(viewer->currentTopic(), "/ko/CONTENTS/options.htm");
    EXPECT_NE(viewer->browser()->toPlainText().toStdString().find(
                  "\xec\x82\xac\xec\x96\x91\xed\x91\x9c\xec\x8b\x9c"),
              std::string::npos);  // 사양표시
    viewer->homeAction()->trigger();
    EXPECT_EQ(viewer->currentTopic(), "/ko/CONTENTS/about.htm");
}

// ERASE's box in the window: from the first corner a rubber band follows the cursor until the
// other corner is given, solid for a window (drawn rightwards, or W) and dashed for a crossing
// (drawn leftwards, or C); it is gone once the corner is answered.
TEST_F(WindowTest, ASelectionBoxFollowsTheCursorSolidForAWindowDashedForACrossing) {
    shell->execute("NEW");  // nothing under the corner: a click there begins a box
    const QPoint corner(view().width() / 2, view().height() / 3);
    ASSERT_GT(view().width(), 600);
    struct Case {
        const char* keyword;  // none: the box begins at a point on nothing
        int dx;               // where the cursor goes from the corner
        bool crossing;
    } cases[] = {
        {"", 200, false},
        {"", -200, true},
        {"W", -200, false},
        {"C", 200, true},
    };
    for (const Case& c : cases) {
        const QPoint to(corner.x() + c.dx, corner.y() + view().height() / 3);
        std::optional<bool> crosses;
        int lit = 0, dark = 0;  // pixels of the box's bottom edge the outline covers, and gaps in it
        std::vector<std::function<void()>> steps;
        if (*c.keyword)
            steps.push_back([&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, c.keyword}); });
        steps.push_back([&] { click(corner); });
        steps.push_back([&] {
            EXPECT_EQ(window->prompt(), "\nOther corner: ");
            ASSERT_TRUE(view().rubberBand());
            move(to);
            crosses = view().rubberBandCrosses();
            const QImage frame = view().grab().toImage();
            for (int x = std::min(corner.x(), to.x()) + 3; x < std::max(corner.x(), to.x()) - 3; ++x) {
                bool white = false;
                for (int y = to.y() - 1; y <= to.y() + 1; ++y) {
                    const QColor p = frame.pixelColor(x, y);
                    white = white || (p.red() > 200 && p.green() > 200 && p.blue() > 200);
                }
                ++(white ? lit : dark);
            }
            key(Qt::Key_Escape);
        });
        steps.push_back([&] {
            EXPECT_FALSE(view().rubberBand()) << "the box outlived its prompt";
            window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
        });
        run("ERASE", steps);
        ASSERT_TRUE(crosses) << c.keyword << c.dx;
        EXPECT_EQ(*crosses, c.crossing) << c.keyword << c.dx;
        if (c.crossing) {  // dashes: the outline and its gaps
            EXPECT_GT(lit, 40) << c.keyword << c.dx;
            EXPECT_GT(dark, 40) << c.keyword << c.dx;
        } else {
            EXPECT_GT(lit, 190) << c.keyword << c.dx;
            EXPECT_EQ(dark, 0) << c.keyword << c.dx;
        }
    }
}

TEST_F(WindowTest, StatusBarShowsTheCursorInMmAndTheBackgroundSwitchesToLight) {
    move({150, 100});
    AcGePoint2d p = at({150, 100});
    char expected[80];
    std::snprintf(expected, sizeof expected, "%.4f, %.4f mm", p.x, p.y);
    EXPECT_EQ(window->coordinates()->text().toStdString(), expected);
    auto* line = new AcDbLine({0, 0, 0}, {10, 0, 0});  // colour 7: white on dark, black on light
    line->setColorIndex(7);
    {
        AcDbBlockTable* bt = nullptr;
        acDocManager->curDocument()->database()->getBlockTable(bt, AcDb::kForRead);
        AcDbBlockTableRecord* ms = nullptr;
        bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
        bt->close();
        ASSERT_EQ(ms->appendAcDbEntity(line), Acad::eOk);
        line->close();
        ms->close();
    }
    const auto& dark = view().drawingPicture();
    ASSERT_EQ(dark.items.size(), 1u);
    EXPECT_EQ(dark.background, mvk::gi::kBlackBackground);
    EXPECT_EQ(dark.pens[0].rgb, 0xFFFFFFu);
    view().setLightBackground(true);
    const auto& light = view().drawingPicture();
    EXPECT_EQ(light.background, mvk::gi::kWhiteBackground);
    EXPECT_EQ(light.pens[static_cast<std::size_t>(light.items[0].pen)].rgb, 0x000000u);
    QImage frame = view().grab().toImage();
    EXPECT_EQ(frame.pixel(2, 2), qRgb(255, 255, 255)) << "the view is painted on white";
}

TEST_F(WindowTest, AScriptRunsInTheWindowVisiblyAndTheWindowTakesOverAfterIt) {
    mvk::test::TempFolder folder;
    folder.write("s.scr", "; placed by the script\nMORVEK\n10,20\n\n");
    std::string error;
    mvk::ScriptFrontEnd script(folder.file("s.scr"), error);
    ASSERT_EQ(error, "");
    mvk::ScriptThenFrontEnd scripted(script, *window);
    mvk::ShellOptions options;
    options.interactive = true;
    mvk::Shell session(scripted, options);
    std::vector<std::string> prompts;
    int placedWhenAsked = -1;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!window->waitingForInput())
            return;
        if (prompts.empty()) {
            placedWhenAsked = modelSpaceCount(true);
            prompts.push_back(window->prompt());
            window->answer({mvk::EditorFrontEnd::InputStatus::Line, "QUIT"});
        }
    });
    timer.start();
    std::string asked;
    {
        // Once the window's user answers, unsaved changes are asked about in the window's box.
        ModalSteps boxes({answerClose(QMessageBox::Discard, &asked)});
        EXPECT_EQ(session.run(), 0);
    }
    timer.stop();
    EXPECT_TRUE(scripted.scriptEnded());
    EXPECT_GT(placedWhenAsked, 5) << "the script placed the coupling before the window asked";
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0], "\nCommand: ");
    EXPECT_NE(asked.find("Save the changes"), std::string::npos) << asked;
    const std::string shown = window->history()->toPlainText().toStdString();
    EXPECT_NE(shown.find("10,20"), std::string::npos) << "the script's answers are shown in the window";
}

// Behind a script, the window still shows what only a window shows: help in its viewer, and the
// cursor a plug-in sets over the view.
TEST_F(WindowTest, AScriptInTheWindowShowsHelpInTheViewerAndTheCursorFollowsSetCursor) {
    mvk::test::TempFolder folder;
    folder.write("s.scr", "KAZHELP\n");
    std::string error;
    mvk::ScriptFrontEnd script(folder.file("s.scr"), error);
    ASSERT_EQ(error, "");
    mvk::ScriptThenFrontEnd scripted(script, *window);
    mvk::Shell session(scripted);
    bool viewerShown = false;
    Qt::CursorShape handCursor = Qt::BlankCursor, arrowCursor = Qt::BlankCursor;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!window->waitingForInput())
            return;
        timer.stop();
        viewerShown = window->helpViewer() && window->helpViewer()->isVisible();
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        handCursor = view().cursor().shape();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        arrowCursor = view().cursor().shape();
        SetCursor(nullptr);
        window->answer({mvk::EditorFrontEnd::InputStatus::Line, "QUIT"});
    });
    timer.start();
    EXPECT_EQ(session.run(), 0);
    EXPECT_TRUE(scripted.scriptEnded());
    EXPECT_TRUE(viewerShown) << window->history()->toPlainText().toStdString();
    EXPECT_EQ(handCursor, Qt::PointingHandCursor);
    EXPECT_EQ(arrowCursor, Qt::ArrowCursor);
    EXPECT_EQ(view().cursor().shape(), Qt::CrossCursor) << "no cursor gives the view its own back";
}

TEST_F(WindowTest, ShiftCyclesTheViewAndTheTipFollows) {
    std::vector<std::string> tips;
    auto shift = [&] { QTest::keyClick(&view(), Qt::Key_Shift); };
    run("MORVEK", {
                      [&] {
                          move({250, 250});
                      },
                      [&] {
                          tips.push_back(window->tipText());
                          shift();
                      },
                      [&] {
                          tips.push_back(window->tipText());
                          shift();
                      },
                      [&] {
                          tips.push_back(window->tipText());
                          shift();
                      },
                      [&] {
                          tips.push_back(window->tipText());
                          key(Qt::Key_Escape);
                      },
                  });
    ASSERT_EQ(tips.size(), 4u);
    const char* expected[] = {"정면도", "좌측면도", "우측면도", "정면도"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(tips[i].rfind(expected[i], 0), 0u) << i << ": " << tips[i];
    EXPECT_EQ(window->tipText(), "") << "the tip window goes with the drag";
    EXPECT_EQ(modelSpaceCount(false), 0);
}

// The preview is there as soon as the insertion prompt is, before any mouse move; a lone tap of
// Shift shows the next view at once, where the cursor was, with no move either.
TEST_F(WindowTest, ThePreviewShowsAtOnceAndALoneShiftTapTurnsItWithoutAMove) {
    Box first, turned;
    std::string firstTip, turnedTip;
    QImage frame;
    run("MORVEK", {
                      [&] {
                          first = boxOf(view().preview());
                          firstTip = window->tipText();
                          frame = view().grab().toImage();
                          QTest::keyClick(&view(), Qt::Key_Shift);
                      },
                      [&] {
                          turned = boxOf(view().preview());
                          turnedTip = window->tipText();
                          key(Qt::Key_Escape);
                      },
                  });
    ASSERT_FALSE(first.empty()) << "no preview before the mouse moved";
    EXPECT_EQ(firstTip.rfind("정면도", 0), 0u) << firstTip;
    // Painted, in the middle of the view where the cursor has not been yet.
    QPointF lo = view().transform().toPixel({first.minX, first.maxY});
    QPointF hi = view().transform().toPixel({first.maxX, first.minY});
    int drawn = 0;
    for (int y = std::max(0, int(lo.y())); y < std::min(frame.height(), int(hi.y())); ++y)
        for (int x = std::max(0, int(lo.x())); x < std::min(frame.width(), int(hi.x())); ++x)
            drawn += frame.pixel(x, y) != qRgb(0, 0, 0);
    EXPECT_GT(drawn, 20);
    const AcGePoint2d middle = at({view().width() / 2, view().height() / 2});
    EXPECT_TRUE(middle.x >= first.minX - 1 && middle.x <= first.maxX + 1) << middle.x;
    // The side view, drawn at the same place with no mouse move in between.
    ASSERT_FALSE(turned.empty()) << "the next view waits for a mouse move";
    EXPECT_EQ(turnedTip.rfind("좌측면도", 0), 0u) << turnedTip;
    EXPECT_NE(turned.maxX - turned.minX, first.maxX - first.minX) << "still the front view";
    EXPECT_TRUE(middle.x >= turned.minX - 1 && middle.x <= turned.maxX + 1) << middle.x;
    EXPECT_EQ(modelSpaceCount(false), 0);
}

TEST_F(WindowTest, AMousePlacementSavesTheDxfAScriptWithTheSamePointsSaves) {
    mvk::test::TempFolder folder;
    const QPoint pick(300, 240), direction(400, 140);
    std::string pickText, angleText;
    run("MORVEK", {
                      [&] { move(pick); },
                      [&] {
                          pickText = mvk::qt::pointText(at(pick));
                          click(pick);
                      },
                      [&] { move(direction); },
                      [&] {
                          angleText = mvk::qt::pointText(at(direction));
                          click(direction);
                      },
                  });
    EXPECT_GT(modelSpaceCount(true), 5);
    shell->execute("SAVE " + folder.file("mouse.dxf"));
    folder.write("place.scr",
                 "MORVEK\n" + pickText + "\n" + angleText + "\nSAVE " + folder.file("script.dxf") + "\n");
    auto r = mvk::test::runCommand(binFolder() + "morvek -s " + folder.file("place.scr"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string mouse = folder.read("mouse.dxf"), script = folder.read("script.dxf");
    ASSERT_FALSE(mouse.empty());
    EXPECT_TRUE(mouse == script) << "the DXF of the mouse placement differs from the script's";
}

TEST_F(WindowTest, RightClickOffersThePhasesKeywordsAndEnterFromThemKeepsTheAngle) {
    std::vector<std::string> insertion, angle;
    run("MORVEK", {
                      [&] {
                          click({260, 260}, Qt::RightButton);
                      },
                      [&] {
                          insertion = menuItems();
                          window->keywordMenu()->close();  // dismissed: nothing is answered
                      },
                      [&] {
                          click({260, 260});
                      },
                      // The angle prompt's keywords from its first input on, before any sample.
                      [&] {
                          click({260, 260}, Qt::RightButton);
                      },
                      [&] {
                          angle = menuItems();
                          choose("Enter");
                      },
                  });
    EXPECT_EQ(insertion, (std::vector<std::string>{"Setting", "eXit", "-", "Enter", "Cancel"}));
    EXPECT_EQ(angle, (std::vector<std::string>{"Undo", "eXit", "-", "Enter", "Cancel"}));
    EXPECT_GT(modelSpaceCount(true), 5) << "placed unrotated";
}

TEST_F(WindowTest, AKeywordChosenFromTheMenuAnswersTheDragAsTypedWouldAndLeavesNothing) {
    run("MORVEK", {
                      [&] {
                          move({240, 240});
                      },
                      [&] {
                          click({240, 240}, Qt::RightButton);
                      },
                      [&] { choose("eXit"); },
                  });
    EXPECT_EQ(window->keywordMenu(), nullptr);
    EXPECT_EQ(modelSpaceCount(false), 0) << "eXit erases what the drag showed";
    EXPECT_TRUE(window->history()->toPlainText().contains("eXit"));
}

TEST_F(WindowTest, RightClickAtAPromptAnswersWithTheMenusChoiceOrEnterWithoutKeywords) {
    struct Case {
        const char* keywords;  // nullptr: the prompt takes none
        const char* choice;    // the menu item chosen; nullptr: no menu comes
        int rc;
        const char* keyword;  // what acedGetInput gives after RTKWORD
    };
    const Case cases[] = {
        {nullptr, nullptr, RTNONE, ""},
        {"", nullptr, RTNONE, ""},
        {"Yes No", "No", RTKWORD, "No"},
        {"Yes No", "Yes", RTKWORD, "Yes"},
        {"Yes No", "Enter", RTNONE, ""},
        {"Yes No", "Cancel", RTCAN, ""},
        {"LType eXit", "LType", RTKWORD, "LType"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keywords ? c.keywords : "(none)") + " / " + (c.choice ? c.choice : "-"));
        std::vector<std::function<void()>> steps = {[&] { click({200, 200}, Qt::RightButton); }};
        bool menuShown = false;
        if (c.choice)
            steps.push_back([&] {
                menuShown = window->keywordMenu() && window->keywordMenu()->isVisible();
                choose(c.choice);
            });
        int rc = 0;
        char keyword[64] = "";
        drive(
            [&] {
                if (c.keywords)
                    acedInitGet(0, c.keywords);
                ads_point p;
                rc = acedGetPoint(nullptr, "\nPoint: ", p);
                if (rc == RTKWORD)
                    acedGetInput(keyword, sizeof keyword);
            },
            steps);
        EXPECT_EQ(rc, c.rc);
        EXPECT_STREQ(keyword, c.keyword);
        EXPECT_EQ(menuShown, c.choice != nullptr);
        EXPECT_TRUE(mvk::promptKeywords().empty()) << "the keywords go with their prompt";
    }
}

// The document in the title, marked while it has changes; Save As names the drawing after its
// file and offers that name next time; Save then writes to it without a question.
TEST_F(WindowTest, SaveAsNamesTheDrawingAndSaveWritesToItWithoutAQuestion) {
    mvk::test::TempFolder folder;
    const std::string jaw = folder.file("jaw.dxf");
    const std::string title = acDocManager->curDocument()->docTitle();
    backAtCommand();
    EXPECT_EQ(shownTitle(), title + " - morvek");
    run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
    backAtCommand();
    EXPECT_EQ(shownTitle(), title + "* - morvek");

    std::string offered;
    {
        ModalSteps dialogs({chooseFile(&offered, jaw)});
        EXPECT_TRUE(runMenuCommand({"&File", "Save &As", "DXF drawing..."}));
    }
    EXPECT_EQ(std::filesystem::path(offered).filename().string(), title + ".dxf") << offered;
    const std::string once = folder.read("jaw.dxf");
    ASSERT_FALSE(once.empty()) << window->history()->toPlainText().toStdString();
    backAtCommand();
    EXPECT_EQ(shownTitle(), "jaw.dxf - morvek");
    EXPECT_FALSE(acDocManager->curDocument()->isModified());

    // A second coupling; Save writes it to jaw.dxf, asking nothing (run fails on a question).
    run("MORVEK 50,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
    backAtCommand();
    EXPECT_EQ(shownTitle(), "jaw.dxf* - morvek");
    EXPECT_TRUE(runMenuCommand({"&File", "&Save"}));
    const std::string twice = folder.read("jaw.dxf");
    EXPECT_GT(twice.size(), once.size() + once.size() / 2) << "the second coupling is not in the file";
    backAtCommand();
    EXPECT_EQ(shownTitle(), "jaw.dxf - morvek");
    EXPECT_FALSE(window->history()->toPlainText().contains("already exists"));

    // Save As offers the drawing's file; a picture takes its name with the picture's extension.
    {
        ModalSteps dialogs({chooseFile(&offered, ""), chooseFile(&offered, "")});
        EXPECT_FALSE(runMenuCommand({"&File", "Save &As", "DXF drawing..."})) << "cancelled: nothing typed";
        EXPECT_EQ(offered, jaw);
        EXPECT_FALSE(runMenuCommand({"&File", "Save &As", "SVG picture..."}));
        EXPECT_EQ(offered, folder.file("jaw.svg"));
    }
    // Closing a saved drawing asks nothing.
    run("CLOSE", {});
    EXPECT_EQ(folder.read("jaw.dxf"), twice);
}

// Closing the window (QUIT) with changes that are not saved asks in a message box: Save saves
// (asking for a file when the drawing has none) and then quits, Discard quits without saving,
// Cancel keeps everything open. CLOSE asks the same.
TEST_F(WindowTest, TheCloseQuestionsAnswersDoWhatTheySay) {
    mvk::test::TempFolder folder;
    struct Case {
        const char* what;
        QMessageBox::StandardButton button;
        bool named;  // the drawing was saved as a file before the change
        bool quits;  // the session ends
        bool saved;  // the change is in the file afterwards
    } cases[] = {
        {"Save, to its file", QMessageBox::Save, true, true, true},
        {"Save, asking for a file", QMessageBox::Save, false, true, true},
        {"Discard", QMessageBox::Discard, true, true, false},
        {"Cancel", QMessageBox::Cancel, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        acDocManager->closeAll();
        shell->execute("NEW");
        const std::string file = folder.file("c" + std::to_string(++n) + ".dxf");
        std::string before;
        if (c.named) {
            shell->execute("SAVE " + file);
            before = folder.read(std::filesystem::path(file).filename().string());
            ASSERT_FALSE(before.empty());
        }
        run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
        const std::string title = acDocManager->curDocument()->docTitle();
        // The file is asked for only where the drawing has none.
        const std::vector<ModalSteps::Step> steps =
            c.named ? std::vector<ModalSteps::Step>{answerClose(c.button)}
                    : std::vector<ModalSteps::Step>{answerClose(c.button), chooseFile(nullptr, file)};
        std::string line;
        {
            ModalSteps dialogs(steps);
            window->close();
            line = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text;
            ASSERT_EQ(line, "QUIT") << "closing the window is QUIT";
            EXPECT_EQ(!shell->execute(line), c.quits);
        }
        const std::string after = folder.read(std::filesystem::path(file).filename().string());
        if (c.saved) {
            EXPECT_GT(after.size(), before.size() + 1000) << "the coupling is not in " << file;
            EXPECT_FALSE(acDocManager->curDocument()->isModified());
        } else {
            EXPECT_EQ(after, before) << file << " changed";
            EXPECT_TRUE(acDocManager->curDocument()->isModified());
        }
        if (!c.quits) {
            EXPECT_EQ(acDocManager->curDocument()->docTitle(), title) << "the drawing stays open";
        }
    }
    // CLOSE asks the same question, naming the drawing.
    acDocManager->closeAll();
    shell->execute("NEW");
    run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
    const AcApDocument* doc = acDocManager->curDocument();
    std::string asked;
    {
        ModalSteps dialogs({answerClose(QMessageBox::Cancel, &asked)});
        run("CLOSE", {});
    }
    EXPECT_NE(asked.find(doc->docTitle()), std::string::npos) << asked;
    EXPECT_EQ(acDocManager->curDocument(), doc) << "Cancel keeps it open";
}

// A command that leaves the drawing holding what it held leaves it as saved, though it opened
// model space for write, made the role layers ready and drew its preview's hidden entities; one
// that placed something does not.
TEST_F(WindowTest, ACommandThatChangedNothingLeavesTheDrawingAsSaved) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> answers;
        bool modified;
    } cases[] = {
        {"eXit at once", "MORVEK", {"X"}, false},
        {"Esc after the views were cycled", "MORVEK", {"<SHIFT>", "<SHIFT>", "<ESC>"}, false},
        {"Undo at the angle prompt, then eXit", "MORVEK", {"10,10", "U", "X"}, false},
        {"a zoom", "ZOOM 2", {}, false},
        {"a coupling placed", "MORVEK", {"10,10", ""}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool savedFirst : {false, true}) {
            mvk::test::TempFolder folder;
            acDocManager->closeAll();
            shell->execute("NEW");
            if (savedFirst) {
                run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
                shell->execute("SAVE " + folder.file("a.dxf"));
            }
            ASSERT_FALSE(acDocManager->curDocument()->isModified());
            std::vector<std::function<void()>> steps;
            for (const std::string& a : c.answers)
                steps.push_back([&, a] {
                    if (a == "<SHIFT>")
                        QTest::keyClick(&view(), Qt::Key_Shift);
                    else if (a == "<ESC>")
                        key(Qt::Key_Escape);
                    else
                        window->answer({mvk::EditorFrontEnd::InputStatus::Line, a});
                });
            run(c.line, steps);
            EXPECT_EQ(acDocManager->curDocument()->isModified(), c.modified) << "saved first: " << savedFirst;
            backAtCommand();
            EXPECT_EQ(shownTitle().find("* - morvek") != std::string::npos, c.modified) << shownTitle();
        }
    }
}

TEST_F(WindowTest, TheCommandLineAnswersWithTypedLinesHistoryAndEsc) {
    QLineEdit* line = window->commandLine();
    QTest::keyClicks(line, "HELP");
    // Typed, Enter: HELP runs from the command line's own loop.
    QTimer::singleShot(0, [&] { QTest::keyClick(line, Qt::Key_Return); });
    auto in = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: "));
    EXPECT_EQ(in.text, "HELP");
    QTimer::singleShot(0, [&] {
        QTest::keyClick(line, Qt::Key_Up);
        QTest::keyClick(line, Qt::Key_Return);
    });
    in = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: "));
    EXPECT_EQ(in.text, "HELP") << "Up brings the last line back";
    QTimer::singleShot(0, [&] { QTest::keyClick(line, Qt::Key_Escape); });
    in = window->readInput("\nPoint: ");
    EXPECT_EQ(in.status, mvk::EditorFrontEnd::InputStatus::Cancel);
    EXPECT_TRUE(window->history()->toPlainText().contains("Command: HELP"));
}

// At "Command: " Ctrl+Z, Ctrl+Y and Delete run U, REDO and ERASE; with text on the command line
// Ctrl+Z edits the text instead.
TEST_F(WindowTest, CtrlZCtrlYAndDeleteRunUndoRedoAndErase) {
    QLineEdit* line = window->commandLine();
    struct Case {
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* command;
    } cases[] = {
        {line, Qt::Key_Z, Qt::ControlModifier, "U"},
        {&view(), Qt::Key_Z, Qt::ControlModifier, "U"},
        {line, Qt::Key_Y, Qt::ControlModifier, "REDO"},
        {&view(), Qt::Key_Delete, Qt::NoModifier, "ERASE"},
    };
    for (const Case& c : cases) {
        QTimer::singleShot(0, [&] { QTest::keyClick(c.target, c.key, c.modifiers); });
        auto in = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: "));
        EXPECT_EQ(in.text, c.command);
    }
    QTimer::singleShot(0, [&] {
        QTest::keyClicks(line, "HELP");
        QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(line, Qt::Key_Return);
    });
    auto in = window->readInput(mvk::InputRequest::commandPrompt("\nCommand: "));
    EXPECT_NE(in.text, "U") << "Ctrl+Z with text typed edits the text";
}

// A solid hatch is filled, its hole left open: in the view and in PNG and PDF pictures.
TEST_F(WindowTest, SolidHatchesAreFilledInTheViewAndInPictures) {
    mvk::test::TempFolder folder;
    {
        AcDbBlockTable* bt = nullptr;
        acDocManager->curDocument()->database()->getBlockTable(bt, AcDb::kForRead);
        AcDbBlockTableRecord* ms = nullptr;
        bt->getAt(ACDB_MODEL_SPACE, ms, AcDb::kForWrite);
        bt->close();
        AcDbHatch* hatch = mvk::test::solidSquareWithHole(0, 0, 20, 1);
        ASSERT_EQ(ms->appendAcDbEntity(hatch), Acad::eOk);
        hatch->close();
        ms->close();
    }
    shell->execute("ZOOM E");
    const QImage frame = view().grab().toImage();
    auto pixelAt = [](const QImage& image, const mvk::qt::ViewTransform& t, AcGePoint2d p) {
        const QPointF at = t.toPixel(p);
        return image.pixel(int(at.x()), int(at.y())) & 0xFFFFFF;
    };
    const unsigned red = mvk::gi::colorIndexToRgb(1, mvk::gi::kBlackBackground);
    EXPECT_EQ(pixelAt(frame, view().transform(), {2.5, 10}), red) << "the view fills the square";
    EXPECT_EQ(pixelAt(frame, view().transform(), {10, 10}), 0u) << "and leaves its hole open";

    shell->execute("SAVE " + folder.file("s.png"));
    const QImage png(QString::fromStdString(folder.file("s.png")));
    ASSERT_FALSE(png.isNull());
    const mvk::picture::Picture pic =
        mvk::picture::drawingPicture(*acDocManager->curDocument()->database(), mvk::gi::kWhiteBackground);
    const auto t = mvk::qt::ViewTransform::fit(pic, png.width(), png.height());
    EXPECT_EQ(pixelAt(png, t, {2.5, 10}), mvk::gi::colorIndexToRgb(1, mvk::gi::kWhiteBackground));
    EXPECT_EQ(pixelAt(png, t, {10, 10}), 0xFFFFFFu);

    // The PDF's page: a path filled (by the even-odd rule) in red, not only stroked.
    shell->execute("SAVE " + folder.file("s.pdf"));
    const QByteArray pdf = QByteArray::fromStdString(folder.read("s.pdf"));
    ASSERT_FALSE(pdf.isEmpty());
    QString pages;
    for (qsizetype at = 0; (at = pdf.indexOf("stream\n", at)) >= 0;) {
        at += 7;
        const qsizetype end = pdf.indexOf("endstream", at);
        if (end < 0)
            break;
        // The page streams are deflated; qUncompress takes them after a length it grows from.
        QByteArray packed("\0\0\x10\0", 4);
        packed += pdf.mid(at, end - at);
        pages += QString::fromLatin1(qUncompress(packed));
        at = end;
    }
    EXPECT_TRUE(pages.contains(QRegularExpression("1 0 0 scn\n[^Q]*\nf\\*\n"))) << pages.toStdString();
}

// The view keeps what it made of each entity and makes again only what changed: the next frame
// after a change, an erase and an undo shows the drawing as a frame painted anew shows it.
TEST_F(WindowTest, TheNextFrameShowsAChangedAnErasedAndAnUndoneEntity) {
    run("MORVEK 0,0", {[&] { window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""}); }});
    AcDbDatabase& db = *acDocManager->curDocument()->database();
    AcDbObjectId red, green;
    {
        mvk::db::Opened<AcDbBlockTableRecord> ms(db.modelSpaceId(), AcDb::kForWrite);
        ASSERT_TRUE(ms);
        auto* a = new AcDbLine({-60, -40, 0}, {-20, -40, 0});
        a->setColorIndex(1);
        ASSERT_EQ(ms->appendAcDbEntity(red, a), Acad::eOk);
        a->close();
        auto* b = new AcDbLine({-60, -50, 0}, {-20, -50, 0});
        b->setColorIndex(3);
        ASSERT_EQ(ms->appendAcDbEntity(green, b), Acad::eOk);
        b->close();
    }
    shell->execute("ZOOM E");
    // Which line's colour shows about a point: 'r' red, 'g' green, '-' neither (its pixels
    // and their neighbours, as an antialiased line may lie between two rows).
    const auto inkAt = [&](const QImage& frame, AcGePoint2d p) {
        const QPointF at = view().transform().toPixel(p);
        int reds = 0, greens = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const QRgb c = frame.pixel(int(at.x()) + dx, int(at.y()) + dy);
                reds = std::max(reds, qRed(c) - qGreen(c));
                greens = std::max(greens, qGreen(c) - qRed(c));
            }
        return reds > 100 ? 'r' : greens > 100 ? 'g' : '-';
    };
    // The view's frame, and the same view painted anew from a picture read whole.
    const auto frames = [&] {
        const QImage shown = view().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const mvk::picture::Picture pic = mvk::picture::drawingPicture(db, mvk::gi::kBlackBackground);
        QImage fresh(shown.size(), QImage::Format_RGB32);
        mvk::qt::FrameRenderer renderer;
        QPainter painter(&fresh);
        renderer.render(painter, fresh.size(), pic, 1, view().transform(), nullptr);
        painter.end();
        return std::make_pair(shown, fresh);
    };
    auto [before, _] = frames();
    ASSERT_EQ(inkAt(before, {-40, -40}), 'r');
    ASSERT_EQ(inkAt(before, {-40, -50}), 'g');
    struct Step {
        const char* what;
        std::function<void()> act;
        char atRed, atRedMoved, atGreen;  // the colours where the lines are (or were)
    } steps[] = {
        {"the red line moved",
         [&] {
             mvk::db::Opened<AcDbEntity> e(red, AcDb::kForWrite);
             e->transformBy(AcGeMatrix3d::translation(AcGeVector3d(0, 5, 0)));
         },
         '-', 'r', 'g'},
        {"the green line erased",
         [&] {
             db.beginUndoStep("ERASE");
             mvk::db::Opened<AcDbEntity>(green, AcDb::kForWrite)->erase();
             db.endUndoStep();
         },
         '-', 'r', '-'},
        {"undone", [&] { shell->execute("U"); }, '-', 'r', 'g'},
    };
    for (const Step& step : steps) {
        step.act();
        const auto [shown, fresh] = frames();
        EXPECT_EQ(inkAt(shown, {-40, -40}), step.atRed) << step.what;
        EXPECT_EQ(inkAt(shown, {-40, -35}), step.atRedMoved) << step.what;
        EXPECT_EQ(inkAt(shown, {-40, -50}), step.atGreen) << step.what;
        EXPECT_TRUE(shown == fresh) << step.what << ": the frame differs from one painted anew";
    }
}

TEST_F(WindowTest, ZoomAndPanKeepThePointUnderTheCursorAndZoomExtentsFrames) {
    const QPoint p(123, 321);
    AcGePoint2d before = at(p);
    QWheelEvent wheel(p, view().mapToGlobal(p), {}, {0, 240}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&view(), &wheel);
    AcGePoint2d after = at(p);
    EXPECT_NEAR(after.x, before.x, 1e-9);
    EXPECT_NEAR(after.y, before.y, 1e-9);
    double zoomed = view().transform().scale;
    shell->execute("ZOOM E");
    EXPECT_NE(view().transform().scale, zoomed);
    // A middle-button drag pans: the point under the cursor goes along with it.
    const QPoint from(200, 200), to(260, 150);
    AcGePoint2d grabbed = at(from);
    QTest::mousePress(&view(), Qt::MiddleButton, {}, from);
    QMouseEvent drag(QEvent::MouseMove, to, view().mapToGlobal(to), Qt::NoButton, Qt::MiddleButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view(), &drag);
    QTest::mouseRelease(&view(), Qt::MiddleButton, {}, to);
    EXPECT_NEAR(at(to).x, grabbed.x, 1e-9);
    EXPECT_NEAR(at(to).y, grabbed.y, 1e-9);
    // ZOOM's keywords and scale factors, about the middle of the view; what it does not know is
    // refused and changes nothing.
    struct Case {
        const char* command;
        double factor;
    } cases[] = {{"ZOOM In", 2}, {"ZOOM o", 0.5}, {"ZOOM 3", 3}, {"ZOOM 0.25", 0.25}};
    const QPointF middle(view().width() / 2.0, view().height() / 2.0);
    for (const Case& c : cases) {
        const double scaleBefore = view().transform().scale;
        const AcGePoint2d centre = view().transform().toDrawing(middle);
        shell->execute(c.command);
        EXPECT_NEAR(view().transform().scale, scaleBefore * c.factor, scaleBefore * 1e-12) << c.command;
        EXPECT_NEAR(view().transform().toDrawing(middle).x, centre.x, 1e-6) << c.command;
    }
    // Its keywords are what a right click offers while it asks.
    std::vector<std::string> offered;
    const double scaleBefore = view().transform().scale;
    drive([&] { shell->execute("ZOOM"); }, {[&] {
                                                click({200, 200}, Qt::RightButton);
                                            },
                                            [&] {
                                                offered = menuItems();
                                                choose("In");
                                            }});
    EXPECT_EQ(offered, (std::vector<std::string>{"Extents", "In", "Out", "-", "Enter", "Cancel"}));
    EXPECT_NEAR(view().transform().scale, scaleBefore * 2, scaleBefore * 1e-12);
    // A factor that is no number, or below 0, is asked for again; Esc then leaves the view.
    for (const char* wrong : {"ZOOM 2x", "ZOOM -2"}) {
        const double scaleThen = view().transform().scale;
        drive([&] { shell->execute(wrong); }, {[&] {
                  window->answer({mvk::EditorFrontEnd::InputStatus::Cancel, ""});
              }});
        EXPECT_EQ(view().transform().scale, scaleThen) << wrong;
    }
}

// ----- batch paths: Qt only when needed; PNG agrees with SVG ------------------------------------

TEST(WindowLibrary, IsLoadedOnlyForWindowsAndRasterPictures) {
    mvk::test::TempFolder folder;
    struct Case {
        std::string args;
        bool loadsQt;
    };
    const Case cases[] = {
        {"draw HC16C3-6 -o " + folder.file("a.dxf"), false},
        {"draw HC16C3-6 -o " + folder.file("a.svg"), false},
        {"catalogue list", false},
        {"--text -s " + folder.file("s.scr"), false},
        {"draw HC16C3-6 -o " + folder.file("a.png"), true},
        {"draw --all " + folder.file("all-svg") + " --format svg", false},
        {"draw --all " + folder.file("all-png") + " --format png --size 200", true},
    };
    folder.write("s.scr", "MORVEK\n0,0\n\n<ESC>\nSAVE " + folder.file("s.dxf") + "\n");
    int run = 0;
    for (const Case& c : cases) {
        // Its own log name for each run: the loader writes LOG.PID, which a later run would read.
        const std::string log = folder.file("ld" + std::to_string(run++));
        auto r = mvk::test::runCommand("LD_DEBUG=files LD_DEBUG_OUTPUT=" + log + " " + binFolder() +
                                       "morvek " + c.args + " >/dev/null");
        EXPECT_EQ(r.exitCode, 0) << c.args << r.output;
        std::string loaded = mvk::test::runCommand("cat " + log + ".* 2>/dev/null").output;
        EXPECT_EQ(loaded.find("libQt6") != std::string::npos, c.loadsQt) << c.args;
        EXPECT_EQ(loaded.find("libmorvek_window") != std::string::npos, c.loadsQt) << c.args;
        EXPECT_EQ(loaded.find("libcpp-httplib"), std::string::npos)
            << c.args << ": the web server's libraries are for morvek serve alone";
    }
}

TEST(WindowOption, WithoutADisplayOrWithTextItIsRefusedWithExitTwo) {
    struct Case {
        std::string args, message;
    };
    const Case cases[] = {
        {"--window", "--window needs a display"},
        {"--window --text", "--window and --text exclude each other"},
        {"--window=yes", "unknown argument"},
    };
    for (const Case& c : cases) {
        auto r = mvk::test::runCommandApart("env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                                            binFolder() + "morvek " + c.args + " </dev/null");
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.errors.find("morvek: error: "), std::string::npos) << c.args;
        EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.args << ": " << r.errors;
        EXPECT_EQ(r.output, "") << c.args;
    }
}

TEST(WindowLibrary, APngShowsWhatTheSvgsPrimitivesDraw) {
    mvk::test::TempFolder folder;
    auto r =
        mvk::test::runCommand(binFolder() + "morvek draw HC25CS6-8 --size 1200 -o " + folder.file("c.png") +
                              " && " + binFolder() + "morvek draw HC25CS6-8 -o " + folder.file("c.dxf"));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    QImage png(QString::fromStdString(folder.file("c.png")));
    ASSERT_FALSE(png.isNull());
    EXPECT_EQ(png.width(), 1200);
    // The same drawing in this process: the primitives the SVG is written from, framed as the
    // SVG's view box frames them.
    AcApDocument* doc = drawnAlone("HC25CS6-8");
    ASSERT_NE(doc, nullptr);
    mvk::picture::Picture pic = mvk::picture::drawingPicture(*doc->database(), mvk::gi::kWhiteBackground);
    EXPECT_FALSE(mvk::pictureToSvg(pic).empty());
    auto view = mvk::qt::ViewTransform::fit(pic, png.width(), png.height());
    // Pixels along every stroke (undashed), one a pixel apart.
    std::vector<std::vector<AcGePoint2d>> lines;
    for (const auto& item : pic.items)
        mvk::picture::strokes(item, mvk::picture::Pen{}, 0.5 / view.scale, lines);
    std::vector<QPointF> along;
    for (const auto& line : lines)
        for (std::size_t i = 1; i < line.size(); ++i) {
            QPointF a = view.toPixel(line[i - 1]), b = view.toPixel(line[i]);
            int n = std::max(1, int(std::ceil(std::hypot(b.x() - a.x(), b.y() - a.y()))));
            for (int k = 0; k <= n; ++k)
                along.push_back(a + (b - a) * (double(k) / n));
        }
    for (const auto& item : pic.items)
        if (item.kind == mvk::picture::Primitive::Kind::Text)
            for (double u = 0; u < 1; u += 0.05)  // texts: their baseline's start, roughly
                along.push_back(view.toPixel(item.text.position) + QPointF(u * 60, -5));
    const int w = png.width(), h = png.height();
    std::vector<char> near(std::size_t(w) * h, 0);
    for (QPointF p : along)
        for (int dy = -3; dy <= 3; ++dy)
            for (int dx = -3; dx <= 3; ++dx) {
                int x = int(std::lround(p.x())) + dx, y = int(std::lround(p.y())) + dy;
                if (x >= 0 && y >= 0 && x < w && y < h)
                    near[std::size_t(y) * w + x] = 1;
            }
    auto ink = [&](int x, int y) { return qGray(png.pixel(x, y)) < 200; };
    // Where the SVG draws, the PNG has ink (solid lines: every point; dashed ones have gaps).
    int sampled = 0, inked = 0;
    for (QPointF p : along) {
        int x = int(std::lround(p.x())), y = int(std::lround(p.y()));
        if (x < 2 || y < 2 || x >= w - 2 || y >= h - 2)
            continue;
        ++sampled;
        bool any = false;
        for (int dy = -2; dy <= 2 && !any; ++dy)
            for (int dx = -2; dx <= 2 && !any; ++dx)
                any = ink(x + dx, y + dy);
        inked += any;
    }
    ASSERT_GT(sampled, 1000);
    EXPECT_GT(inked, sampled * 0.6) << inked << " of " << sampled;
    // And the PNG has no ink where the SVG draws nothing.
    int dark = 0, stray = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (ink(x, y)) {
                ++dark;
                stray += !near[std::size_t(y) * w + x];
            }
    ASSERT_GT(dark, 1000);
    EXPECT_LT(stray, dark / 50) << stray << " of " << dark << " dark pixels lie off the SVG's strokes";
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
}

// The plug-in's dialogs shown as widgets: each step acts on the dialog shown on top, whenever
// one is shown and no step of it is running (a step that opens a nested dialog runs inside it).
class DialogSteps {
public:
    explicit DialogSteps(std::vector<std::function<void(mvk::qt::DialogView&)>> steps)
        : steps_(std::move(steps)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            mvk::qt::DialogView* v = mvk::qt::activeDialogView();
            if (pending_ || !v || !v->isVisible() || v->dialog().ended() || next_ >= steps_.size() ||
                (!running_.empty() && running_.back() == v))
                return;
            pending_ = true;
            QTimer::singleShot(0, [this, v] {
                pending_ = false;
                if (v != mvk::qt::activeDialogView() || v->dialog().ended())
                    return;
                running_.push_back(v);
                steps_[next_++](*v);
                running_.pop_back();
            });
        });
        timer_.start();
    }
    ~DialogSteps() { EXPECT_EQ(next_, steps_.size()) << "the dialogs ended before every step ran"; }

private:
    std::vector<std::function<void(mvk::qt::DialogView&)>> steps_;
    std::size_t next_ = 0;
    bool pending_ = false;
    std::vector<mvk::qt::DialogView*> running_;
    QTimer timer_;
};

std::vector<std::string> modelSpaceTexts() {
    std::vector<std::string> texts;
    forEachModelSpaceEntity([&](AcDbEntity& e) {
        if (auto* t = AcDbText::cast(&e); t && e.visibility() == AcDb::kVisible)
            texts.push_back(t->textString());
    });
    return texts;
}

template <typename W>
W* control(mvk::qt::DialogView& v, int id) {
    auto* w = dynamic_cast<W*>(v.widget(id));
    EXPECT_NE(w, nullptr) << "control " << id;
    return w;
}

// Shift held to type into the command line is a modifier, not the key that turns the view: a
// point typed with "@" and the capital S of Setting place and open the dialog in the view shown.
TEST_F(WindowTest, ShiftHeldToTypeACharacterLeavesTheViewAlone) {
    QLineEdit* line = window->commandLine();
    // As a keyboard gives them: Shift goes down, the keys, Shift comes up.
    auto typeShifted = [&](const char* text) {
        QTest::keyPress(line, Qt::Key_Shift);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(line, *c, Qt::ShiftModifier);
        QTest::keyRelease(line, Qt::Key_Shift, Qt::ShiftModifier);
    };
    std::string angleTip;
    run("MORVEK", {
                      [&] {
                          typeShifted("@");
                          QTest::keyClicks(line, "10,20");
                          QTest::keyClick(line, Qt::Key_Return);
                      },
                      [&] {
                          angleTip = window->tipText();
                          QTest::keyClick(line, Qt::Key_Return);
                      },
                  });
    EXPECT_EQ(angleTip.rfind("정면도", 0), 0u) << angleTip;
    EXPECT_TRUE(window->history()->toPlainText().contains("@10,20"));
    EXPECT_GT(modelSpaceCount(true), 5);

    std::string viewInDialog;
    DialogSteps dialogs({[&](mvk::qt::DialogView& v) {
        viewInDialog = control<QComboBox>(v, 201)->currentText().toStdString();
        QTest::keyClick(&v, Qt::Key_Escape);
    }});
    run("MORVEK", {
                      [&] {
                          typeShifted("S");
                          QTest::keyClick(line, Qt::Key_Return);
                      },
                      [&] { key(Qt::Key_Escape); },
                  });
    EXPECT_EQ(viewInDialog, "정면도");
}

TEST_F(WindowTest, TheSelectionDialogIsMadeOfWidgetsAndItsOkDrawsTheChoice) {
    const auto pick = [](QComboBox* combo, const char* text) {
        const int index = combo->findText(QString::fromUtf8(text));
        ASSERT_GE(index, 0) << text;
        emit combo->activated(index);
    };
    DialogSteps dialogs({[&](mvk::qt::DialogView& v) {
        EXPECT_EQ(v.windowTitle().toStdString(), "카즈 커플링-HELIFLEXIBLE COUPLING");
        auto* ok = control<QPushButton>(v, 1);
        EXPECT_TRUE(ok->isDefault());
        EXPECT_EQ(ok->text().toStdString(), "확   인");
        EXPECT_EQ(control<QPushButton>(v, 8)->text().toStdString(), "작도취소");
        EXPECT_TRUE(v.font().family().startsWith("Nanum")) << v.font().family().toStdString();
        // The template's place in dialog units, in pixels of the dialog's font.
        EXPECT_EQ(ok->geometry().topLeft(), v.toPixels(*v.dialog().dialogTemplate().find(1)).topLeft());
        auto* series = control<QComboBox>(v, 202);
        ASSERT_EQ(series->count(), 4);
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(series->itemIcon(i).isNull()) << i;
        EXPECT_EQ(series->iconSize(), QSize(16, 16));
        QStyleOptionViewItem option;
        EXPECT_EQ(series->view()->itemDelegate()->sizeHint(option, series->model()->index(0, 0)).height(),
                  18);
        // One tool tip over the whole series list; its list drops down wider than its widest
        // entry by a scroll bar, a digit and the icon.
        EXPECT_EQ(series->toolTip().toStdString(), "ComboBox");
        int widest = 0;
        for (int i = 0; i < series->count(); ++i)
            widest = std::max(widest, series->fontMetrics().horizontalAdvance(series->itemText(i)));
        EXPECT_GE(series->view()->minimumWidth(), widest + 16 + series->fontMetrics().horizontalAdvance("0"));
        // The tab order follows the template: OK, Cancel, 작도취소, the preview.
        EXPECT_EQ(ok->nextInFocusChain(), v.widget(2));

        pick(series, "JC Series");
        EXPECT_EQ(v.windowTitle().toStdString(), "카즈 커플링-JAW COUPLING");
        pick(control<QComboBox>(v, 206), "25");
        pick(control<QComboBox>(v, 203), "CS");
        pick(control<QComboBox>(v, 204), "8");
        pick(control<QComboBox>(v, 205), "10");
        EXPECT_EQ(control<QLineEdit>(v, 207)->text().toStdString(), "JC25CS8-10");
        QWidget* preview = v.widget(200);
        QTest::mouseClick(preview, Qt::LeftButton);
        EXPECT_EQ(control<QComboBox>(v, 201)->currentText().toStdString(), "좌측면도")
            << "a click shows the next view";
        QTest::mouseClick(preview, Qt::LeftButton);
        QTest::mouseClick(preview, Qt::LeftButton);
        EXPECT_EQ(control<QComboBox>(v, 201)->currentText().toStdString(), "정면도");
        QTest::mouseClick(ok, Qt::LeftButton);
    }});
    run("MORVEK", {[&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "S"});
                   },
                   [&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "0,0"});
                   },
                   [&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
                   }});
    const auto texts = modelSpaceTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "JC25CS8-10"), texts.end());
}

// The hub radios of the selection dialog: one checked at a time in the window, and the placement
// hangs the coupling on the hub chosen (its right end at the insertion point).
TEST_F(WindowTest, OneHubRadioIsCheckedAtATimeAndThePlacementHangsOnIt) {
    using Checks = std::pair<bool, bool>;  // left, right
    std::vector<Checks> seen;
    DialogSteps dialogs({[&](mvk::qt::DialogView& v) {
        auto* left = control<QRadioButton>(v, 231);
        auto* right = control<QRadioButton>(v, 232);
        ASSERT_TRUE(left && right);
        seen.emplace_back(left->isChecked(), right->isChecked());
        for (QRadioButton* b : {right, left, right, right}) {
            QTest::mouseClick(b, Qt::LeftButton);
            seen.emplace_back(left->isChecked(), right->isChecked());
        }
        QTest::mouseClick(control<QPushButton>(v, 1), Qt::LeftButton);
    }});
    run("MORVEK", {[&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "S"});
                   },
                   [&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "100,0"});
                   },
                   [&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
                   }});
    EXPECT_EQ(seen, (std::vector<Checks>{
                        {true, false}, {false, true}, {true, false}, {false, true}, {false, true}}));
    AcDbExtents placed;
    forEachModelSpaceEntity([&](AcDbEntity& e) {
        AcDbExtents one;
        if (e.visibility() == AcDb::kVisible && e.getGeomExtents(one) == Acad::eOk)
            placed.addExt(one);
    });
    // Hung on the right hub, the coupling lies to the left of the insertion point.
    EXPECT_LT((placed.minPoint().x + placed.maxPoint().x) / 2, 100) << "hung on the left hub";
}

TEST_F(WindowTest, TheAnglePickHidesTheDialogAndEscCancelsIt) {
    DialogSteps dialogs({[&](mvk::qt::DialogView& v) {
                             QTest::mouseClick(control<QCheckBox>(v, 208), Qt::LeftButton);
                             EXPECT_TRUE(v.widget(226)->isEnabled());
                             EXPECT_EQ(control<QLineEdit>(v, 210)->text().toStdString(), "0");
                             QTest::mouseClick(control<QPushButton>(v, 226), Qt::LeftButton);
                             EXPECT_TRUE(v.isVisible()) << "shown again after the pick";
                             EXPECT_EQ(control<QLineEdit>(v, 210)->text().toStdString(), "30");
                         },
                         [&](mvk::qt::DialogView& v) { QTest::keyClick(&v, Qt::Key_Escape); }});
    bool hiddenWhilePicking = false;
    run("MORVEK", {[&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "S"});
                   },
                   [&] {
                       mvk::qt::DialogView* v = mvk::qt::activeDialogView();
                       hiddenWhilePicking =
                           v && !v->isVisible() && window->prompt().find("각도") != std::string::npos;
                       window->answer({mvk::EditorFrontEnd::InputStatus::Line, "30"});
                   },
                   // Cancel in the dialog: the coupling drawn before is placed again.
                   [&] {
                       window->answer({mvk::EditorFrontEnd::InputStatus::Cancel, {}});
                   }});
    EXPECT_TRUE(hiddenWhilePicking);
    EXPECT_EQ(modelSpaceCount(true), 0) << "Esc at the placement leaves nothing";
}

}  // namespace

// The sanitizer builds check for leaks at exit. Fontconfig, which Qt's font lookup uses for
// pictures and the window, keeps what it parsed of its configuration for the life of the process:
// that is the library's cache, not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    // Qt paints and scales large images on the threads of its global pool, which stay alive a
    // while after their work; waiting for them here ends them before the sanitizer builds look
    // for leaks at exit.
    QThreadPool::globalInstance()->waitForDone();
    return result;
}

// Far out, where the lines reach a few pixels on average, the frame sets them straight into its
// pixels: they must land where the painter draws such lines, thin ones mixed with what is under
// them, and long ones cut at every edge of the frame.
TEST(FrameRenderer, LinesSetStraightIntoTheFrameLandWhereThePainterDrawsThem) {
    mvk::picture::Picture pic;
    pic.background = 0x000000;
    pic.pens = {{0xFFFFFF, {}, false}, {0xFF4040, {}, true}};
    auto line = [&](int pen, AcGePoint2d a, AcGePoint2d b) {
        mvk::picture::Primitive p;
        p.pen = pen;
        p.points = {a, b};
        pic.items.push_back(p);
    };
    for (int i = 0; i < 4000; ++i) {
        const double x = (i % 80) * 5.0, y = (i / 80) * 5.0;
        line(i % 2, {x, y}, {x + 1.5, y + (i % 3) - 1.0});
    }
    // Across the drawing, so across the frame and out at its sides, its top and its bottom.
    line(0, {0, -1}, {396.5, 246});
    line(0, {200, -1}, {190, 246});
    pic.hasExtents = true;
    pic.min = {0, -1};
    pic.max = {396.5, 246};
    const QSize size(400, 260);
    auto view = mvk::qt::ViewTransform::fit(pic, size.width(), size.height());
    view.zoomAbout(size.width() / 2.0, size.height() / 2.0, 1.2);  // the long lines run off the frame
    QImage set(size, QImage::Format_RGB32);
    {
        QPainter painter(&set);
        mvk::qt::FrameRenderer frames;
        frames.render(painter, size, pic, 1, view, nullptr);
    }
    QImage drawn(size, QImage::Format_RGB32);
    drawn.fill(Qt::black);
    {
        QPainter painter(&drawn);
        painter.setRenderHint(QPainter::Antialiasing, false);
        for (const mvk::picture::Primitive& p : pic.items) {
            QColor colour = QColor::fromRgb(pic.pens[static_cast<std::size_t>(p.pen)].rgb);
            if (pic.pens[static_cast<std::size_t>(p.pen)].thin)
                colour.setAlphaF(0.6f);
            QPen pen(colour, 0);
            pen.setCosmetic(true);
            painter.setPen(pen);
            painter.drawLine(view.toPixel(p.points[0]), view.toPixel(p.points[1]));
        }
    }
    // Compared a quarter the size, so that a pixel's choice between two neighbours does not count.
    const QSize quarter = size / 4;
    const QImage a = set.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = drawn.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int differ = 0, inked = 0;
    for (int y = 0; y < quarter.height(); ++y)
        for (int x = 0; x < quarter.width(); ++x) {
            inked += qGray(b.pixel(x, y)) > 24;
            differ += std::abs(qRed(a.pixel(x, y)) - qRed(b.pixel(x, y))) > 24 ||
                      std::abs(qGreen(a.pixel(x, y)) - qGreen(b.pixel(x, y))) > 24;
        }
    EXPECT_GT(inked, quarter.width() * quarter.height() / 5);
    // Set, not painted: every pixel of a line its pen's colour exactly, the thin pen's mixed.
    int white = 0, mixedRed = 0, other = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = set.pixel(x, y) & 0xFFFFFF;
            white += c == 0xFFFFFF;
            mixedRed += c == qRgb(153, 38, 38) - 0xFF000000u;
            other += c != 0 && c != 0xFFFFFF && c != qRgb(153, 38, 38) - 0xFF000000u;
        }
    EXPECT_GT(white, 2000);
    EXPECT_GT(mixedRed, 2000);
    EXPECT_LT(other, white / 50) << "where a thin line crosses another";
    int inkSet = 0, inkDrawn = 0;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            inkSet += (set.pixel(x, y) & 0xFFFFFF) != 0;
            inkDrawn += (drawn.pixel(x, y) & 0xFFFFFF) != 0;
        }
    EXPECT_NEAR(inkSet, inkDrawn, inkDrawn / 50) << "as many pixels set as the painter draws";
    // Two rasterizers may choose neighbouring pixels for a line's end: a line misplaced or
    // missing makes far more blocks differ.
    EXPECT_LE(differ, inked / 20) << differ << " of " << inked << " blocks differ";
}

// The dots of a dash pattern are a pixel each in their pen's colour (a thin pen's mixed with what
// is under it), whether the frame's lines are blended (a few long lines) or set plain (dots
// only), set straight into the frame or painted, and a dot's pixel is where the dot lies.
TEST(FrameRenderer, DotsShowInTheirPensColourBlendedOrPlain) {
    for (const auto& [withLongLines, painted] : {std::pair{false, false}, {true, false}, {true, true}}) {
        const char* const way = painted ? "painted" : withLongLines ? "blended" : "plain";
        mvk::picture::Picture pic;
        pic.background = 0x000000;
        pic.pens = {{0xFF4040, {0.0, -2.0}, false}, {0x40FF40, {0.0, -2.0}, true}, {0xFFFFFF, {}, false}};
        auto line = [&](int pen, AcGePoint2d a, AcGePoint2d b) {
            mvk::picture::Primitive p;
            p.pen = pen;
            p.points = {a, b};
            pic.items.push_back(p);
        };
        line(0, {0.25, 0.25}, {100.25, 0.25});    // 51 dots, 2 apart
        line(1, {0.25, 20.25}, {100.25, 20.25});  // the thin pen's
        if (withLongLines)
            for (int i = 0; i < 4; ++i)
                line(2, {0, 40.0 + i * 10}, {100, 40.0 + i * 10});
        pic.hasExtents = true;
        pic.min = {0, 0};
        pic.max = {100.5, 70};
        // Four pixels a unit, the drawing's corner at the frame's.
        const QSize size(420, 300);
        mvk::qt::ViewTransform view;
        view.scale = 4;
        view.left = 0;
        view.top = 70;
        QImage image(size, QImage::Format_RGB32);
        if (painted) {
            // An image the frame does not set pixels of: what the painter draws.
            QImage other(size, QImage::Format_ARGB32_Premultiplied);
            other.fill(Qt::black);
            QPainter painter(&other);
            mvk::qt::StrokedPicture(pic, 0.5 / view.scale).paintAll(painter, view, QSizeF(size));
            painter.end();
            image = other.convertToFormat(QImage::Format_RGB32);
        } else {
            QPainter painter(&image);
            mvk::qt::FrameRenderer frames;
            frames.render(painter, size, pic, 1, view, nullptr);
        }
        int red = 0, green = 0, redAtDots = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb c = image.pixel(x, y) & 0xFFFFFF;
                red += c == 0xFF4040;
                green += c == (qRgb(38, 153, 38) & 0xFFFFFF);
            }
        for (int k = 0; k <= 50; ++k) {
            const QPointF at = view.toPixel(AcGePoint2d(0.25 + 2 * k, 0.25));
            redAtDots +=
                (image.pixel(static_cast<int>(at.x()), static_cast<int>(at.y())) & 0xFFFFFF) == 0xFF4040;
        }
        EXPECT_EQ(red, 51) << way;
        EXPECT_EQ(redAtDots, 51) << way;
        EXPECT_EQ(green, 51) << way;
    }
}

// A pan moves the last frame's image and paints only the strips it uncovers; a zoom within a
// factor of two reuses the strokes. Either frame must look as one painted whole at that view.
// Strokes carried over from a picture's strokes at another tolerance (a zoom past their band:
// lines and texts kept, curves and what turns between a dot and a line cut again), or the same
// strokes set to it (cut again as they are painted, a part first), paint the very pixels of
// strokes made anew, zooming in and out.
TEST(FrameRenderer, StrokesCarriedToAnotherToleranceAreThoseMadeAnew) {
    AcApDocument* doc = drawnAlone("JC48CS");
    ASSERT_NE(doc, nullptr);
    mvk::picture::Picture pic = mvk::picture::drawingPicture(*doc->database(), mvk::gi::kBlackBackground);
    pic.lineage = 1;  // as the window's live picture has, whose strokes carry over between frames
    const QSize size(640, 400);
    const auto fit = mvk::qt::ViewTransform::fit(pic, size.width(), size.height());
    auto paint = [&](mvk::qt::StrokedPicture& strokes, const mvk::qt::ViewTransform& view,
                     QRectF area = QRectF()) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        strokes.paint(painter, view, area, 1.0);
        painter.end();
        return image;
    };
    for (const double from : {0.25, 4.0, 1.0 / 64}) {
        for (const double to : {1.0, 1.0 / 16, 16.0}) {
            mvk::qt::ViewTransform view = fit, first = fit;
            view.scale *= to;
            first.scale *= from;
            const double before = 0.5 / first.scale, after = 0.5 / view.scale;
            mvk::qt::StrokedPicture earlier(pic, before), fresh(pic, after);
            paint(earlier, first);  // cut at its own tolerance
            mvk::qt::StrokedPicture carried(pic, after, &earlier);
            EXPECT_EQ(carried.entryCount(), fresh.entryCount()) << from << " to " << to;
            const QImage anew = paint(fresh, view);
            EXPECT_TRUE(paint(carried, view) == anew) << from << " to " << to;
            earlier.setTolerance(after);
            paint(earlier, view, QRectF(0, 0, size.width() / 3.0, size.height()));
            // There and back before the rest showed: what showed only at the other tolerance is
            // cut again, what did not keeps the chords it had.
            earlier.setTolerance(before);
            mvk::qt::StrokedPicture freshBefore(pic, before);
            EXPECT_TRUE(paint(earlier, first) == paint(freshBefore, first))
                << from << " to " << to << " and back";
            earlier.setTolerance(after);
            EXPECT_TRUE(paint(earlier, view) == anew) << from << " to " << to << " in place";
        }
    }
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
}

TEST(FrameRenderer, PannedAndZoomedFramesMatchFramesPaintedWhole) {
    AcApDocument* doc = drawnAlone("JC48CS");
    ASSERT_NE(doc, nullptr);
    mvk::picture::Picture pic = mvk::picture::drawingPicture(*doc->database(), mvk::gi::kBlackBackground);
    const QSize size(640, 400);
    auto frame = [&](mvk::qt::FrameRenderer& frames, const mvk::qt::ViewTransform& view) {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        frames.render(painter, size, pic, 1, view, nullptr);
        return image;
    };
    // Compared a quarter the size, so that a line that a clip at the frame's edge starts a part
    // of a pixel elsewhere does not count, and a line that is missing or misplaced does: the
    // blocks that differ visibly, and the blocks with ink (so that the frames show something).
    auto compare = [&](const QImage& a, const QImage& b, int& differ, int& inked) {
        const QSize quarter = size / 4;
        const QImage sa = a.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        const QImage sb = b.scaled(quarter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        differ = inked = 0;
        for (int y = 0; y < quarter.height(); ++y)
            for (int x = 0; x < quarter.width(); ++x) {
                inked += qGray(sb.pixel(x, y)) > 24;
                differ += std::abs(qGray(sa.pixel(x, y)) - qGray(sb.pixel(x, y))) > 24;
            }
    };
    // Zoomed in on the middle, so that the drawing runs past every edge of the frame.
    auto start = mvk::qt::ViewTransform::fit(pic, size.width(), size.height());
    start.left += size.width() / start.scale / 4;
    start.top -= size.height() / start.scale / 4;
    start.scale *= 2;
    struct Case {
        const char* what;
        double dx, dy, zoom;  // pixels the drawing moves; the scale's factor
    } cases[] = {
        {"pan right and up", 37, -23, 1},
        {"pan left and down", -120, 80, 1},
        {"pan across more than the frame", 700, 0, 1},
        {"pan by a part of a pixel", 0.5, 0, 1},
        {"zoom in a little", 0, 0, 1.25},
        {"zoom out twofold", 0, 0, 0.5},
    };
    for (const Case& c : cases) {
        mvk::qt::FrameRenderer moving;
        frame(moving, start);
        mvk::qt::ViewTransform next = start;
        next.scale *= c.zoom;
        next.left -= c.dx / next.scale;
        next.top += c.dy / next.scale;
        const QImage moved = frame(moving, next);
        mvk::qt::FrameRenderer fresh;
        const QImage whole = frame(fresh, next);
        int differ = 0, inked = 0;
        compare(moved, whole, differ, inked);
        EXPECT_GT(inked, 50) << c.what;
        EXPECT_LE(differ, inked / 100) << c.what << ": " << differ << " of " << inked << " blocks differ";
    }
    // Closer in, a frame shows a part of the drawing from the lines gathered for it a pen at a
    // time: it must look as the entities painted one by one do.
    // Where the closer views look, so that they show lines and a text.
    AcGePoint2d onALine, onAText;
    for (const mvk::picture::Primitive& item : pic.items) {
        if (item.kind == mvk::picture::Primitive::Kind::Polyline && !item.points.empty())
            onALine = item.points.front();
        if (item.kind == mvk::picture::Primitive::Kind::Text)
            onAText = item.text.position;
    }
    for (const auto& [closer, about] : {std::pair{3.0, onALine}, {8.0, onALine}, {3.0, onAText}}) {
        mvk::qt::ViewTransform view = start;  // centred on the point
        view.scale *= closer;
        view.left = about.x - size.width() / 2.0 / view.scale;
        view.top = about.y + size.height() / 2.0 / view.scale;
        mvk::qt::FrameRenderer fresh;
        const QImage gathered = frame(fresh, view);
        QImage oneByOne(size, QImage::Format_RGB32);
        oneByOne.fill(Qt::black);
        QPainter painter(&oneByOne);
        mvk::qt::StrokedPicture(pic, 0.5 / view.scale).paint(painter, view, QRectF(), 0);
        painter.end();
        int differ = 0, inked = 0;
        compare(gathered, oneByOne, differ, inked);
        EXPECT_GT(inked, 50) << closer;
        EXPECT_LE(differ, inked / 100)
            << closer << " times closer: " << differ << " of " << inked << " blocks differ";
    }
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
}

// Far out, where its lining's lines would lie closer than two pixels, a hatch is its outline:
// the inside stays the background and the boundary shows. Zooming in again shows the lining, and
// out again the outline, the strokes carried from one band to the next as the window's are.
TEST(FrameRenderer, AHatchFarOutIsItsOutlineAndCloseItsPattern) {
    AcApDocument* doc = acDocManager->newDocument();
    {
        mvk::db::Opened<AcDbBlockTable> blocks;
        ASSERT_EQ(doc->database()->getBlockTable(blocks.receive(), AcDb::kForRead), Acad::eOk);
        mvk::db::Opened<AcDbBlockTableRecord> ms;
        ASSERT_EQ(blocks->getAt(ACDB_MODEL_SPACE, ms.receive(), AcDb::kForWrite), Acad::eOk);
        std::vector<AcDbHatch::Edge> edges;
        const AcGePoint2d corners[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
        for (int i = 0; i < 4; ++i) {
            AcDbHatch::Edge e;
            e.start = corners[i];
            e.end = corners[(i + 1) % 4];
            edges.push_back(e);
        }
        auto* hatch = new AcDbHatch();
        hatch->setPattern(AcDbHatch::kPreDefined, "ANSI31");  // lines 3.175 apart
        ASSERT_EQ(hatch->appendLoopEdges(AcDbHatch::kExternal, edges), Acad::eOk);
        hatch->evaluateHatch();
        hatch->setColorIndex(1);
        ASSERT_EQ(ms->appendAcDbEntity(hatch), Acad::eOk);
        hatch->close();
    }
    mvk::picture::Picture pic = mvk::picture::drawingPicture(*doc->database(), mvk::gi::kBlackBackground);
    pic.lineage = 1;
    const QSize size(200, 200);
    const auto fit = mvk::qt::ViewTransform::fit(pic, size.width(), size.height());
    mvk::qt::FrameRenderer frames;
    // The pixels inside the square (short of its edges by `inset`) that have ink, and whether
    // each of its four edges shows at its middle.
    struct Seen {
        int inside = 0, inked = 0, edges = 0;
    };
    auto frame = [&](double zoom) {
        auto view = fit;
        view.zoomAbout(size.width() / 2.0, size.height() / 2.0, zoom);
        QImage image(size, QImage::Format_RGB32);
        {
            QPainter painter(&image);
            frames.render(painter, size, pic, 1, view, nullptr);
        }
        const QRect square = QRectF(view.toPixel(AcGePoint2d(0, 100)), view.toPixel(AcGePoint2d(100, 0)))
                                 .toAlignedRect()
                                 .intersected(image.rect());
        const auto ink = [&](int x, int y) {
            return image.rect().contains(x, y) && (image.pixel(x, y) & 0xFFFFFF) != 0;
        };
        Seen seen;
        for (int y = square.top() + 3; y <= square.bottom() - 3; ++y)
            for (int x = square.left() + 3; x <= square.right() - 3; ++x) {
                ++seen.inside;
                seen.inked += ink(x, y);
            }
        const QPoint middles[4] = {{square.center().x(), square.top()},
                                   {square.center().x(), square.bottom()},
                                   {square.left(), square.center().y()},
                                   {square.right(), square.center().y()}};
        for (const QPoint& m : middles) {
            bool shows = false;
            for (int d = -1; d <= 1; ++d)
                shows = shows || ink(m.x() + (m.y() == square.center().y() ? d : 0),
                                     m.y() + (m.y() == square.center().y() ? 0 : d));
            seen.edges += shows;
        }
        return seen;
    };
    for (const double far : {0.2, 0.2 / 1.5}) {  // lines 1.2 and 0.8 pixels apart
        const Seen out = frame(far);
        EXPECT_GT(out.inside, 100) << far;
        EXPECT_EQ(out.inked, 0) << far << ": the lining drawn far out";
        EXPECT_EQ(out.edges, 4) << far << ": the outline is missing";
        const Seen close = frame(2.0);  // some 11 pixels apart
        EXPECT_GT(close.inside, 10000);
        EXPECT_GT(close.inked, close.inside / 20) << "the lining is missing close up";
        EXPECT_LT(close.inked, close.inside / 4) << "the lining is a blur";
    }
    acDocManager->closeAll();
}

// A hatch smaller than its lining's spacing has no lines close up; set far out, the same strokes
// show its outline, as strokes made far out do.
TEST(FrameRenderer, AHatchWithoutLinesCloseUpIsItsOutlineFarOut) {
    mvk::picture::Picture pic;
    pic.background = 0x000000;
    pic.pens = {{0xFF0000, {}, true}};
    mvk::picture::Primitive hatch;
    hatch.kind = mvk::picture::Primitive::Kind::Hatch;
    hatch.loops = {{{20, 2}, {30, 2}, {30, 12}, {20, 12}}};
    hatch.pattern = {{0, 15}};  // lines along y = 0, 15, ...: none crosses it
    pic.items.push_back(hatch);
    pic.hasExtents = true;
    pic.min = {20, 2};
    pic.max = {30, 12};
    const QSize size(100, 100);
    auto paint = [&](mvk::qt::StrokedPicture& strokes, double scale) {
        mvk::qt::ViewTransform view;
        view.scale = scale;
        view.left = 25 - 50 / scale;
        view.top = 7 + 50 / scale;
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        strokes.paint(painter, view, QRectF(), 0);
        painter.end();
        return image;
    };
    const auto inked = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0;
        return n;
    };
    const double close = 5, far = 0.12;  // pixels a unit: lines 75 and 1.8 pixels apart
    mvk::qt::StrokedPicture strokes(pic, 0.5 / close);
    EXPECT_EQ(inked(paint(strokes, close)), 0) << "no line crosses it";
    strokes.setTolerance(0.5 / far);
    mvk::qt::StrokedPicture fresh(pic, 0.5 / far);
    const QImage outline = paint(fresh, far);
    EXPECT_GT(inked(outline), 0);
    EXPECT_TRUE(paint(strokes, far) == outline);
}
