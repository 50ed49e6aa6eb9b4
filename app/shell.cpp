#include "app/shell.h"

#include <strings.h>

#include <cstring>

#include "app/svg_export.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"

namespace mvk {

EditorFrontEnd::Input PendingInputFrontEnd::readInput(std::string_view prompt) {
    if (!pending_.empty()) {
        std::string answer = pending_.front();
        pending_.pop_front();
        inner_.print(prompt);
        inner_.print(answer);
        return {InputStatus::Line, answer};
    }
    return inner_.readInput(prompt);
}

namespace {

struct HostCommand {
    const char* name;
    const char* help;
};
constexpr HostCommand kHostCommands[] = {
    {"NEW", "open a new, empty drawing and make it current"},
    {"SAVE", "save the drawing as DXF (SAVE file.dxf), or a picture of it (SAVE file.svg)"},
    {"CLOSE", "close the current drawing without saving"},
    {"APPLOAD", "load a plug-in library by path (APPLOAD /path/ZTMorvek.so)"},
    {"APPUNLOAD", "unload a plug-in by name or path; it shuts down first"},
    {"HELP", "list the commands"},
    {"QUIT", "end the session (EXIT does the same)"},
};

}  // namespace

Shell::Shell(EditorFrontEnd& frontEnd, ShellOptions options) : input_(frontEnd), options_(options) {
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
        auto in = input_.readInput("\nCommand: ");
        if (in.status == EditorFrontEnd::InputStatus::End)
            break;
        if (in.status == EditorFrontEnd::InputStatus::Cancel) {
            input_.print("*Cancel*");
            continue;
        }
        std::string line(trim(in.text));
        if (line.empty()) {
            if (!options_.repeatOnEmpty || lastCommand_.empty())
                continue;
            line = lastCommand_;
        }
        if (!execute(line))
            break;
    }
    input_.print("\n");
    return failures_ > 0 ? 1 : 0;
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
        return false;
    lastCommand_ = name;
    bool handled = false;
    runHostCommand(upper, handled);
    if (!handled) {
        if (const AcEdCommand* cmd = acedRegCmds->lookupCmd(name.c_str())) {
            cmd->function();
        } else {
            acutPrintf("\nUnknown command \"%s\".  Type HELP for a list of commands.", upper.c_str());
            ++failures_;
        }
    }
    input_.clear();
    return true;
}

bool Shell::runHostCommand(const std::string& name, bool& handled) {
    handled = true;
    if (name == "NEW") {
        commandNew();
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
    } else {
        handled = false;
    }
    return handled;
}

void Shell::commandNew() {
    AcApDocument* doc = acDocManager->newDocument();
    acutPrintf("\n%s is the current drawing.", doc->docTitle().c_str());
}

void Shell::commandSave() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc) {
        acutPrintf("\nNo drawing is open.");
        ++failures_;
        return;
    }
    std::string fallback = doc->fileName().empty() ? doc->docTitle() + ".dxf" : doc->fileName();
    std::string prompt = "\nSave drawing as <" + fallback + ">: ";
    char answer[4096];
    int rc = acedGetString(1, prompt.c_str(), answer, sizeof answer);
    if (rc != RTNORM)
        return;
    std::string file(trim(answer));
    if (file.empty())
        file = fallback;
    auto endsWith = [&](const char* ext) {
        return file.size() >= 4 && strcasecmp(file.c_str() + file.size() - 4, ext) == 0;
    };
    if (endsWith(".svg")) {
        // A picture of the drawing; the drawing itself keeps its DXF name.
        std::string error;
        if (!writeSvg(*doc->database(), file, error)) {
            acutPrintf("\nCan't save the picture: %s", error.c_str());
            ++failures_;
            return;
        }
        acutPrintf("\nSaved %s.", file.c_str());
        return;
    }
    if (!endsWith(".dxf"))
        file += ".dxf";
    if (doc->database()->dxfOut(file.c_str()) != Acad::eOk) {
        ++failures_;
        return;
    }
    doc->setFileName(file);
    acutPrintf("\nSaved %s.", file.c_str());
}

void Shell::commandClose() {
    AcApDocument* doc = acDocManager->curDocument();
    if (!doc) {
        acutPrintf("\nNo drawing is open.");
        return;
    }
    std::string title = doc->docTitle();
    acDocManager->closeDocument(doc);
    acutPrintf("\n%s closed.", title.c_str());
    if (!acDocManager->curDocument()) {
        AcApDocument* fresh = acDocManager->newDocument();
        acutPrintf("\n%s is the current drawing.", fresh->docTitle().c_str());
    }
}

void Shell::commandAppLoad() {
    char path[4096];
    if (acedGetString(1, "\nPlug-in library to load: ", path, sizeof path) != RTNORM)
        return;
    std::string file(trim(path));
    if (file.empty())
        return;
    if (!acrxDynamicLinker->loadApp(file))
        ++failures_;
}

void Shell::commandAppUnload() {
    char name[4096];
    if (acedGetString(1, "\nPlug-in to unload (name or path): ", name, sizeof name) != RTNORM)
        return;
    std::string app(trim(name));
    if (app.empty())
        return;
    if (acrxDynamicLinker->unloadApp(app)) {
        acutPrintf("\n%s unloaded.", app.c_str());
    } else {
        ++failures_;
    }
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
        "\nfull; Enter takes the default; Esc or Ctrl+C cancels.");
}

}  // namespace mvk
