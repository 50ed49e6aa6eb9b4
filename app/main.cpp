// morvek: a small CAD host for the coupling add-in. It loads the plug-in, gives the user a
// command line (a terminal or a script) and saves drawings as DXF.
#include <dlfcn.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/audit_command.h"
#include "app/catalogue_sheet.h"
#include "app/draw_command.h"
#include "app/front_ends.h"
#include "app/serve_command.h"
#include "app/shell.h"
#include "app/slide_command.h"
#include "app/window_loader.h"
#include "platform/ap/documents.h"
#include "platform/db/database.h"
#include "platform/ed/editor.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"
#include "platform/win/command_line.h"
#include "platform/win/late_library.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"

namespace {

const char* kUsage =
    "usage: morvek [--window [--light] | --text] [-s SCRIPT.scr] [--plugin PATH|R14|R15|R16 | --no-plugin]\n"
    "              [--support DIR]... [DRAWING.dxf]\n"
    "       morvek catalogue ...    list, show, check and convert catalogues (morvek catalogue help)\n"
    "       morvek draw SPEC ...    draw one coupling; save it as DXF, SVG, PNG or PDF (morvek draw --help)\n"
    "       morvek draw --all DIR   every record of the catalogue in its three views (morvek draw --help)\n"
    "       morvek catalogue sheet -o FILE.pdf   the catalogue as a PDF, a page per record\n"
    "       morvek serve [--bind ADDRESS] [--port PORT]   the web configurator (morvek serve --help)\n"
    "       morvek slide ...        list, show and build slide libraries (morvek slide help)\n"
    "       morvek audit DRAWING.dxf...   what opening a drawing would repair or refuse; changes nothing\n"
    "       morvek --version\n"
    "\n"
    "  (no -s)          interactive: the drawing window when a display is there, else the\n"
    "                   terminal's command line (\"Command: \" prompt, HELP lists the commands)\n"
    "  --window         the drawing window (a display is needed); --light: on a light background\n"
    "  --text           the terminal's command line, even when a display is there\n"
    "  -s SCRIPT.scr    run a script (one input per line, \";\" starts a comment line), then quit;\n"
    "                   with --window it runs in the window, which stays open after it\n"
    "  --plugin PATH    the plug-in to load at start (default: the installed ZTMorvek.so); R14,\n"
    "                   R15 or R16 name the installed build for that host release (a file of\n"
    "                   that name is given as ./R14)\n"
    "  --no-plugin      start without a plug-in (load one later with APPLOAD)\n"
    "  --support DIR    look for support files (acadiso.lin) in DIR first\n"
    "  DRAWING.dxf      open the drawing at start (as OPEN does); SAVE writes it back\n"
    "  Long options take their value after a blank or after \"=\" (--plugin=PATH).\n"
    "\n"
    "Exit status: 0; 1 when a command of a script failed, an answer was refused or the start-up\n"
    "could not be done; 2 for a wrong command line.\n";

std::string programFolder() {
    char path[4096];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string file(path, n);
    return file.substr(0, file.find_last_of('/') + 1);
}

// The plug-in and its support files: beside the program in the build tree, in the module folder
// (MORVEK_MODULE_DIR, relative to the program's folder) when installed.
std::string moduleFolder() {
    const std::string here = programFolder();
    if (::access((here + "ZTMorvek.so").c_str(), F_OK) == 0)
        return here;
    return here + MORVEK_MODULE_DIR "/";
}

// The installed build for a host release, by its release name (R14, R15 for the 2000 family,
// R16 for 2004; in either letter case); the name as given when it is none of them.
std::string pluginForRelease(const std::string& name) {
    struct Build {
        const char* release;
        const char* file;
    };
    static const Build builds[] = {
        {"R14", "ZTMorvekR14.so"}, {"R15", "ZTMorvek.so"}, {"R16", "ZTMorvekR16.so"}};
    for (const Build& build : builds) {
        if (mvk::equalsNoCase(name, build.release))
            return moduleFolder() + build.file;
    }
    return name;
}

// Batch subcommands run a public function of the plug-in, loaded like any shared library.
int runPluginBatch(const std::string& plugin, const char* function, int argc, char** argv) {
    if (const std::string problem = mvk::nonRegularFileProblem(plugin); !problem.empty()) {
        std::fprintf(stderr, "morvek: error: can't load the plug-in %s: %s\n", plugin.c_str(),
                     mvk::visibleText(problem).c_str());
        return 1;
    }
    void* handle = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = ::dlerror();
        std::fprintf(stderr, "morvek: error: can't load the plug-in %s: %s\n", plugin.c_str(),
                     mvk::visibleText(why ? why : "").c_str());
        return 1;
    }
    using BatchMain = int (*)(int, char**);
    auto entry = reinterpret_cast<BatchMain>(::dlsym(handle, function));
    if (!entry) {
        std::fprintf(stderr, "morvek: error: the plug-in %s has no %s.\n", plugin.c_str(), function);
        ::dlclose(handle);
        return 1;
    }
    int rc = entry(argc, argv);
    ::dlclose(handle);
    return rc;
}

