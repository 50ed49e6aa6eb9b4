// What the host program asks of the window library (libmorvek_window.so, everything Qt): raster
// and PDF pictures of a drawing, and the drawing window. The host loads the library with dlopen
// only when one of these is asked for, so that batch work never loads Qt.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "picture/dimension.h"

class AcDbDatabase;

namespace mvk {
class EditorFrontEnd;

struct WindowOptions {
    int argc = 0;
    char** argv = nullptr;
    bool lightBackground = false;
    // Runs the host's command loop with the window's front end until QUIT; its exit status.
    int (*runSession)(EditorFrontEnd& frontEnd, void* context) = nullptr;
    void* context = nullptr;
};

// One page of a catalogue sheet: a record's views and its figures.
struct SheetPage {
    std::string title;                                         // the spec code the views show
    std::string subtitle;                                      // what it is: type, style, size
    std::vector<std::pair<std::string, AcDbDatabase*>> views;  // name ("Front"), drawing
    std::vector<std::pair<std::string, std::string>> figures;  // label, value
    // Each view's dimension lines, by the index of its view (fewer entries: none for the rest).
    std::vector<std::vector<picture::Dimension>> dimensions;
};
// Fills page `index` (0 to pageCount - 1); false, with why, stops the sheet. The drawings it
// names stay open until the next call.
using SheetPageFunction = bool (*)(int index, SheetPage& page, std::string& error, void* context);

struct WindowApi {
    int version;  // kWindowApiVersion of the library's build
    // Writes a picture of the drawing's visible entities on white paper, whole or not at all:
    // PNG (width pixels wide, height pixels high; 0 for either keeps the drawing's proportions)
    // or PDF, by the file name's extension. False, and why, when it cannot.
    bool (*writePicture)(AcDbDatabase& db, const std::string& path, int width, int height,
                         std::string& error);
    // Opens the window and runs the session in it; the exit status.
    int (*runWindow)(const WindowOptions& options);
    // Writes a PDF of pageCount A4 pages, each filled by `page` just before it is drawn, whole
    // or not at all. False, and why, when it cannot.
    bool (*writeSheet)(const std::string& path, int pageCount, SheetPageFunction page, void* context,
                       std::string& error);
};

constexpr int kWindowApiVersion = 3;

}  // namespace mvk

// The library's one entry.
extern "C" const mvk::WindowApi* morvekWindowApi();
