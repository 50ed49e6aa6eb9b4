#include "window/drawing_window.h"

#include <QProcess>

#include "window/dialog_view.h"
#include "window/help_viewer.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QToolTip>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "platform/gi/color_palette.h"
#include "platform/rx/application.h"
#include "platform/ui/menus.h"
#include "platform/ui/message_box.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"

namespace mvk::qt {

namespace {

// Builds the items of a plug-in menu; their macros go to the window's command line.
void AddMenuItems(QMenu* menu, const std::vector<mvk::ui::MenuItem>& items, DrawingWindow* window) {
    for (const mvk::ui::MenuItem& item : items) {
        if (item.separator) {
            menu->addSeparator();
            continue;
        }
        const QString label = QString::fromUtf8(item.label.c_str());
        if (!item.items.empty()) {
            AddMenuItems(menu->addMenu(label), item.items, window);
            continue;
        }
        QAction* action = menu->addAction(label, [window, macro = item.macro] { window->runMacro(macro); });
        action->setEnabled(!item.grayed);
    }
}

// The host's dark drawing area, and paper for the light one.
constexpr unsigned kDark = gi::kBlackBackground;
constexpr unsigned kLight = gi::kWhiteBackground;
}  // namespace

std::string pointText(const AcGePoint2d& p) {
    // A tenth of a micrometre is finer than any pick: the text reads back as the same point. It is
    // typed into the command line, which reads a point as "x,y" with a decimal point whatever the
    // locale says.
    return fixedText(std::fabs(p.x) < 5e-5 ? 0.0 : p.x, 4) + "," +
           fixedText(std::fabs(p.y) < 5e-5 ? 0.0 : p.y, 4);
}

// ----- the view --------------------------------------------------------------------------

DrawingView::DrawingView(DrawingWindow& window, bool lightBackground)
    : window_(window), light_(lightBackground) {
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

unsigned DrawingView::background() const {
    return light_ ? kLight : kDark;
}

void DrawingView::setLightBackground(bool light) {
    light_ = light;
    pictureChange_ = -1;
    update();
}

const picture::Picture& DrawingView::drawingPicture() {
    AcApDocument* doc = acDocManager->curDocument();
    long change = doc ? static_cast<long>(doc->database()->changeCount()) : -1;
    if (doc != pictureOf_ || change != pictureChange_ || pictureLight_ != light_) {
        // While a command holds model space open for write (a placement under way), the view
        // goes on showing the drawing as it was and reads it again once it can. Otherwise only
        // the entities changed since the last read are drawn anew.
        if (!picture_.read(doc ? doc->database() : nullptr, background(),
                           doc == pictureOf_ && pictureLight_ == light_))
            return picture_.picture();
        ++pictureVersion_;
        if (doc != pictureOf_)
            framed_ = false;
        pictureOf_ = doc;
        pictureChange_ = change;
        pictureLight_ = light_;
    }
    return picture_.picture();
}

void DrawingView::refreshStyles() {
    AcApDocument* doc = acDocManager->curDocument();
    styles_ = doc ? picture::Styles::of(*doc->database()) : picture::Styles{};
}

picture::PictureSink& DrawingView::previewSink() {
    preview_ = picture::Picture{};
    preview_.background = background();
    refreshStyles();
    previewSink_.emplace(preview_, styles_);
    return *previewSink_;
}

void DrawingView::zoomExtents() {
    const picture::Picture& pic = drawingPicture();
    view_ = ViewTransform::fit(pic, std::max(1, width()), std::max(1, height()));
    framed_ = true;
    update();
}

void DrawingView::zoomBy(double factor) {
    view_.zoomAbout(width() / 2.0, height() / 2.0, factor);
    update();
}

void DrawingView::render(QPainter& painter) {
    const picture::Picture& pic = drawingPicture();
    if (!framed_) {
        view_ = ViewTransform::fit(pic, std::max(1, width()), std::max(1, height()));
        framed_ = true;
    }
    frames_.render(painter, size(), pic, pictureVersion_, view_, &preview_);
}

void DrawingView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    render(painter);
    if (!band_)
        return;
    // As desktop CAD programs show a selection box: a window solid over a blue tint, a crossing
    // dashed over a green one.
    const bool crossing = rubberBandCrosses();
    const QRectF box = QRectF(view_.toPixel(band_->corner), view_.toPixel(cursor_)).normalized();
    QPen pen(light_ ? QColor(Qt::black) : QColor(Qt::white));
    pen.setWidth(1);
    pen.setStyle(crossing ? Qt::DashLine : Qt::SolidLine);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(pen);
    painter.setBrush(crossing ? QColor(0, 200, 60, 48) : QColor(40, 110, 255, 48));
    painter.drawRect(box);
}

void DrawingView::setRubberBand(std::optional<RubberBand> band) {
    band_ = band;
    update();
}

bool DrawingView::rubberBandCrosses() const {
    return band_ && band_->crosses(cursor_);
}

void DrawingView::resizeEvent(QResizeEvent*) {
    if (!framed_)
        return;
    update();
}

void DrawingView::mouseMoveEvent(QMouseEvent* e) {
    if (pan_.step(e->position().x(), e->position().y(), view_))
        update();
    cursor_ = view_.toDrawing(e->position());
    cursorSeen_ = true;
    if (band_)
        update();
    window_.coordinates()->setText(
        QString::fromStdString(fixedText(cursor_.x, 4) + ", " + fixedText(cursor_.y, 4) + " mm"));
    if (!pan_.active() && window_.waitingForKeys())
        window_.answer({EditorFrontEnd::InputStatus::Sample, pointText(cursor_)});
}

AcGePoint2d DrawingView::lastCursorPoint() const {
    if (underMouse()) {
        const QPointF at = mapFromGlobal(QCursor::pos());
        if (rect().contains(at.toPoint()))
            return view_.toDrawing(at);
    }
    if (cursorSeen_)
        return cursor_;
    return view_.toDrawing(QPointF(width() / 2.0, height() / 2.0));
}

void DrawingView::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton || (e->button() == Qt::LeftButton && spaceDown_)) {
        pan_.start(e->position().x(), e->position().y());
        return;
    }
    cursor_ = view_.toDrawing(e->position());
    cursorSeen_ = true;
    if (!window_.waitingForInput())
        return;
    if (e->button() == Qt::LeftButton) {
        // A pick answers any prompt that takes a point, as the typed point would.
        window_.answer({EditorFrontEnd::InputStatus::Line, pointText(cursor_)});
    } else if (e->button() == Qt::RightButton) {
        window_.offerKeywords(e->globalPosition().toPoint());
    }
}