struct Session {
    bool loadPlugin = true;
    std::string plugin;
    bool startFailed = false;
    mvk::ScriptFrontEnd* script = nullptr;  // run first, visibly, when given
    std::string drawing;                    // opened at start when given
};

// The command loop in the window: the same shell as at the terminal, with the window's front end.
int runWindowSession(mvk::EditorFrontEnd& frontEnd, void* context) {
    auto& session = *static_cast<Session*>(context);
    mvk::ShellOptions options;
    options.interactive = true;
    std::optional<mvk::ScriptThenFrontEnd> scripted;
    if (session.script)
        scripted.emplace(*session.script, frontEnd);
    mvk::Shell shell(scripted ? static_cast<mvk::EditorFrontEnd&>(*scripted) : frontEnd, options);
    if (session.loadPlugin && !acrxDynamicLinker->loadApp(session.plugin))
        session.startFailed = true;
    if (!session.drawing.empty() && !shell.openDrawing(session.drawing))
        session.startFailed = true;
    int rc = shell.run();
    shell.shutdown();
    return rc;
}

}  // namespace

// The sanitizer builds check for leaks at exit. Fontconfig, which Qt's font lookup uses for
// pictures and the window, keeps what it parsed of its configuration for the life of the process:
// that is the library's cache, not a leak of ours.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
// Without a word about the suppression used: what morvek writes to standard error is what it
// has to say, in the sanitizer builds as in the others.
extern "C" __attribute__((visibility("default"), used)) const char* __lsan_default_options() {
    return "print_suppressions=0";
}

