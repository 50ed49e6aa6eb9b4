#include "app/shell.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/selection.h"
#include "app/window_loader.h"
#include "picture/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/db/dxf_audit.h"
#include "platform/db/opened.h"
#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "platform/ui/menus.h"
#include "platform/win/text.h"

namespace mvk {

EditorFrontEnd::Input PendingInputFrontEnd::readInput(const InputRequest& request) {
    if (!pending_.empty()) {
        std::string answer = pending_.front();
        pending_.pop_front();
        inner().print(request.prompt);
        inner().print(answer);
        return {InputStatus::Line, answer};
    }
    if (!macro_.empty()) {
        std::optional<std::string> line = macro_.front();
        macro_.pop_front();
        if (line) {
            inner().print(request.prompt);
            inner().print(*line);
            return {InputStatus::Line, *line};
        }
    }
    Input in = inner().readInput(request);
    macroChain_ = 0;
    if (in.status == InputStatus::Cancel || in.status == InputStatus::End)
        macro_.clear();  // the rest of a menu macro goes with the command it was typing into
    return in;
}

namespace {

// The rubber band of a selection box, for as long as its other corner is asked for.
class RubberBandScope {
public:
    RubberBandScope(EditorFrontEnd& frontEnd, const AcGePoint2d& corner, EditorFrontEnd::BoxKind kind)
        : frontEnd_(frontEnd) {
        frontEnd_.beginRubberBand(corner.x, corner.y, kind);
    }
    ~RubberBandScope() { frontEnd_.endRubberBand(); }
    RubberBandScope(const RubberBandScope&) = delete;
    RubberBandScope& operator=(const RubberBandScope&) = delete;

private:
    EditorFrontEnd& frontEnd_;
};

struct HostCommand {
    const char* name;
    const char* help;
};
constexpr HostCommand kHostCommands[] = {
    {"NEW", "open a new, empty drawing and make it current"},
    {"OPEN", "open a DXF drawing and make it current (OPEN file.dxf); SAVE writes it back"},
    {"SAVE", "save the drawing as DXF (SAVE file.dxf), or a picture of it (SAVE file.svg|png|pdf)"},
    {"CLOSE", "close the current drawing (at a terminal it asks before unsaved changes go)"},
    {"APPLOAD", "load a plug-in library by path (APPLOAD /path/ZTMorvek.so)"},
    {"APPUNLOAD", "unload a plug-in by name or path; it shuts down first"},
    {"HELP", "list the commands"},
    {"MENU", "list the menu bar (MENU), a menu's items (MENU MORVEK), or choose one (MENU MORVEK 1)"},
    {"UNDO", "take back the last commands (UNDO 3 takes back three; U takes back one)"},
    {"REDO", "do again what UNDO took back"},
    {"ERASE", "erase entities: pick them, box them (left to right: inside; right to left: crossing), L, ALL"},
    {"ZOOM", "zoom the window's view: Extents, In, Out or a scale factor (the wheel zooms about the cursor)"},
    {"QUIT", "end the session (EXIT does the same; at a terminal it asks before unsaved changes go)"},
};

}  // namespace

Shell::Shell(EditorFrontEnd& frontEnd, ShellOptions options) : input_(frontEnd), options_(options) {
    input_.setScripted(!options_.interactive);
    previous_ = setEditorFrontEnd(&input_);
    if (!acDocManager->curDocument())
        acDocManager->newDocument();
}

Shell::~Shell() {
    shutdown();
    setEditorFrontEnd(previous_);
}

void Shell::shutdown() {
    if (shutDown_)
        return;
    shutDown_ = true;
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
}

int Shell::run() {
    while (true) {
        auto in = input_.readInput(InputRequest::commandPrompt("\nCommand: "));
        if (in.status == EditorFrontEnd::InputStatus::End) {
            // The end of the input ends the session like QUIT, and asks the same question.
            if (!options_.interactive || mayQuit())
                break;
            continue;
        }
        if (in.status == EditorFrontEnd::InputStatus::Cancel) {
            input_.print("*Cancel*");
            continue;
        }
        if (in.status != EditorFrontEnd::InputStatus::Line)
            continue;  // a key (Shift) means nothing at "Command: "
        std::string line(trim(in.text));
        if (line.empty()) {
            if (!options_.interactive || lastCommand_.empty())
                continue;
            line = lastCommand_;
        }
        if (!execute(line))
            break;
    }
    input_.print("\n");
    if (options_.interactive)
        return 0;
    return failures_ > 0 || input_.refusals() > 0 || input_.errors() > 0 ? 1 : 0;
}

bool Shell::execute(const std::string& commandLine) {
    std::string_view line = trim(commandLine);
    if (line.empty())
        return true;
    std::size_t blank = line.find_first_of(" \t");
    std::string name(line.substr(0, blank));
    std::string rest = blank == std::string_view::npos ? "" : std::string(trim(line.substr(blank)));
    input_.clear();
    if (!rest.empty())
        input_.push(rest);

    std::string upper = toUpper(name);
    if (upper == "QUIT" || upper == "EXIT")
        return !mayQuit();
    lastCommand_ = name;
    // Whether a drawing needs saving is what it holds, not whether a command opened it for
    // write: one that changed nothing leaves it as it was.
    for (AcApDocument* doc : acDocManager->documents())
        doc->commandStarts();
    // Each command is one step of the drawing's undo history (UNDO and REDO walk it).
    const bool walksHistory = upper == "UNDO" || upper == "U" || upper == "REDO";
    if (AcApDocument* doc = acDocManager->curDocument(); doc && !walksHistory)
        doc->database()->beginUndoStep(upper);
    bool handled = false;
    runHostCommand(upper, handled);
    if (!handled) {
        if (const AcEdCommand* cmd = acedRegCmds->lookupCmd(name.c_str())) {
            cmd->function();
        } else {
            fail("\nUnknown command \"" + upper + "\".  Type HELP for a list of commands.");
        }
    }
    for (AcApDocument* doc : acDocManager->documents()) {
        doc->database()->endUndoStep();
        doc->commandEnded();
    }
    input_.clear();
    return true;
}

bool Shell::runHostCommand(const std::string& name, bool& handled) {
    handled = true;
    if (name == "NEW") {
        commandNew();
    } else if (name == "OPEN") {
        commandOpen();
    } else if (name == "SAVE") {
        commandSave();
    } else if (name == "CLOSE") {
        commandClose();
    } else if (name == "APPLOAD") {
        commandAppLoad();
    } else if (name == "APPUNLOAD") {
        commandAppUnload();
    } else if (name == "HELP" || name == "?") {
        commandHelp();
    } else if (name == "MENU") {
        commandMenu();
    } else if (name == "UNDO" || name == "U") {
        commandUndo(name);
    } else if (name == "REDO") {
        commandRedo();
    } else if (name == "ERASE") {
        commandErase();
    } else if (name == "ZOOM") {
        commandZoom();
    } else {
        handled = false;
    }
    return handled;
}

// ZOOM: Extents shows the whole drawing, In and Out zoom twice and half as close about the
// middle of the view, a number zooms by that factor. The front end that has a view zooms it;
// without one (a terminal, a script) there is nothing to zoom, which is said as a failure.
void Shell::commandZoom() {
    acedInitGet(RSG_NOZERO | RSG_NONEG, "Extents In Out");
    double factor = 0;
    const int status = acedGetReal("\nZoom [Extents/In/Out] or scale factor <Extents>: ", &factor);
    if (status == RTCAN || status == RTERROR || status == RTREJ)
        return;
    if (status == RTKWORD) {
        char keyword[32] = "";
        acedGetInput(keyword, sizeof keyword);
        const std::string k = keyword;
        factor = k == "In" ? 2.0 : k == "Out" ? 0.5 : 0.0;
    } else if (status == RTNONE) {
        factor = 0;
    } else if (!(factor > 0) || !std::isfinite(factor)) {
        input_.answerRefused("\nThe scale factor must be a number above 0.");
        return;
    }
    if (!input_.zoomView(factor))
        fail("\nCan't zoom: there is no drawing view here (morvek --window has one).\n");
}

namespace {
// A command's answer that may hold blanks (a file name), without the blanks around it; nothing
// when the prompt was cancelled.
std::optional<std::string> askLine(const char* prompt) {
    char answer[4096];
    if (acedGetString(1, prompt, answer, sizeof answer) != RTNORM)
        return std::nullopt;
    return std::string(trim(answer));
}
}  // namespace

void Shell::commandNew() {
    AcApDocument* doc = acDocManager->newDocument();
    acutPrintf("\n%s is the current drawing.", doc->docTitle().c_str());
}

void Shell::commandOpen() {
    std::optional<std::string> answer = askLine("\nDrawing to open (.dxf): ");
    if (!answer)
        return;
    std::string file = *answer;
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = std::string(trim(file.substr(1, file.size() - 2)));
    if (file.empty())
        return;
    openDrawing(file);
}

bool Shell::openDrawing(const std::string& file) {
    // The reason is one whole line of the error output: the command line's own line is ended
    // first, where it is being written.
    auto refuse = [&](const std::string& why) {
        input_.print("\n");
        fail("Can't open " + file + ": " + why + "\n");
        return false;
    };
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        return refuse("it is a folder.");
    std::string error;
    mvk::db::DxfReport report;
    std::unique_ptr<AcDbDatabase> db = AcDbDatabase::readDxf(file.c_str(), error, &report);
    if (!db)
        return refuse(error);
    // What was repaired (a save writes it so) and what of the file was left out.
    for (const mvk::db::DxfFinding& finding : report.findings)
        acutPrintf("\n%s: %s", file.c_str(), finding.text.c_str());
    AcApDocument* doc = acDocManager->openDocument(std::move(db), file);
    acutPrintf("\n%s is the current drawing.", doc->docTitle().c_str());
    return true;
}

void Shell::fail(const std::string& message) {
    input_.printError(message);
    ++failures_;
}

namespace {

// What SAVE writes, by the file name's extension.
enum class SaveFormat { Dxf, Svg, Png, Pdf };

// Checks a file name given to SAVE and completes it: surrounding quotes go (a name with blanks
// may be quoted), a name without an extension gets ".dxf". Returns the message that refuses it,
// or nothing.
std::optional<std::string> checkSaveName(std::string& file, SaveFormat& format) {
    namespace fs = std::filesystem;
    if (file.size() >= 2 && file.front() == '"' && file.back() == '"')
        file = std::string(trim(file.substr(1, file.size() - 2)));
    if (file.empty())
        return "\nGive a file name to save to.";
    if (file.find('"') != std::string::npos)
        return "\nA file name can't hold a quote (\").";
    for (unsigned char c : file)
        if (c < 0x20 || c == 0x7F)
            return "\nA file name can't hold control characters.";
    const fs::path path(file);
    const std::string leaf = path.filename().string();
    std::error_code ec;
    if (leaf.empty() || leaf == "." || leaf == ".." || fs::is_directory(path, ec))
        return "\n\"" + file + "\" is a folder: give the name of the file to save, e.g. " +
               (fs::path(file) / "drawing.dxf").lexically_normal().string() + ".";
    const std::size_t dot = leaf.rfind('.');
    std::string ext = dot == std::string::npos || dot == 0 ? "" : toUpper(leaf.substr(dot));
    if (ext.empty()) {
        file += ".dxf";
        ext = ".DXF";
        if (fs::is_directory(file, ec))
            return "\n\"" + file + "\" is a folder: give the name of the file to save.";
    }
    if (ext == ".DXF") {
        format = SaveFormat::Dxf;
    } else if (ext == ".SVG") {
        format = SaveFormat::Svg;
    } else if (ext == ".PNG") {
        format = SaveFormat::Png;
    } else if (ext == ".PDF") {
        format = SaveFormat::Pdf;
    } else {
        return "\nCan't save as " + leaf.substr(dot) +
               ": SAVE writes .dxf (the drawing) or .svg, .png or .pdf (a picture of it).";
    }
    return std::nullopt;
}

}  // namespace

void Shell::commandSave() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc) {
        fail("\nNo drawing is open.");
        return;
    }
    std::string fallback = doc->fileName().empty() ? doc->docTitle() + ".dxf" : doc->fileName();
    std::string prompt = "\nSave drawing as <" + fallback + ">: ";
    std::optional<std::string> answer = askLine(prompt.c_str());
    if (!answer)
        return;
    std::string file = answer->empty() ? fallback : *answer;
    SaveFormat format = SaveFormat::Dxf;
    if (auto refused = checkSaveName(file, format)) {
        fail(*refused);
        return;
    }
    if (!mayReplace(file, format == SaveFormat::Dxf ? doc->fileName() : std::string()))
        return;
    if (format != SaveFormat::Dxf) {
        // A picture of the drawing; the drawing itself keeps its DXF name. PNG and PDF come
        // from the window library, loaded now if it was not.
        std::string error;
        bool written = false;
        if (format == SaveFormat::Svg) {
            written = writeSvg(*doc->database(), file, error);
        } else if (const WindowApi* api = loadWindowLibrary(error)) {
            written = api->writePicture(*doc->database(), file, 0, 0, error);
        }
        if (!written) {
            fail("\nCan't save the picture: " + error);
            return;
        }
        acutPrintf("\nSaved %s.", file.c_str());
        return;
    }
    saveDrawing(doc, file);
}