void DrawingView::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton || e->button() == Qt::LeftButton)
        pan_.stop();
}

void DrawingView::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton)
        zoomExtents();
    else
        mousePressEvent(e);
}

void DrawingView::wheelEvent(QWheelEvent* e) {
    if (window::wheelZoom(view_, e->position().x(), e->position().y(), e->angleDelta().y()))
        update();
}

void DrawingView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        spaceDown_ = true;
        return;
    }
    QWidget::keyPressEvent(e);
}

void DrawingView::keyReleaseEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space && !e->isAutoRepeat()) {
        spaceDown_ = false;
        pan_.stop();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

// ----- the window ------------------------------------------------------------------------

DrawingWindow::DrawingWindow(bool lightBackground) {
    setWindowTitle("morvek");
    view_ = new DrawingView(*this, lightBackground);
    setCentralWidget(view_);

    auto* dock = new QDockWidget("Command line", this);
    dock->setObjectName("commandLine");
    dock->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    auto* panel = new QWidget(dock);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(2, 2, 2, 2);
    history_ = new QPlainTextEdit(panel);
    history_->setReadOnly(true);
    history_->setMaximumBlockCount(5000);
    history_->setFocusPolicy(Qt::NoFocus);
    QFont mono("monospace");
    mono.setStyleHint(QFont::TypeWriter);
    history_->setFont(mono);
    promptLabel_ = new QLabel(panel);
    promptLabel_->setFont(mono);
    input_ = new QLineEdit(panel);
    input_->setFont(mono);
    input_->setMaxLength(4096);
    auto* row = new QHBoxLayout();
    row->addWidget(promptLabel_);
    row->addWidget(input_, 1);
    layout->addWidget(history_, 1);
    layout->addLayout(row);
    dock->setWidget(panel);
    addDockWidget(Qt::BottomDockWidgetArea, dock);
    history_->setMinimumHeight(90);

    coordinates_ = new QLabel("0.0000, 0.0000 mm", this);
    statusBar()->addPermanentWidget(coordinates_);

    buildMenus();
    // The window's own menus come first on the bar; the plug-ins' pull-down menus follow, as
    // they are inserted (a plug-in may have loaded before the window was made).
    mvk::ui::HostMenus::instance().setHostMenus({"File", "View", "Help"});
    mvk::ui::HostMenus::instance().setChangeListener([this] { rebuildPluginMenus(); });
    rebuildPluginMenus();
    qApp->installEventFilter(this);
    resize(1100, 760);
    updateTitle();
    input_->setFocus();
}

DrawingWindow::~DrawingWindow() {
    mvk::ui::HostMenus::instance().setChangeListener({});
    mvk::ui::HostMenus::instance().setHostMenus({});
    qApp->removeEventFilter(this);
}

void DrawingWindow::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->addAction("&New", [this] { runCommand("NEW"); });
    file->addAction("&Open...", [this] {
        const QString name = QFileDialog::getOpenFileName(this, "Open", QString(), "DXF drawing (*.dxf)");
        if (!name.isEmpty())
            runCommand("OPEN \"" + name.toStdString() + "\"");
    });
    file->addAction("&Save", [this] { save(); });
    QMenu* saveAs = file->addMenu("Save &As");
    saveAs->addAction("DXF drawing...", [this] { this->saveAs("DXF drawing (*.dxf)", ".dxf"); });
    saveAs->addAction("SVG picture...", [this] { this->saveAs("SVG picture (*.svg)", ".svg"); });
    saveAs->addAction("PNG picture...", [this] { this->saveAs("PNG picture (*.png)", ".png"); });
    saveAs->addAction("PDF picture...", [this] { this->saveAs("PDF document (*.pdf)", ".pdf"); });
    file->addAction("&Close", [this] { runCommand("CLOSE"); });
    file->addSeparator();
    file->addAction("&Quit", [this] { runCommand("QUIT"); });
    QMenu* viewMenu = menuBar()->addMenu("&View");
    viewMenu->addAction("Zoom &extents", [this] { view_->zoomExtents(); });
    QAction* light = viewMenu->addAction("&Light background");
    light->setCheckable(true);
    light->setChecked(view_->lightBackground());
    connect(light, &QAction::toggled, this, [this](bool on) { view_->setLightBackground(on); });
    QMenu* help = menuBar()->addMenu("&Help");
    help->addAction("&Commands", [this] { runCommand("HELP"); });
    help->addAction("&About morvek", [this] {
        QMessageBox::about(this, "About morvek",
                           "morvek: coupling drawings from the coupling catalogue.\n"
                           "Middle button or Space + drag pans, the wheel zooms, a double middle "
                           "click shows the whole drawing.");
    });
}