int main(int argc, char** argv) {
    // The user's locale, as the window's library takes it anyway when it starts: every mode of the
    // program then runs under the same one. Numbers never follow it (platform/win/number_chars.h):
    // a drawing, a catalogue or a settings file reads the same under every locale. The program
    // speaks English on the command line, and so do the system's messages it quotes.
    std::setlocale(LC_ALL, "");
    std::setlocale(LC_MESSAGES, "C");
    std::string script, plugin = moduleFolder() + "ZTMorvek.so";
    if (argc > 2 && std::strcmp(argv[1], "catalogue") == 0 && std::strcmp(argv[2], "sheet") == 0) {
        // The sheet draws every record and prints through the window library: the host runs it.
        acdbHostApplicationServices()->setSupportPath({moduleFolder(), moduleFolder() + "support/"});
        return mvk::runCatalogueSheet(argc - 2, argv + 2, plugin);
    }
    if (argc > 1 && std::strcmp(argv[1], "catalogue") == 0)
        return runPluginBatch(plugin, "ztCatalogueMain", argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "slide") == 0) {
        acdbHostApplicationServices()->setSupportPath({moduleFolder(), moduleFolder() + "support/"});
        return mvk::runSlideCommand(argc - 1, argv + 1, plugin);
    }
    if (argc > 1 && std::strcmp(argv[1], "serve") == 0) {
        acdbHostApplicationServices()->setSupportPath({moduleFolder(), moduleFolder() + "support/"});
        const std::string library = mvk::platformLibraryFolder() + mvk::kServeLibrary;
        mvk::LateLibrary serve(library.c_str());
        auto serveMain = serve.function<mvk::ServeMainFunction>(mvk::kServeMain);
        if (!serveMain) {
            std::fprintf(stderr, "morvek: error: %s\n", mvk::visibleText(serve.error()).c_str());
            return 1;
        }
        return serveMain(argc - 1, argv + 1, moduleFolder().c_str());
    }
    if (argc > 1 && std::strcmp(argv[1], "audit") == 0)
        return mvk::runAuditCommand(argc - 1, argv + 1);
    if (argc > 1 && std::strcmp(argv[1], "draw") == 0) {
        acdbHostApplicationServices()->setSupportPath({moduleFolder(), moduleFolder() + "support/"});
        return mvk::runDrawCommand(argc - 1, argv + 1, plugin);
    }
    bool loadPlugin = true, window = false, text = false, light = false;
    std::string drawing;
    std::vector<std::string> support;
    mvk::CommandLine line(kUsage);
    // Every option of the program's own takes a value that is not empty.
    auto needsValue = [](std::function<void(const std::string&)> use) {
        return [use](const std::string& name, const std::optional<std::string>& v) {
            if (!v || v->empty())
                return name + " needs a value";
            use(*v);
            return std::string();
        };
    };
    line.option({"-s", "--script"}, needsValue([&](const std::string& v) { script = v; }));
    line.option({"--plugin"}, needsValue([&](const std::string& v) { plugin = pluginForRelease(v); }));
    line.option({"--support"}, needsValue([&](const std::string& v) { support.push_back(v); }));
    line.flag({"--window"}, [&] { window = true; });
    line.flag({"--text"}, [&] { text = true; });
    line.flag({"--light"}, [&] { light = true; });
    line.flag({"--no-plugin"}, [&] { loadPlugin = false; });
    line.answer({"--version"}, [] { std::printf("morvek %s\n", MORVEK_VERSION); });
    std::vector<std::string> operands;
    if (const std::optional<int> rc = line.read(argc, argv, 1, operands))
        return *rc;
    for (const std::string& operand : operands) {
        if (operand.size() <= 4 || !drawing.empty() || !mvk::endsWithNoCase(operand, ".dxf"))
            return line.refuse("unknown argument \"" + operand + "\"");
        drawing = operand;
    }
    if (window && text)
        return line.refuse("--window and --text exclude each other");
    if (window && !mvk::displayAvailable()) {
        std::fprintf(stderr,
                     "morvek: error: --window needs a display, and none is there (DISPLAY and "
                     "WAYLAND_DISPLAY are not set); use the terminal's command line (--text)\n");
        return 2;
    }
    // Without a choice, a person at a display gets the window (or the terminal, when the window
    // library cannot be loaded).
    const bool windowAsked = window;
    if (!window && !text && script.empty() && mvk::displayAvailable() && ::isatty(STDIN_FILENO))
        window = true;

    // The host's support path: what the user named, then the plug-in's folder.
    support.push_back(moduleFolder());
    support.push_back(moduleFolder() + "support/");
    acdbHostApplicationServices()->setSupportPath(support);

    const mvk::WindowApi* api = nullptr;
    if (window) {
        std::string error;
        api = mvk::loadWindowLibrary(error);
        if (!api && windowAsked) {
            std::fprintf(stderr, "morvek: error: %s\n", mvk::visibleText(error).c_str());
            return 1;
        }
        if (!api)
            std::fprintf(stderr, "morvek: %s; the terminal's command line follows\n",
                         mvk::visibleText(error).c_str());
    }
    if (api) {
        Session session{loadPlugin, plugin, false, nullptr, drawing};
        // A script runs in the window, visibly, and the window stays open after it.
        std::unique_ptr<mvk::ScriptFrontEnd> scriptInWindow;
        if (!script.empty()) {
            std::string error;
            scriptInWindow = std::make_unique<mvk::ScriptFrontEnd>(script, error);
            if (!error.empty()) {
                std::fprintf(stderr, "morvek: error: %s\n", mvk::visibleText(error).c_str());
                return 1;
            }
            session.script = scriptInWindow.get();
        }
        mvk::WindowOptions options;
        options.argc = argc > 0 ? 1 : 0;
        options.argv = argv;
        options.lightBackground = light;
        options.runSession = &runWindowSession;
        options.context = &session;
        int rc = api->runWindow(options);
        return session.startFailed ? 1 : rc;
    }

    std::unique_ptr<mvk::EditorFrontEnd> frontEnd;
    const bool fromScript = !script.empty();
    bool interactive = false;
    std::function<bool()> inputFailed;
    if (fromScript) {
        std::string error;
        auto sfe = std::make_unique<mvk::ScriptFrontEnd>(script, error);
        if (!error.empty()) {
            std::fprintf(stderr, "morvek: error: %s\n", mvk::visibleText(error).c_str());
            return 1;
        }
        inputFailed = [p = sfe.get()] { return p->inputFailed(); };
        frontEnd = std::move(sfe);
    } else {
        auto tfe = std::make_unique<mvk::TerminalFrontEnd>();
        interactive = tfe->interactive();
        inputFailed = [p = tfe.get()] { return p->inputFailed(); };
        frontEnd = std::move(tfe);
    }

    mvk::ShellOptions options;
    options.interactive = interactive;
    mvk::Shell shell(*frontEnd, options);
    bool startFailed = false;
    if (loadPlugin && !acrxDynamicLinker->loadApp(plugin))
        startFailed = true;
    if (!drawing.empty() && !shell.openDrawing(drawing))
        startFailed = true;
    int rc = shell.run();
    shell.shutdown();
    return startFailed || inputFailed() ? 1 : rc;
}