bool Shell::saveDrawing(AcApDocument* doc, const std::string& file) {
    if (doc->database()->dxfOut(file.c_str()) != Acad::eOk) {
        ++failures_;
        return false;
    }
    // Saved as a file, the drawing is that file: named by it, and saved there next time.
    doc->setFileName(file);
    doc->setDocTitle(std::filesystem::path(file).filename().string());
    doc->markSaved();
    acutPrintf("\nSaved %s.", file.c_str());
    return true;
}

bool Shell::mayReplace(const std::string& file, const std::string& ownFile) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(file, ec))
        return true;
    // The drawing's own file is saved over without a question: that is what SAVE is for.
    if (!ownFile.empty() && fs::equivalent(file, ownFile, ec))
        return true;
    // Anything else already there (another drawing, a picture) is somebody's work. A person is
    // asked; a script must answer the question on its next line, so that a script that did not
    // expect the file never writes over it.
    const std::string prompt = "\n" + file + " already exists. Replace it? [Yes/No] <No>: ";
    const PromptKeywordsScope offered("Yes No");
    while (true) {
        auto in = input_.readInput(prompt);
        if (in.status == EditorFrontEnd::InputStatus::End) {
            fail("\n" + file + " already exists and nobody answered whether to replace it: not saved.");
            return false;
        }
        if (in.status == EditorFrontEnd::InputStatus::Cancel) {
            input_.print("*Cancel*");
            return false;
        }
        if (in.status != EditorFrontEnd::InputStatus::Line)
            continue;
        const std::string a = toUpper(trim(in.text));
        if (a == "Y" || a == "YES")
            return true;
        if (a.empty() || a == "N" || a == "NO") {
            input_.print("\nNot saved; " + file + " is left as it was.");
            return false;
        }
        input_.answerRefused("\nAnswer Y (replace " + file + ") or N (keep it).");
        if (!options_.interactive)
            return false;
    }
}