void DrawingWindow::rebuildPluginMenus() {
    for (QMenu* menu : pluginMenus_) {
        menuBar()->removeAction(menu->menuAction());
        menu->deleteLater();
    }
    pluginMenus_.clear();
    const mvk::ui::HostMenus& menus = mvk::ui::HostMenus::instance();
    for (const auto& entry : menus.bar()) {
        if (entry.group < 0)
            continue;
        const mvk::ui::PopupMenu& popup = menus.groups()[static_cast<std::size_t>(entry.group)]
                                              .popups[static_cast<std::size_t>(entry.popup)];
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(popup.title.c_str()));
        AddMenuItems(menu, popup.items, this);
        pluginMenus_.push_back(menu);
    }
}

void DrawingWindow::runMacro(const std::string& macro) {
    mvk::ui::MacroInput input = mvk::ui::splitMenuMacro(macro);
    if (input.cancelFirst)
        cancelRunningCommand();
    for (const auto& line : input.lines) {
        if (!line)
            break;  // "\\": the user answers from here on
        answer({InputStatus::Line, *line});
    }
}

// The label of a keyword on the menu: its full name with the first letter of its short form
// marked, so that the letter typed at the command line chooses it on the menu too.
QString keywordLabel(const std::string& keyword) {
    QString label = QString::fromUtf8(keyword.c_str()).replace("&", "&&");
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label[i].isUpper() || label[i].isDigit()) {
            label.insert(i, '&');
            return label;
        }
    }
    return "&" + label;
}

