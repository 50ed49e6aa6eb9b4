// The drawing window: a view over the current document, the command line docked under it, a
// status bar with the cursor's drawing coordinates and the menu bar. Its front end runs the
// host's command loop: each prompt waits in a nested event loop, as the CAD host does inside a
// command, so the window repaints, pans and zooms while a command waits.
#pragma once

#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QWidget>
#include <deque>
#include <optional>

#include "picture/sink.h"
#include "platform/ed/frontend.h"
#include "window/core/console.h"
#include "window/core/view_input.h"
#include "window/qt_picture.h"

class AcApDocument;

namespace mvk::qt {

class DrawingView;
class HelpViewer;

class DrawingWindow : public QMainWindow, public EditorFrontEnd {
public:
    explicit DrawingWindow(bool lightBackground);
    ~DrawingWindow() override;

    // EditorFrontEnd
    void print(std::string_view text) override;
    Input readInput(const InputRequest& request) override;
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override;
    void showTip(std::string_view text) override;
    void hideTip() override;
    void cursorChanged(int cursorId) override;
    // ZOOM: the view about its middle, 0 for the whole drawing.
    bool zoomView(double factor) override;
    // A few pixels at the view's zoom: a click picks what lies under the cursor.
    double pickAperture() const override;
    AcGiWorldDraw* beginPreview() override;
    void showPreview() override;
    void clearPreview() override;
    // The selection box from its first corner to the cursor, over the view.
    void beginRubberBand(double x, double y, BoxKind kind) override;
    void endRubberBand() override;
    void showHelp(std::string_view chmFile, std::string_view topic, std::string_view html) override;
    // The plug-in's dialogs as widgets over the window (window/dialog_view); links through the
    // desktop's opener.
    void runDialog(CDialog& dialog) override;
    // Save, Discard or Cancel in a message box; Save asks for the file when the drawing has none.
    SaveChanges askSaveChanges(std::string_view title, std::string_view fileName) override;
    bool openLink(std::string_view target) override;
    void beep() override;

    // Input as the user gives it (and the tests through the widgets).
    void answer(Input input);
    // A command from the menu: cancels what runs, then runs it at "Command: ".
    void runCommand(const std::string& line);
    // A menu item of a plug-in's menu group: its macro typed as if by hand ("^C^C" first cancels
    // what runs).
    void runMacro(const std::string& macro);
    // The pull-down menus the plug-ins put on the menu bar, after the window's own.
    const std::vector<QMenu*>& pluginMenus() const { return pluginMenus_; }
    // The help viewer's page, once help was shown.
    QTextBrowser* helpViewer() const;
    // The help viewer (its tool bar and history), once help was shown.
    HelpViewer* helpWindow() const { return helpViewer_; }
    bool waitingForInput() const { return console_.waiting(); }
    // Waiting for an answer to a drag's prompt, which takes keys and cursor samples.
    bool waitingForKeys() const { return console_.waitingForKeys(); }
    // A right click over the view: where the prompt takes keywords, a menu of them (with Enter
    // and Cancel) at `globalPos`, whose choice answers the prompt; elsewhere Enter.
    void offerKeywords(const QPoint& globalPos);
    // The keyword menu while it is shown (nullptr otherwise).
    QMenu* keywordMenu() const { return keywordMenu_; }
    const std::string& prompt() const { return console_.prompt(); }

    DrawingView* view() const { return view_; }
    QLineEdit* commandLine() const { return input_; }
    QPlainTextEdit* history() const { return history_; }
    QLabel* coordinates() const { return coordinates_; }
    const std::string& tipText() const { return tip_; }
    // The session ended (QUIT): closing no longer asks.
    void sessionEnded() { ended_ = true; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void rebuildPluginMenus();
    // Esc for the command that waits, when one does (at "Command: " nothing runs).
    void cancelRunningCommand();
    // File > Save: to the drawing's file without a question; one that has none is saved as.
    void save();
    void saveAs(const char* filter, const char* extension);
    // The file to save the current drawing to, from the file dialog, which offers the drawing's
    // own name (with `extension`); nothing when the user cancels.
    std::optional<std::string> askSaveFileName(const char* filter, const char* extension);
    // The title names the current drawing and marks it while it has changes that are not saved.
    void updateTitle();

    DrawingView* view_ = nullptr;
    QPlainTextEdit* history_ = nullptr;
    QLabel* promptLabel_ = nullptr;
    QLineEdit* input_ = nullptr;
    QLabel* coordinates_ = nullptr;
    window::Console console_;
    std::string tip_;
    bool ended_ = false;
    window::ShiftTap shiftTap_;
    QEventLoop* loop_ = nullptr;
    std::vector<QMenu*> pluginMenus_;
    QMenu* keywordMenu_ = nullptr;
    HelpViewer* helpViewer_ = nullptr;
};

// The view of the current document: its picture (rebuilt when the drawing changes), the
// preview of a drag over it, pan, zoom and the crosshair.
class DrawingView : public QWidget {
public:
    DrawingView(DrawingWindow& window, bool lightBackground);

    void zoomExtents();
    // Closer by factor (above 1) or farther (below 1), about the middle of the view.
    void zoomBy(double factor);
    void setLightBackground(bool light);
    bool lightBackground() const { return light_; }
    const ViewTransform& transform() const { return view_; }
    void setTransform(const ViewTransform& t) {
        view_ = t;
        framed_ = true;
        update();
    }
    // The preview of the drag (cleared and drawn anew at each sample).
    picture::Picture& preview() { return preview_; }
    picture::PictureSink& previewSink();
    void previewChanged() { update(); }
    // The picture of the current document as the view shows it (rebuilt when it changed).
    const picture::Picture& drawingPicture();
    // Renders one frame into the painter (the view's paint event, benchmarks).
    void render(QPainter& painter);
    AcGePoint2d cursorPoint() const { return cursor_; }
    // The selection box being drawn from `corner` to the cursor (a prompt for its other corner
    // waits), drawn over the picture: solid for a window, dashed for a crossing.
    using RubberBand = window::RubberBand;
    void setRubberBand(std::optional<RubberBand> band);
    const std::optional<RubberBand>& rubberBand() const { return band_; }
    // Whether the box as it is now selects what it crosses (a box by direction drawn leftwards).
    bool rubberBandCrosses() const;
    // Where a drag starts: the cursor when it is over the view, else where it was last seen
    // there, else the middle of the view.
    AcGePoint2d lastCursorPoint() const;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;

private:
    unsigned background() const;
    void refreshStyles();

    DrawingWindow& window_;
    bool light_;
    ViewTransform view_;
    bool framed_ = false;
    picture::LivePicture picture_;
    picture::Picture preview_;
    picture::Styles styles_;
    std::optional<picture::PictureSink> previewSink_;
    FrameRenderer frames_;
    long pictureVersion_ = 0;
    const AcApDocument* pictureOf_ = nullptr;
    long pictureChange_ = -1;
    bool pictureLight_ = false;
    AcGePoint2d cursor_;
    bool cursorSeen_ = false;
    window::PanDrag pan_;
    bool spaceDown_ = false;
    std::optional<RubberBand> band_;
};

// Formats a drawing point as the command line takes it ("x,y").
std::string pointText(const AcGePoint2d& p);

}  // namespace mvk::qt
