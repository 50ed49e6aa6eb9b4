/*
 * Runs the `serve` command: reads its options into the server settings and drawing limits, starts
 * the web configurator on the catalogue, and serves until a stop signal arrives. PNG, PDF and
 * data-sheet output is handed to the configurator as two callbacks, both built on the window
 * library. Each callback writes a temporary file that is read back into memory and then removed.
 * Stop signals are blocked before the configurator starts, so only the server's own waiting thread
 * receives them.
 */
#include "app/serve_command.h"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>

#include "app/window_loader.h"
#include "platform/ed/input.h"
#include "platform/win/command_line.h"
#include "platform/win/export.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"
#include "platform/win/whole_file.h"
#include "web/configurator.h"
#include "web/http_server.h"

namespace mvk {
namespace {

// Passed to CommandLine, which shows it for help and alongside refusals; the defaults it lists
// must match those of ServerSettings and DrawingLimits.
const char* kServeUsage =
    "usage: morvek serve [--bind ADDRESS] [--port PORT] [--catalogue FILE.DAX] [--threads N]\n"
    "                    [--per-client N] [--queue N] [--time-limit SECONDS] [--cache MB]\n"
    "\n"
    "  The web configurator: a page that chooses any coupling of the catalogue as the selection\n"
    "  dialog does and hands out its drawing as DXF, SVG, PDF and PNG, and a JSON interface under\n"
    "  /api. It reads the catalogue and the shipped settings once and writes nothing.\n"
    "\n"
    "  --bind        the address to listen on (default 127.0.0.1: this machine only)\n"
    "  --port        the port (default 8080; 0 takes a free one); the address is printed\n"
    "  --catalogue   the catalogue file to serve (default MORVEK.DAX beside the add-in)\n"
    "  --threads     connections served at once, one thread each (default 64)\n"
    "  --per-client  requests one client address may have at once (default 8; more: 429)\n"
    "  --queue       drawings that may wait for the drawing thread (default 64; more: 503)\n"
    "  --time-limit  seconds a request waits for its drawing (default 10; longer: 503)\n"
    "  --cache       megabytes of finished files kept (default 64)\n"
    "  Ctrl-C or SIGTERM stops the server.\n";

// PNG and PDF pictures come from the window library, which writes files: each goes to a
// temporary file of the server's own making (no name from a request), read back and removed.
// `write` writes the file it is given; its bytes, or false and why.
bool throughTemporaryFile(const char* extension, const std::function<bool(const std::string&)>& write,
                          std::string& bytes, std::string& error) {
    // TMPDIR is used only when it is an absolute path; an unset, empty or relative value falls
    // back to /tmp.
    const char* tmp = std::getenv("TMPDIR");
    std::string name = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/morvek-serve-XXXXXX" + extension;
    // The 4 is the length of the suffix that mkstemps keeps after the XXXXXX, so `extension` must
    // be exactly four characters, as ".png" and ".pdf" are. mkstemps also creates the file itself,
    // so the name cannot already be taken.
    const int fd = ::mkstemps(name.data(), 4);
    if (fd < 0) {
        error = "can't make a temporary file";
        return false;
    }
    ::close(fd);
    // The descriptor is closed first because `write` opens the file again by its name.
    bool ok = write(name);
    if (ok) {
        // Reads at most 256 MiB; a larger or unreadable file fails with the error that
        // readWholeFile reports.
        WholeFile file = readWholeFile(name, 256u * 1024u * 1024u);
        ok = file.status == WholeFile::Status::Read;
        if (ok)
            bytes = std::move(file.bytes);
        else
            error = file.error;
    }
    ::unlink(name.c_str());
    // Once the file has been created, it is unlinked on every path, whether the write or the read
    // failed.
    return ok;
}

// The configurator's picture callback: every format other than PNG is written as PDF.
bool writePicture(AcDbDatabase& db, web::FileFormat format, int width, std::string& bytes,
                  std::string& error) {
    const WindowApi* api = loadWindowLibrary(error);
    if (!api)
        return false;
    const bool png = format == web::FileFormat::Png;
    return throughTemporaryFile(
        png ? ".png" : ".pdf",
        [&](const std::string& name) {
            // PNG gets the requested width in pixels, or 1600 when the width is 0; PDF always gets
            // 0 for both sizes.
            return api->writePicture(db, name, png ? (width ? width : 1600) : 0, 0, error);
        },
        bytes, error);
}

// A data sheet: one page of the window library's catalogue sheet, the same way.
bool writeSheet(const web::SheetContent& sheet, std::string& bytes, std::string& error) {
    const WindowApi* api = loadWindowLibrary(error);
    if (!api)
        return false;
    // Captures nothing, so it converts to a plain function pointer and receives the sheet through
    // `context`. The page index is ignored, because exactly one page is asked for.
    auto page = [](int, SheetPage& out, std::string&, void* context) {
        const auto& content = *static_cast<const web::SheetContent*>(context);
        out.title = content.title;
        out.subtitle = content.subtitle;
        out.views = content.views;
        out.figures = content.figures;
        out.dimensions = content.dimensions;
        return true;
    };
    return throughTemporaryFile(
        ".pdf",
        [&](const std::string& name) {
            // The const_cast is there only to pass the sheet through the void* context; the page
            // callback reads it as const.
            return api->writeSheet(name, 1, page, const_cast<web::SheetContent*>(&sheet), error);
        },
        bytes, error);
}

}  // namespace

int runServeCommand(int argc, char** argv, const std::string& moduleFolder) {
    web::ServerSettings settings;
    web::DrawingLimits limits;
    std::string catalogue;
    CommandLine line(kServeUsage);
    using Value = std::optional<std::string>;
    // An option that takes a whole number from low to high; `problem` says so when it is not one.
    auto numberOption = [&line](const char* name, long long low, long long high, std::string problem,
                                std::function<void(long long)> take) {
        // A missing value, a value that is not an integer, or one outside low..high all give
        // `problem`. The empty string accepts the value.
        line.option({name}, [low, high, problem, take](const std::string&, const Value& v) -> std::string {
            const std::optional<long long> n = v ? readInteger(*v) : std::nullopt;
            if (!n || *n < low || *n > high)
                return problem;
            take(*n);
            return "";
        });
    };
    line.option({"--bind"}, [&](const std::string&, const Value& v) -> std::string {
        if (!v || v->empty())
            return "--bind needs an address";
        settings.bind = *v;
        return "";
    });
    // Port 0 asks the system for a free port; the real address is printed once the server is
    // listening.
    numberOption("--port", 0, 65535, "--port takes a port number from 0 to 65535",
                 [&](long long n) { settings.port = static_cast<int>(n); });
    line.option({"--catalogue"}, [&](const std::string&, const Value& v) -> std::string {
        if (!v || v->empty())
            return "--catalogue needs a catalogue file (.DAX)";
        catalogue = *v;
        return "";
    });
    numberOption("--threads", 1, 256, "--threads takes a number from 1 to 256",
                 [&](long long n) { settings.threads = static_cast<int>(n); });
    numberOption("--per-client", 1, 256, "--per-client takes a number from 1 to 256",
                 [&](long long n) { settings.perClient = static_cast<int>(n); });
    numberOption("--queue", 1, 100000, "--queue takes a number from 1 to 100000",
                 [&](long long n) { limits.maxWaiting = static_cast<std::size_t>(n); });
    numberOption("--time-limit", 1, 3600, "--time-limit takes a number of seconds from 1 to 3600",
                 [&](long long n) { limits.timeLimit = std::chrono::seconds(n); });
    // Megabytes become bytes, so 64 gives 64 × 1024 × 1024 = 67108864.
    numberOption("--cache", 0, 65536, "--cache takes a number of megabytes from 0 to 65536",
                 [&](long long n) { limits.cacheBytes = static_cast<std::size_t>(n) * 1024u * 1024u; });
    std::vector<std::string> operands;
    // Reading starts after argv[0] ("serve"). A value here means the command line ended the run,
    // through help or a refusal, with that exit status.
    if (const std::optional<int> rc = line.read(argc, argv, 1, operands))
        return *rc;
    if (!operands.empty())
        return line.refuse("unknown argument \"" + operands.front() + "\"");

    // Before any thread starts: the stop signals are taken by the server's own waiting thread.
    web::blockStopSignals();
    std::string error;
    std::unique_ptr<web::Configurator> server =
        web::Configurator::start(moduleFolder, catalogue, {writePicture, writeSheet}, limits, error);
    if (!server) {
        std::fprintf(stderr, "morvek serve: error: %s\n", visibleText(error).c_str());
        return 1;
    }
    // Records the catalogue refused are reported one per line, and the server still starts without
    // them.
    for (const std::string& refused : server->refusedRecords())
        std::fprintf(stderr, "morvek serve: %s; the record is left out\n", visibleText(refused).c_str());
    // Blocks until a stop signal arrives. The callback runs once the socket is listening, and
    // flushing lets a process reading piped stdout learn the address at once.
    const int rc = web::serveUntilStopped(
        server->handler(), settings,
        [&](const std::string& address) {
            std::printf("morvek serve: %zu records, listening on %s\n", server->recordCount(),
                        address.c_str());
            std::fflush(stdout);
        },
        error);
    if (rc != 0) {
        std::fprintf(stderr, "morvek serve: error: %s\n", visibleText(error).c_str());
        return rc;
    }
    // Counts are taken after serving has stopped, so they cover the whole run.
    const web::DrawingService::Counts counts = server->drawings().counts();
    std::printf("morvek serve: stopped after %zu drawings (%zu more from the cache).\n", counts.drawn,
                counts.cacheHits);
    return 0;
}

}  // namespace mvk

// The C entry that `morvek` looks up by name in the serve library; a null folder is passed on as
// an empty string.
MVK_EXPORT_C int morvekServeMain(int argc, char** argv, const char* moduleFolder) {
    return mvk::runServeCommand(argc, argv, moduleFolder ? moduleFolder : "");
}