void DrawingWindow::offerKeywords(const QPoint& globalPos) {
    const std::vector<std::string> keywords = console_.keywords();
    if (keywords.empty()) {
        answer({InputStatus::Line, ""});
        return;
    }
    if (keywordMenu_)
        keywordMenu_->close();
    // The menu answers the prompt it was opened for: readInput closes it when that prompt got
    // its answer some other way.
    keywordMenu_ = new QMenu(this);
    keywordMenu_->setObjectName("keywordMenu");
    // Gone once it hides, chosen from or not (the choice's answer comes after it hid).
    connect(keywordMenu_, &QMenu::aboutToHide, this, [this, menu = keywordMenu_] {
        if (keywordMenu_ == menu)
            keywordMenu_ = nullptr;
        menu->deleteLater();
    });
    for (const std::string& keyword : keywords) {
        keywordMenu_->addAction(keywordLabel(keyword), [this, keyword] {
            answer({InputStatus::Line, keyword});
        });
    }
    keywordMenu_->addSeparator();
    keywordMenu_->addAction("Enter", [this] { answer({InputStatus::Line, ""}); });
    keywordMenu_->addAction("Cancel", [this] { answer({InputStatus::Cancel, {}}); });
    keywordMenu_->popup(globalPos);
}

void DrawingWindow::beginRubberBand(double x, double y, BoxKind kind) {
    view_->setRubberBand(window::RubberBand{AcGePoint2d(x, y), kind});
}

void DrawingWindow::endRubberBand() {
    view_->setRubberBand(std::nullopt);
}

QTextBrowser* DrawingWindow::helpViewer() const {
    return helpViewer_ ? helpViewer_->browser() : nullptr;
}

void DrawingWindow::showHelp(std::string_view chmFile, std::string_view topic, std::string_view /*html*/) {
    if (!helpViewer_)
        helpViewer_ = new HelpViewer(this);
    // The page was read already; the viewer names it by its topic, so that its links resolve
    // against it, and reads it again through the reader as it reads every page.
    helpViewer_->showTopic(std::string(chmFile), std::string(topic));
    helpViewer_->show();
    helpViewer_->raise();
}

std::optional<std::string> DrawingWindow::askSaveFileName(const char* filter, const char* extension) {
    const AcApDocument* doc = acDocManager->curDocument();
    // The drawing's own name, with the extension of what is saved.
    std::filesystem::path offered = doc && !doc->fileName().empty()
                                        ? std::filesystem::path(doc->fileName())
                                        : std::filesystem::path(doc ? doc->docTitle() : "Drawing");
    offered.replace_extension(extension);
    QFileDialog dialog(this, "Save As", QString(), filter);
    dialog.setObjectName("saveAsDialog");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QString(extension + 1));
    if (offered.has_parent_path())
        dialog.setDirectory(QString::fromStdString(offered.parent_path().string()));
    dialog.selectFile(QString::fromStdString(offered.filename().string()));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    std::string file = dialog.selectedFiles().front().toStdString();
    if (!mvk::endsWithNoCase(file, extension))
        file += extension;
    return file;
}

void DrawingWindow::save() {
    const AcApDocument* doc = acDocManager->curDocument();
    if (doc && !doc->fileName().empty())
        runCommand("SAVE \"" + doc->fileName() + "\"");  // its own file: SAVE asks nothing
    else
        saveAs("DXF drawing (*.dxf)", ".dxf");
}

void DrawingWindow::saveAs(const char* filter, const char* extension) {
    const std::optional<std::string> file = askSaveFileName(filter, extension);
    if (!file)
        return;
    // The file dialog has asked whether to replace a file that is there; SAVE asks again for any
    // file but the drawing's own, and the user's answer is already given.
    std::error_code ec;
    const AcApDocument* doc = acDocManager->curDocument();
    const bool own =
        doc && !doc->fileName().empty() && std::filesystem::equivalent(*file, doc->fileName(), ec);
    runCommand("SAVE \"" + *file + "\"");
    if (std::filesystem::exists(*file, ec) && !own)
        answer({InputStatus::Line, "Yes"});
}

EditorFrontEnd::SaveChanges DrawingWindow::askSaveChanges(std::string_view title, std::string_view fileName) {
    QMessageBox box(this);
    box.setObjectName("saveChangesBox");
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle("morvek");
    box.setText("Save the changes to " +
                QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())) +
                " before closing it?");
    box.setInformativeText("If you don't save them, the changes are lost.");
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: {
            if (!fileName.empty())
                return {SaveChoice::Save, {}};
            const std::optional<std::string> file = askSaveFileName("DXF drawing (*.dxf)", ".dxf");
            if (!file)
                return {SaveChoice::Cancel, {}};
            return {SaveChoice::Save, *file};
        }
        case QMessageBox::Discard:
            return {SaveChoice::Discard, {}};
        default:
            return {SaveChoice::Cancel, {}};
    }
}

