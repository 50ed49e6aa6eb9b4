// Pictures of the window for the documentation: a coupling being placed (preview and tip), the
// drawing after three placements, a crossing box of ERASE over them, the plug-in's pull-down
// menu, the help viewer (Korean, at its contents page), the
// selection (one picture per coupling type), options and about dialogs, a LibreCAD drawing
// sheet opened with two couplings placed on it, and the question that closing the window then
// asks. Run by
// tools/screenshots.sh under a virtual display:
//   morvek_screenshots OUTPUT_FOLDER [LARGE_DRAWING.dxf]
#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "app/shell.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/rx/application.h"
#include "window/dialog_view.h"
#include "window/drawing_window.h"
#include "window/help_viewer.h"

namespace {

std::string programFolder() {
    std::string self = QCoreApplication::applicationDirPath().toStdString();
    return self + "/";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: morvek_screenshots OUTPUT_FOLDER [LARGE_DRAWING.dxf]\n");
        return 2;
    }
    QApplication app(argc, argv);
    const std::string out = argv[1];
    const std::string large = argc > 2 ? argv[2] : "";
    mvk::qt::DrawingWindow window(false);
    window.resize(1280, 800);
    window.show();
    mvk::ShellOptions options;
    options.interactive = true;
    mvk::Shell shell(window, options);
    acdbHostApplicationServices()->setSupportPath({programFolder()});
    if (!acrxDynamicLinker->loadApp(programFolder() + "ZTMorvek.so"))
        return 1;
    auto& view = *window.view();
    QTest::qWait(300);

    bool ok = true;
    auto save = [&](const std::string& name) {
        QApplication::processEvents();
        QTest::qWait(250);
        // The whole screen, so that the tip window beside the cursor is in the picture.
        QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
        QRect frame = window.frameGeometry();
        if (!shot.isNull() && shot.rect().contains(frame))
            shot = shot.copy(frame);
        else
            shot = window.grab();
        if (!shot.save(QString::fromStdString(out + "/" + name))) {
            std::fprintf(stderr, "morvek_screenshots: can't write %s/%s\n", out.c_str(), name.c_str());
            ok = false;
        }
    };
    auto moveTo = [&](QPoint p) {
        QCursor::setPos(view.mapToGlobal(p));
        QMouseEvent e(QEvent::MouseMove, p, view.mapToGlobal(p), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    // Steps run one at a time, whenever the window waits for input.
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (window.waitingForInput() && next < steps.size())
            steps[next++]();
    });
    timer.start();
    auto run = [&](const std::string& line, std::vector<std::function<void()>> s) {
        steps = std::move(s);
        next = 0;
        shell.execute(line);
    };
    // Three couplings placed by mouse; the view then zooms to show them all.
    const QPoint places[] = {{260, 330}, {560, 330}, {860, 330}};
    for (int i = 0; i < 3; ++i) {
        QPoint at = places[i];
        run("MORVEK", {[&, at] { moveTo(at); }, [&, at] { QTest::mouseClick(&view, Qt::LeftButton, {}, at); },
                       // Enter keeps the angle (a right click here offers the prompt's keywords).
                       [&] {
                           window.answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
                       }});
    }
    shell.execute("ZOOM E");
    // A fourth one under way: its preview follows the cursor, the tip beside it.
    run("MORVEK", {[&] {
                       moveTo({500, 420});
                   },
                   [&] {
                       moveTo({620, 470});
                   },
                   [&] {
                       save("window-placing.png");
                       QTest::keyClick(&view, Qt::Key_Escape);
                   }});
    save("window-three-placed.png");