bool Shell::mayDiscard(AcApDocument* doc) {
    if (!options_.interactive || !doc->isModified())
        return true;
    // A window asks in a dialog: save (then close), discard, or keep everything open.
    const EditorFrontEnd::SaveChanges asked = input_.askSaveChanges(doc->docTitle(), doc->fileName());
    switch (asked.choice) {
        case EditorFrontEnd::SaveChoice::Save: {
            std::string file = asked.fileName.empty() ? doc->fileName() : asked.fileName;
            SaveFormat format = SaveFormat::Dxf;
            if (auto refused = checkSaveName(file, format)) {
                fail(*refused);
                return false;
            }
            if (format != SaveFormat::Dxf) {
                fail("\n" + doc->docTitle() + " is saved as a drawing (.dxf), not as " + file + ".");
                return false;
            }
            // A save that fails keeps the drawing open, with its changes.
            return saveDrawing(doc, file);
        }
        case EditorFrontEnd::SaveChoice::Discard:
            return true;
        case EditorFrontEnd::SaveChoice::Cancel:
            return false;
        case EditorFrontEnd::SaveChoice::AskAtCommandLine:
            break;
    }
    const std::string prompt =
        "\n" + doc->docTitle() + " has changes that are not saved. Discard them? [Yes/No] <No>: ";
    const PromptKeywordsScope offered("Yes No");
    while (true) {
        auto in = input_.readInput(prompt);
        if (in.status == EditorFrontEnd::InputStatus::End)
            return true;  // nobody is left to answer
        if (in.status == EditorFrontEnd::InputStatus::Cancel) {
            input_.print("*Cancel*");
            return false;
        }
        if (in.status != EditorFrontEnd::InputStatus::Line)
            continue;
        const std::string a = toUpper(trim(in.text));
        if (a.empty() || a == "N" || a == "NO")
            return false;
        if (a == "Y" || a == "YES")
            return true;
        input_.answerRefused("\nAnswer Y (discard the changes) or N (keep the drawing open).");
    }
}