void DrawingWindow::updateTitle() {
    const AcApDocument* doc = acDocManager->curDocument();
    if (!doc) {
        setWindowTitle("morvek");
        setWindowModified(false);
        return;
    }
    QString name = QString::fromUtf8(doc->docTitle().c_str());
    name.replace("[*]", "[*][*]");  // Qt's mark of where "*" goes; doubled, a name shows it as it is
    setWindowTitle(name + "[*] - morvek");
    setWindowModified(doc->isModified());
}

void DrawingWindow::cancelRunningCommand() {
    if (console_.commandWaits())
        answer({InputStatus::Cancel, {}});
}

void DrawingWindow::runCommand(const std::string& line) {
    // What runs is cancelled first; the command then starts at "Command: ".
    cancelRunningCommand();
    answer({InputStatus::Line, line});
}

void DrawingWindow::print(std::string_view text) {
    // The command line shows whole lines: "\n" starts a new one.
    QString s = QString::fromUtf8(text.data(), static_cast<int>(text.size()));
    QTextCursor cursor = history_->textCursor();
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(s);
    history_->setTextCursor(cursor);
    history_->ensureCursorVisible();
}

void DrawingWindow::answer(Input in) {
    console_.post(std::move(in));
    if (loop_)
        loop_->quit();
}

EditorFrontEnd::Input DrawingWindow::readInput(const InputRequest& request) {
    // Outside a drag: a placement under way holds hidden entities that are not yet a change.
    if (!request.keys)
        updateTitle();
    const window::Console::Shown shown = console_.ask(request);
    for (int i = 0; i < shown.newLines; ++i)
        print("\n");
    promptLabel_->setText(QString::fromUtf8(shown.prompt.c_str()));
    // What the last command drew is read now, while the drawing can be read: a command that
    // asks next may hold model space open for write while it waits.
    view_->drawingPicture();
    view_->update();
    // A drag shows its entity as soon as it asks, where the cursor was last seen over the view,
    // not only after the mouse moves. Typed-ahead input comes first.
    if (request.keys && !request.repeated && !console_.hasInput())
        console_.post({InputStatus::Sample, pointText(view_->lastCursorPoint())});
    while (true) {
        while (!console_.hasInput()) {
            if (ended_)
                return {InputStatus::End, {}};
            QEventLoop loop;
            loop_ = &loop;
            console_.setWaiting(true);
            loop.exec();
            console_.setWaiting(false);
            loop_ = nullptr;
        }
        std::optional<Input> in = console_.take();
        if (!in)
            continue;
        // A keyword menu still open belongs to the prompt this input answers.
        if (keywordMenu_ && in->status != InputStatus::Sample)
            keywordMenu_->close();
        if (const std::optional<std::string> echo = console_.echo(*in)) {
            print(*echo);
            if (in->status == InputStatus::Line)
                promptLabel_->clear();
        }
        return std::move(*in);
    }
}

int DrawingWindow::messageBox(std::string_view text, std::string_view caption, unsigned style) {
    QMessageBox box(this);
    box.setWindowTitle(QString::fromUtf8(caption.data(), static_cast<int>(caption.size())));
    box.setText(QString::fromUtf8(text.data(), static_cast<int>(text.size())));
    switch (style & MB_ICONMASK) {
        case MB_ICONSTOP:
            box.setIcon(QMessageBox::Critical);
            break;
        case MB_ICONQUESTION:
            box.setIcon(QMessageBox::Question);
            break;
        case MB_ICONEXCLAMATION:
            box.setIcon(QMessageBox::Warning);
            break;
        case MB_ICONINFORMATION:
            box.setIcon(QMessageBox::Information);
            break;
        default:
            break;
    }
    switch (style & MB_TYPEMASK) {
        case MB_OKCANCEL:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MB_YESNO:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MB_YESNOCANCEL:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        default:
            box.setStandardButtons(QMessageBox::Ok);
    }
    switch (box.exec()) {
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        case QMessageBox::Cancel:
            return IDCANCEL;
        default:
            return IDOK;
    }
}

void DrawingWindow::showTip(std::string_view text) {
    tip_ = std::string(text);
    QPoint at = view_->mapToGlobal(view_->mapFromGlobal(QCursor::pos()) + QPoint(24, 24));
    QToolTip::showText(at, QString::fromUtf8(tip_.c_str()), view_);
}

