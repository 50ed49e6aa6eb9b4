// The window library's entry: pictures and the window for the host program.
#include <QApplication>

#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "window/drawing_window.h"
#include "window/qt_picture.h"
#include "window/window_api.h"

namespace {

mvk::qt::DrawingWindow* g_window = nullptr;

// ZOOM E shows the whole drawing (the only zoom the command line offers; the wheel does the rest).
void zoomCommand() {
    char answer[256];
    if (acedGetString(0, "\nZoom [Extents] <Extents>: ", answer, sizeof answer) != RTNORM)
        return;
    std::string a = mvk::toUpper(mvk::trim(answer));
    if (!a.empty() && a != "E" && a != "EXTENTS") {
        mvk::editorFrontEnd().answerRefused("\nZOOM knows E (extents).");
        return;
    }
    if (g_window)
        g_window->view()->zoomExtents();
}

int runWindow(const mvk::WindowOptions& options) {
    int argc = options.argc;
    QApplication app(argc, options.argv);
    QApplication::setApplicationName("morvek");
    mvk::qt::DrawingWindow window(options.lightBackground);
    g_window = &window;
    acedRegCmds->addCommand("MORVEK_WINDOW", "ZOOM", "ZOOM", 0, &zoomCommand);
    window.show();
    int rc = options.runSession ? options.runSession(window, options.context) : 0;
    window.sessionEnded();
    acedRegCmds->removeGroup("MORVEK_WINDOW");
    g_window = nullptr;
    return rc;
}

bool writePicture(AcDbDatabase& db, const std::string& path, int width, int height, std::string& error) {
    return mvk::qt::writePicture(db, path, width, height, error);
}

const mvk::WindowApi kApi{mvk::kWindowApiVersion, &writePicture, &runWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const mvk::WindowApi* morvekWindowApi() {
    return &kApi;
}