bool Shell::mayQuit() {
    // The drawing in view first: the one the user is looking at when asked.
    std::vector<AcApDocument*> docs = acDocManager->documents();
    std::stable_partition(docs.begin(), docs.end(),
                          [](AcApDocument* doc) { return doc == acDocManager->curDocument(); });
    for (AcApDocument* doc : docs)
        if (!mayDiscard(doc))
            return false;
    return true;
}

void Shell::commandClose() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc) {
        acutPrintf("\nNo drawing is open.");
        return;
    }
    if (!mayDiscard(doc))
        return;
    std::string title = doc->docTitle();
    acDocManager->closeDocument(doc);
    acutPrintf("\n%s closed.", title.c_str());
    if (!acDocManager->curDocument()) {
        AcApDocument* fresh = acDocManager->newDocument();
        acutPrintf("\n%s is the current drawing.", fresh->docTitle().c_str());
    }
}

void Shell::commandAppLoad() {
    const std::optional<std::string> file = askLine("\nPlug-in library to load: ");
    if (!file || file->empty())
        return;
    if (!acrxDynamicLinker->loadApp(*file))
        ++failures_;
}

void Shell::commandAppUnload() {
    const std::optional<std::string> answer = askLine("\nPlug-in to unload (name or path): ");
    if (!answer)
        return;
    const std::string& app = *answer;
    if (app.empty())
        return;
    if (acrxDynamicLinker->unloadApp(app)) {
        acutPrintf("\n%s unloaded.", app.c_str());
    } else {
        ++failures_;
    }
}