void DrawingWindow::cursorChanged(int cursorId) {
    // The view's own cursor is the crosshair; a plug-in may ask for the arrow or the hand.
    const window::CursorShape wanted = window::cursorShapeOf(cursorId);
    const Qt::CursorShape shape = wanted == window::CursorShape::Arrow  ? Qt::ArrowCursor
                                  : wanted == window::CursorShape::Hand ? Qt::PointingHandCursor
                                                                        : Qt::CrossCursor;
    view_->setCursor(shape);
}

bool DrawingWindow::zoomView(double factor) {
    if (factor == 0)
        view_->zoomExtents();
    else
        view_->zoomBy(factor);
    return true;
}

void DrawingWindow::hideTip() {
    tip_.clear();
    QToolTip::hideText();
}

AcGiWorldDraw* DrawingWindow::beginPreview() {
    return &view_->previewSink();
}

void DrawingWindow::showPreview() {
    view_->previewChanged();
}

void DrawingWindow::clearPreview() {
    // The tip beside the cursor belongs to the drag too.
    hideTip();
    view_->preview() = picture::Picture{};
    view_->previewChanged();
}

bool DrawingWindow::eventFilter(QObject* watched, QEvent* event) {
    // The application's filter sees an event once for each widget it is offered to: the Shift
    // tap is told of every sighting, and a tap ends at its first release.
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::Wheel)
        shiftTap_.pointerUsed();
    if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Shift && shiftTap_.shiftReleased(key->isAutoRepeat()) && waitingForKeys()) {
            // The drag hands it to the message filters. Taken here, so that it does not reach
            // the parents of the widget as well (one tap, one key message).
            answer({InputStatus::Key, "SHIFT"});
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        shiftTap_.keyPressed(key->key() == Qt::Key_Shift, key->isAutoRepeat());
        if (watched == input_ || watched == view_) {
            const window::Console::Key which = key->key() == Qt::Key_Z        ? window::Console::Key::Z
                                               : key->key() == Qt::Key_Y      ? window::Console::Key::Y
                                               : key->key() == Qt::Key_Delete ? window::Console::Key::Delete
                                                                              : window::Console::Key::Other;
            const bool ctrl = (key->modifiers() & Qt::ControlModifier) != 0;
            if (const char* command = console_.commandOfKey(which, ctrl, input_->text().isEmpty())) {
                answer({InputStatus::Line, command});
                return true;
            }
        }
        if (watched == input_) {
            switch (key->key()) {
                case Qt::Key_Return:
                case Qt::Key_Enter: {
                    std::string line = input_->text().toStdString();
                    input_->clear();
                    console_.remember(line);
                    answer({InputStatus::Line, line});
                    return true;
                }
                case Qt::Key_Escape:
                    input_->clear();
                    answer({InputStatus::Cancel, {}});
                    return true;
                case Qt::Key_Up:
                    if (const std::optional<std::string> line = console_.previousLine())
                        input_->setText(QString::fromStdString(*line));
                    return true;
                case Qt::Key_Down:
                    input_->setText(QString::fromStdString(console_.nextLine()));
                    return true;
                default:
                    break;
            }
        } else if (watched == view_) {
            // Typing over the view goes to the command line; Enter and Esc answer at once.
            if (key->key() == Qt::Key_Escape) {
                answer({InputStatus::Cancel, {}});
                return true;
            }
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers());
                return eventFilter(input_, &copy);
            }
            if (!key->text().isEmpty() && key->text() != " " && key->text().at(0).isPrint()) {
                input_->setFocus();
                input_->insert(key->text());
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

double DrawingWindow::pickAperture() const {
    return view_ ? window::pickAperture(view_->transform()) : kTypedPickAperture;
}

void DrawingWindow::closeEvent(QCloseEvent* event) {
    if (ended_) {
        event->accept();
        return;
    }
    // Closing the window is QUIT: the command loop asks about unsaved changes and ends.
    event->ignore();
    runCommand("QUIT");
}

}  // namespace mvk::qt

namespace mvk::qt {

void DrawingWindow::runDialog(CDialog& dialog) {
    runDialogWidgets(dialog, this);
}

bool DrawingWindow::openLink(std::string_view target) {
    // The opener runs without a shell, the link one argument of its own.
    QProcess opener;
    opener.start("xdg-open", {QString::fromUtf8(target.data(), static_cast<int>(target.size()))});
    return opener.waitForFinished(15000) && opener.exitStatus() == QProcess::NormalExit &&
           opener.exitCode() == 0;
}

void DrawingWindow::beep() {
    QApplication::beep();
}

}  // namespace mvk::qt
