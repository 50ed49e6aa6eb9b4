// The window library's entry: pictures and the window for the host program.
#include <QApplication>
#include <clocale>

#include "window/drawing_window.h"
#include "window/qt_picture.h"
#include "window/window_api.h"

namespace {

int runWindow(const mvk::WindowOptions& options) {
    int argc = options.argc;
    QApplication app(argc, options.argv);
    // Qt sets the whole C locale from the environment here, as the host did at start. Numbers do
    // not depend on it; the command line's messages stay English as at the terminal.
    std::setlocale(LC_MESSAGES, "C");
    QApplication::setApplicationName("morvek");
    mvk::qt::DrawingWindow window(options.lightBackground);
    window.show();
    int rc = options.runSession ? options.runSession(window, options.context) : 0;
    window.sessionEnded();
    return rc;
}

bool writePicture(AcDbDatabase& db, const std::string& path, int width, int height, std::string& error) {
    return mvk::qt::writePicture(db, path, width, height, error);
}

bool writeSheet(const std::string& path, int pageCount, mvk::SheetPageFunction page, void* context,
                std::string& error) {
    return mvk::qt::writeSheet(path, pageCount, page, context, error);
}

const mvk::WindowApi kApi{mvk::kWindowApiVersion, &writePicture, &runWindow, &writeSheet};

}  // namespace

extern "C" __attribute__((visibility("default"))) const mvk::WindowApi* morvekWindowApi() {
    return &kApi;
}