namespace {

// The items of a menu as MENU lists and chooses them: numbered from 1 without the separators,
// so that the number shown is the number that chooses; "2.1" is the first item of the second
// item's submenu.
const ui::MenuItem* numberedItem(const std::vector<ui::MenuItem>& items, std::size_t number) {
    for (const ui::MenuItem& item : items)
        if (!item.separator && --number == 0)
            return &item;
    return nullptr;
}

void listMenuItems(const std::vector<ui::MenuItem>& items, const std::string& prefix, int depth) {
    std::size_t number = 0;
    for (const ui::MenuItem& item : items) {
        if (item.separator) {
            acutPrintf("\n%*s      ----", depth * 2, "");
            continue;
        }
        const std::string shown = prefix + std::to_string(++number);
        acutPrintf("\n%*s  %2s  %-28s %s%s", depth * 2, "", shown.c_str(), ui::shownLabel(item.label).c_str(),
                   item.macro.c_str(), item.grayed ? "  (unavailable)" : "");
        if (!item.items.empty())
            listMenuItems(item.items, shown + ".", depth + 1);
    }
}

}  // namespace

void Shell::commandMenu() {
    ui::HostMenus& menus = ui::HostMenus::instance();
    const auto bar = menus.bar();
    // MENU [menu [item]]: the menu by its title or position on the bar, the item by its number.
    // Typed on the command line, "MENU MORVEK" lists the menu's items and ends; a menu named at
    // the prompt (by hand, or by a macro, whose blanks are Enter) is asked its item number.
    const bool onCommandLine = input_.hasPending();
    auto in = input_.readInput("\nMenu (title or number, Enter lists the menu bar): ");
    std::string which(trim(in.text));
    std::string number;
    bool numberGiven = false;
    if (std::size_t blank = which.find_first_of(" \t"); blank != std::string::npos) {
        number = std::string(trim(std::string_view(which).substr(blank)));
        numberGiven = true;
        which.resize(blank);
    }
    if (in.status != EditorFrontEnd::InputStatus::Line || which.empty()) {
        if (bar.empty())
            acutPrintf("\nThe menu bar is empty.");
        for (std::size_t i = 0; i < bar.size(); ++i)
            acutPrintf("\n  %2zu  %s", i + 1, bar[i].title.c_str());
        return;
    }
    std::size_t menu = bar.size();
    for (std::size_t i = 0; i < bar.size(); ++i)
        if (toUpper(bar[i].title) == toUpper(which) || std::to_string(i + 1) == which)
            menu = i;
    if (menu == bar.size() || bar[menu].group < 0) {
        fail("\nThere is no menu \"" + which + "\" on the menu bar.");
        return;
    }
    const ui::PopupMenu& popup = menus.groups()[static_cast<std::size_t>(bar[menu].group)]
                                     .popups[static_cast<std::size_t>(bar[menu].popup)];
    if (!numberGiven && !onCommandLine) {
        auto choice = input_.readInput("\nItem number (Enter lists the items): ");
        if (choice.status == EditorFrontEnd::InputStatus::Line)
            number = std::string(trim(choice.text));
    }
    if (number.empty()) {
        // The menu's items, numbered as MENU title N chooses them.
        acutPrintf("\n%s", bar[menu].title.c_str());
        listMenuItems(popup.items, "", 0);
        return;
    }
    const ui::MenuItem* item = nullptr;
    const std::vector<ui::MenuItem>* items = &popup.items;
    std::size_t at = 0;
    while (at <= number.size()) {  // "2.1" chooses the first item of the second item's submenu
        std::size_t dot = number.find('.', at);
        std::string part = number.substr(at, dot == std::string::npos ? std::string::npos : dot - at);
        if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string::npos) {
            fail("\n\"" + number + "\" is not an item number of the menu " + bar[menu].title + ".");
            return;
        }
        item = items ? numberedItem(*items, static_cast<std::size_t>(std::stoul(part))) : nullptr;
        items = item ? &item->items : nullptr;
        if (dot == std::string::npos)
            break;
        at = dot + 1;
    }
    if (!item || item->grayed || !item->items.empty()) {
        fail("\nThe menu " + bar[menu].title + " has no item " + number + " to choose.");
        return;
    }
    // Menu items may choose others (a macro "MENU MORVEK 2"), but not without end.
    constexpr int kMaxMacroChain = 16;
    if (input_.macroChain() >= kMaxMacroChain) {
        input_.clearMacro();
        fail("\nThe menu " + bar[menu].title + " item " + number + " chooses menu items without end (" +
             std::to_string(kMaxMacroChain) + " in a row with no input between); it is not run.");
        return;
    }
    ui::MacroInput macro = ui::splitMenuMacro(item->macro);
    input_.pushMacro(std::move(macro.lines));
}