    // ERASE with a crossing box: clicked on empty space below the right-hand coupling, the cursor
    // gone left and up across two of them; the dashed rubber band follows it. Esc and Enter leave the drawing
    // as it was.
    run("ERASE", {[&] { QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(1130, 450)); },
                  [&] {
                      moveTo({900, 400});
                      moveTo({600, 240});
                      save("window-erase-crossing.png");
                      QTest::keyClick(&view, Qt::Key_Escape);
                  },
                  [&] {
                      window.answer({mvk::EditorFrontEnd::InputStatus::Line, ""});
                  }});

    // The plug-in's pull-down menu open on the menu bar.
    if (!window.pluginMenus().empty()) {
        QMenu* menu = window.pluginMenus().front();
        QTimer::singleShot(300, [&] {
            save("window-menu.png");
            menu->close();
        });
        menu->exec(
            window.menuBar()->mapToGlobal(window.menuBar()->actionGeometry(menu->menuAction()).bottomLeft()));
    }
    // The help viewer as a Korean user sees it: its tool bar, and the contents page of the
    // Korean pages (the locale of messages picks them).
    {
        const char* lang = std::getenv("LANG");
        const std::string before = lang ? lang : "";
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "ko_KR.UTF-8", 1);
        shell.execute("KAZHELP");
        if (mvk::qt::HelpViewer* help = window.helpWindow()) {
            help->browser()->setSource(help->browser()->source().resolved(QUrl("placing.htm")));
            help->contentsAction()->trigger();
            QApplication::processEvents();
            QTest::qWait(250);
            if (!help->grab().save(QString::fromStdString(out + "/help-viewer.png"))) {
                std::fprintf(stderr, "morvek_screenshots: can't write %s/help-viewer.png\n", out.c_str());
                ok = false;
            }
        }
        if (before.empty())
            ::unsetenv("LANG");
        else
            ::setenv("LANG", before.c_str(), 1);
    }
    // The dialogs: "S" at the insertion prompt opens the selection dialog; each step acts on the
    // dialog shown on top (a nested one while it is open).
    {
        std::vector<std::function<void(mvk::qt::DialogView&)>> dialogSteps;
        std::size_t nextDialogStep = 0;
        auto grab = [&](mvk::qt::DialogView& v, const std::string& name) {
            QApplication::processEvents();
            QTest::qWait(150);
            if (!v.grab().save(QString::fromStdString(out + "/" + name))) {
                std::fprintf(stderr, "morvek_screenshots: can't write %s/%s\n", out.c_str(), name.c_str());
                ok = false;
            }
        };
        const char* types[] = {"hc", "jc", "dc", "oc"};
        for (int type = 0; type < 4; ++type)
            dialogSteps.push_back([&, type](mvk::qt::DialogView& v) {
                v.dialog().userSelect(202, type);
                grab(v, std::string("dialog-selection-") + types[type] + ".png");
            });
        dialogSteps.push_back([&](mvk::qt::DialogView& v) {
            v.dialog().userSelect(202, 1);
            v.dialog().userClick(4);  // the options dialog, over the selection dialog
        });
        dialogSteps.push_back([&](mvk::qt::DialogView& v) {
            grab(v, "dialog-options.png");
            v.dialog().userCancel();
        });
        dialogSteps.push_back([&](mvk::qt::DialogView& v) { v.dialog().userClick(211); });  // the about box
        dialogSteps.push_back([&](mvk::qt::DialogView& v) {
            grab(v, "dialog-about.png");
            v.dialog().userCancel();
        });
        dialogSteps.push_back([&](mvk::qt::DialogView& v) { v.dialog().userCancel(); });
        QTimer dialogTimer;
        dialogTimer.setInterval(50);
        // A step that opens a nested dialog runs inside it; the timer is not re-entered, so each
        // step runs from a single shot of its own, and never while a step on the same dialog is
        // still running (a picture waits for the screen).
        bool pending = false;
        std::vector<mvk::qt::DialogView*> running;
        QObject::connect(&dialogTimer, &QTimer::timeout, [&] {
            mvk::qt::DialogView* v = mvk::qt::activeDialogView();
            if (pending || !v || !v->isVisible() || v->dialog().ended() ||
                nextDialogStep >= dialogSteps.size() || (!running.empty() && running.back() == v))
                return;
            pending = true;
            QTimer::singleShot(0, [&, v] {
                pending = false;
                if (v != mvk::qt::activeDialogView() || v->dialog().ended())
                    return;
                if (std::getenv("MORVEK_SCREENSHOTS_TRACE"))
                    std::fprintf(stderr, "step %zu on %s\n", nextDialogStep,
                                 v->windowTitle().toUtf8().constData());
                running.push_back(v);
                dialogSteps[nextDialogStep++](*v);
                running.pop_back();
            });
        });
        dialogTimer.start();
        run("MORVEK", {[&] {
                           window.answer({mvk::EditorFrontEnd::InputStatus::Line, "S"});
                       },
                       [&] { QTest::keyClick(&view, Qt::Key_Escape); }});
        if (nextDialogStep != dialogSteps.size()) {
            std::fprintf(stderr, "morvek_screenshots: the dialogs stopped at step %zu\n", nextDialogStep);
            ok = false;
        }
    }
    // A drawing sheet of another program opened, two couplings placed on it by typed points.
    if (QWidget* dialog = window.helpViewer() ? window.helpViewer()->window() : nullptr)
        dialog->hide();
    shell.execute("OPEN /usr/share/librecad/library/sheets/A3H.dxf");
    shell.execute("ZOOM E");
    auto typed = [&](const char* text) {
        return [&window, text] { window.answer({mvk::EditorFrontEnd::InputStatus::Line, text}); };
    };
    run("MORVEK", {typed("150,170"), typed("")});
    run("MORVEK", {typed("280,120"), typed("30")});
    QApplication::processEvents();
    QTest::qWait(250);
    if (!window.grab().save(QString::fromStdString(out + "/window-sheet-placed.png"))) {
        std::fprintf(stderr, "morvek_screenshots: can't write %s/window-sheet-placed.png\n", out.c_str());
        ok = false;
    }
    // A large drawing of another program (LARGE_DRAWING, when given), seen whole and 40 times
    // closer.
    if (!large.empty()) {
        shell.execute("OPEN \"" + large + "\"");
        for (const auto& [zoom, name] :
             {std::pair{"ZOOM E", "window-large-whole.png"}, {"ZOOM 40", "window-large-close.png"}}) {
            shell.execute(zoom);
            QApplication::processEvents();
            QTest::qWait(250);
            if (!window.grab().save(QString::fromStdString(out + "/" + name))) {
                std::fprintf(stderr, "morvek_screenshots: can't write %s/%s\n", out.c_str(), name);
                ok = false;
            }
        }
        shell.execute("CLOSE");
    }
    // Closing the window with the placed couplings not saved: the question, over the window.
    {
        bool asked = false;
        QTimer boxTimer;
        boxTimer.setInterval(50);
        QObject::connect(&boxTimer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (asked || !box || box->objectName() != "saveChangesBox" || !box->isVisible())
                return;
            asked = true;
            QTimer::singleShot(0, [&, box] {
                save("window-close-question.png");
                box->button(QMessageBox::Cancel)->click();
            });
        });
        boxTimer.start();
        window.close();
        shell.execute(window.readInput(mvk::InputRequest::commandPrompt("\nCommand: ")).text);
        if (!asked) {
            std::fprintf(stderr, "morvek_screenshots: closing the window asked nothing\n");
            ok = false;
        }
    }
    window.sessionEnded();
    shell.shutdown();
    return ok ? 0 : 1;
}