void Shell::commandUndo(const std::string& name) {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc)
        return;
    AcDbDatabase& db = *doc->database();
    int count = 1;
    if (name == "UNDO") {
        const std::string prompt = "\nNumber of commands to take back <1>: ";
        while (true) {
            auto in = input_.readInput(prompt);
            if (in.status == EditorFrontEnd::InputStatus::Cancel) {
                input_.print("*Cancel*");
                return;
            }
            if (in.status != EditorFrontEnd::InputStatus::Line)
                return;
            const std::string_view answer = trim(in.text);
            if (answer.empty())
                break;
            const std::optional<int> n = parseInt(answer);
            if (n && *n >= 1) {
                count = *n;
                break;
            }
            input_.answerRefused("\nGive a whole number of commands, 1 or more.");
            if (!options_.interactive)
                return;
        }
    }
    int undone = 0;
    for (; undone < count; ++undone) {
        const std::string what = db.nextUndoName();
        if (!db.undo())
            break;
        acutPrintf("\n%s taken back.", what.c_str());
    }
    if (undone < count)
        acutPrintf(undone == 0 ? "\nThere is nothing to take back." : "\nEverything has been taken back.");
}

void Shell::commandRedo() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc)
        return;
    AcDbDatabase& db = *doc->database();
    const std::string what = db.nextRedoName();
    if (db.redo())
        acutPrintf("\n%s done again.", what.c_str());
    else
        acutPrintf("\nThere is nothing to do again.");
}

void Shell::commandErase() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc)
        return;
    AcDbDatabase& db = *doc->database();
    std::vector<AcDbObjectId> picked;
    auto take = [&](std::vector<AcDbObjectId> found) {
        found = withTheirGroups(db, found);
        std::size_t added = 0;
        for (const AcDbObjectId& id : found)
            if (std::find(picked.begin(), picked.end(), id) == picked.end()) {
                picked.push_back(id);
                ++added;
            }
        acutPrintf("\n%zu found, %zu selected.", found.size(), picked.size());
        (void)added;
    };
    const PromptKeywordsScope offered("Window Crossing Last ALL");
    while (true) {
        auto in = input_.readInput("\nSelect objects or [Window/Crossing/Last/ALL]: ");
        if (in.status == EditorFrontEnd::InputStatus::Cancel) {
            input_.print("*Cancel*");
            return;
        }
        if (in.status == EditorFrontEnd::InputStatus::End)
            return;
        if (in.status != EditorFrontEnd::InputStatus::Line)
            continue;
        const std::string answer = toUpper(trim(in.text));
        if (answer.empty())
            break;
        // A box by its two corners: "Window" keeps what lies inside, "Crossing" also what
        // crosses it; a box begun on empty space is a window drawn left to right and a crossing
        // drawn right to left.
        auto box = [&](std::optional<AcGePoint2d> first, int mode) -> bool {
            if (!first) {
                auto corner = input_.readInput("\nFirst corner: ");
                auto p = corner.status == EditorFrontEnd::InputStatus::Line ? parsePoint(corner.text, nullptr)
                                                                            : std::nullopt;
                if (!p) {
                    if (corner.status == EditorFrontEnd::InputStatus::Line)
                        input_.answerRefused("\nA corner is a point x,y.");
                    return false;
                }
                first = AcGePoint2d(p->x, p->y);
            }
            const auto kind = mode == 0   ? EditorFrontEnd::BoxKind::ByDirection
                              : mode == 2 ? EditorFrontEnd::BoxKind::Crossing
                                          : EditorFrontEnd::BoxKind::Window;
            const EditorFrontEnd::Input other = [&] {
                const RubberBandScope band(input_, *first, kind);
                return input_.readInput("\nOther corner: ");
            }();
            auto q = other.status == EditorFrontEnd::InputStatus::Line ? parsePoint(other.text, nullptr)
                                                                       : std::nullopt;
            if (!q) {
                if (other.status == EditorFrontEnd::InputStatus::Line)
                    input_.answerRefused("\nA corner is a point x,y.");
                return false;
            }
            const AcGePoint2d second(q->x, q->y);
            const bool crossing = mode == 0 ? second.x < first->x : mode == 2;
            take(entitiesInBox(db, *first, second, crossing));
            return true;
        };
        if (answer == "W" || answer == "WINDOW") {
            if (!box(std::nullopt, 1) && !options_.interactive)
                return;
        } else if (answer == "C" || answer == "CROSSING") {
            if (!box(std::nullopt, 2) && !options_.interactive)
                return;
        } else if (answer == "L" || answer == "LAST") {
            const AcDbObjectId last = lastEntity(db);
            take(last.isNull() ? std::vector<AcDbObjectId>{} : std::vector<AcDbObjectId>{last});
        } else if (answer == "ALL") {
            take(allEntities(db));
        } else if (auto p = parsePoint(answer, nullptr)) {
            const AcGePoint2d at(p->x, p->y);
            const AcDbObjectId hit = entityAt(db, at, input_.pickAperture());
            if (!hit.isNull())
                take({hit});
            else if (!box(at, 0) && !options_.interactive)
                return;
        } else {
            input_.answerRefused(
                "\nPick an entity, give a box's corner, or W, C, L, ALL; Enter ends the selection.");
            if (!options_.interactive)
                return;
        }
    }
    std::size_t erased = 0;
    for (const AcDbObjectId& id : picked) {
        db::Opened<AcDbEntity> entity(id, AcDb::kForWrite);
        if (entity && entity->erase() == Acad::eOk)
            ++erased;
    }
    acutPrintf("\n%zu erased.", erased);
}

void Shell::commandHelp() {
    acutPrintf("\nHost commands:");
    for (const auto& c : kHostCommands)
        acutPrintf("\n  %-10s %s", c.name, c.help);
    auto cmds = acedRegCmds->commands();
    if (!cmds.empty()) {
        acutPrintf("\nPlug-in commands:");
        for (const AcEdCommand* c : cmds)
            acutPrintf("\n  %-10s (group %s)", c->globalName.c_str(), c->group.c_str());
    }
    acutPrintf(
        "\nAnswers to prompts: points as x,y or x,y,z, numbers, keywords by their capital letters or in"
        "\nfull; Enter takes the default; Esc or Ctrl+C cancels; Up and Down recall earlier lines.");
}

}  // namespace mvk
