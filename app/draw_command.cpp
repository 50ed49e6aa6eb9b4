#include "app/draw_command.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "app/arguments.h"
#include "app/front_ends.h"
#include "app/svg_export.h"
#include "app/window_loader.h"
#include "host/batch_api.h"
#include "platform/ap/documents.h"
#include "platform/ed/frontend.h"
#include "platform/ed/input.h"
#include "platform/rx/application.h"

namespace mvk {
namespace {

const char* kDrawUsage =
    "usage: morvek draw SPEC [--view front|left|right] [--base left|right] [--option [no-]NAME]...\n"
    "                        [--angle DEG] [-o FILE.dxf|.svg|.png|.pdf] [--size W[xH]] [--verbose]\n"
    "\n"
    "  SPEC       a spec code of the catalogue, e.g. HC16C3-6 (without bores: the smallest)\n"
    "  --view     the view to draw (default front)\n"
    "  --base     the hub whose reference point sits at the origin (default left)\n"
    "  --option   turn a drawing option on, or off with no-: centre-lines, spec-code, mirror, group,\n"
    "             bolts, fixed-angle (the others keep the settings file's values)\n"
    "  --angle    the drawing angle in degrees; turns fixed-angle on\n"
    "  -o FILE    the output: .dxf for the drawing, .svg, .png or .pdf for a picture (default SPEC.dxf)\n"
    "  --size     a PNG picture's size in pixels: W wide (the height follows the drawing), or WxH\n"
    "             (default 1600 wide)\n"
    "  --verbose  show what the plug-in prints (its banner, its messages); without it they are\n"
    "             shown only when the drawing fails\n"
    "  Long options take their value after a blank or after \"=\" (--view=left).\n"
    "\n"
    "Example: morvek draw HC16C3-6 --view left -o hc16.dxf\n";

struct OptionName {
    const char* name;
    int bit;
};
constexpr OptionName kOptionNames[] = {{"centre-lines", kOptCenterLines},
                                       {"center-lines", kOptCenterLines},
                                       {"spec-code", kOptSpecCode},
                                       {"mirror", kOptMirror},
                                       {"group", kOptGroup},
                                       {"bolts", kOptBolts},
                                       {"fixed-angle", kOptFixedAngle}};

// Everything the plug-in prints is kept back and goes to standard error only when the drawing
// fails (or at once with --verbose): standard output carries only the result.
class StderrFrontEnd : public EditorFrontEnd {
public:
    explicit StderrFrontEnd(bool verbose) : verbose_(verbose) {}
    void print(std::string_view text) override {
        if (verbose_)
            out_.write(text);
        else
            kept_ += text;
    }
    Input readInput(std::string_view prompt) override {
        print(prompt);
        return {InputStatus::End, {}};
    }
    int messageBox(std::string_view text, std::string_view caption, unsigned style) override {
        print("\n[" + std::string(caption) + "] " + std::string(text));
        return defaultMessageBoxAnswer(style);
    }
    // Shows what was kept back (the drawing failed).
    void flush() {
        out_.write(kept_);
        kept_.clear();
    }

private:
    StreamOutput out_{stderr};
    bool verbose_;
    std::string kept_;
};

bool endsWith(const std::string& s, const char* ext) {
    std::size_t n = std::strlen(ext);
    return s.size() >= n && strcasecmp(s.c_str() + s.size() - n, ext) == 0;
}

int usage(const std::string& why) {
    std::fprintf(stderr, "morvek: error: %s\n%s", visibleText(why).c_str(), kDrawUsage);
    return 2;
}

}  // namespace

int runDrawCommand(int argc, char** argv, const std::string& pluginPath) {
    ZTDrawRequest request{};
    std::string spec, output;
    bool verbose = false;
    int width = 0, height = 0;
    ArgumentReader args(argc, argv);
    while (args.next()) {
        const std::string& a = args.name();
        if ((a == "-h" || a == "--help") && !args.hasInlineValue()) {
            std::fputs(kDrawUsage, stdout);
            return 0;
        } else if (a == "--verbose" && !args.hasInlineValue()) {
            verbose = true;
        } else if (a == "--view") {
            auto v = args.value();
            std::string view = v ? toUpper(*v) : "";
            if (view == "FRONT") {
                request.view = 0;
            } else if (view == "LEFT") {
                request.view = 1;
            } else if (view == "RIGHT") {
                request.view = 2;
            } else {
                return usage("--view takes front, left or right");
            }
        } else if (a == "--base") {
            auto v = args.value();
            std::string base = v ? toUpper(*v) : "";
            if (base != "LEFT" && base != "RIGHT")
                return usage("--base takes left or right");
            request.baseAtRight = base == "RIGHT";
        } else if (a == "--option") {
            auto v = args.value();
            if (!v)
                return usage("--option needs a name");
            std::string name = *v;
            bool off = name.rfind("no-", 0) == 0;
            if (off)
                name = name.substr(3);
            int bit = 0;
            for (const auto& o : kOptionNames)
                if (strcasecmp(o.name, name.c_str()) == 0)
                    bit = o.bit;
            if (!bit)
                return usage("unknown option \"" + *v + "\"");
            (off ? request.optionsOff : request.optionsOn) |= bit;
            (off ? request.optionsOn : request.optionsOff) &= ~bit;
        } else if (a == "--angle") {
            auto v = args.value();
            if (!v || !parseReal(*v))
                return usage("--angle needs a number of degrees");
            auto angle = parseAngleDegrees(*v);
            if (!angle)
                return usage("--angle " + *v +
                             " is too large: an angle lies between -1000000 and 1000000 degrees");
            request.hasAngle = 1;
            request.angle = *angle;
            request.optionsOn |= kOptFixedAngle;
            request.optionsOff &= ~kOptFixedAngle;
        } else if (a == "--size") {
            auto v = args.value();
            unsigned w = 0, h = 0;
            char rest = 0;
            int n = v ? std::sscanf(v->c_str(), "%u%c%u", &w, &rest, &h) : 0;
            bool ok = (n == 1 || (n == 3 && (rest == 'x' || rest == 'X'))) &&
                      v->find_first_of("+- ") == std::string::npos;
            if (!ok || w < 1 || w > 20000 || (n == 3 && (h < 1 || h > 20000)))
                return usage("--size takes a width, or WIDTHxHEIGHT, of 1 to 20000 pixels");
            width = static_cast<int>(w);
            height = n == 3 ? static_cast<int>(h) : 0;
        } else if (a == "-o" || a == "--output") {
            auto v = args.value();
            if (!v || v->empty())
                return usage(a + " needs a file name");
            output = *v;
        } else if (!a.empty() && a[0] == '-') {
            return usage("unknown argument \"" + args.raw() + "\"");
        } else if (spec.empty()) {
            spec = a;
        } else {
            return usage("one spec code at a time");
        }
    }
    if (spec.empty())
        return usage("which coupling? give its spec code");
    if (output.empty())
        output = spec + ".dxf";
    const bool raster = endsWith(output, ".png") || endsWith(output, ".pdf");
    if (!endsWith(output, ".dxf") && !endsWith(output, ".svg") && !raster)
        return usage("-o takes a .dxf, .svg, .png or .pdf file");
    request.spec = spec.c_str();

    StderrFrontEnd frontEnd(verbose);
    EditorFrontEnd* previous = setEditorFrontEnd(&frontEnd);
    AcApDocument* doc = acDocManager->newDocument();
    int rc = 1;
    if (acrxDynamicLinker->loadApp(pluginPath)) {
        auto draw = reinterpret_cast<ZTDrawSpecFunction>(
            acrxDynamicLinker->getSymbolAddress(pluginPath, "ztDrawSpec"));
        if (!draw) {
            frontEnd.print("\nThe plug-in has no ztDrawSpec.");
        } else if ((rc = draw(&request)) == 0) {
            std::string error;
            bool saved = false;
            if (raster) {
                // Qt is loaded only here, for the pictures that need it.
                if (const WindowApi* api = loadWindowLibrary(error))
                    saved = api->writePicture(*doc->database(), output, width, height, error);
            } else {
                saved = endsWith(output, ".svg") ? writeSvg(*doc->database(), output, error)
                                                 : doc->database()->dxfOut(output.c_str()) == Acad::eOk;
            }
            if (!saved) {
                if (!error.empty())
                    frontEnd.print("\nCan't save the picture: " + error);
                rc = 1;
            }
        }
    }
    acrxDynamicLinker->unloadAll();
    acDocManager->closeAll();
    if (rc != 0) {
        frontEnd.flush();
        std::fputs("\n", stderr);
    } else if (verbose) {
        std::fputs("\n", stderr);
    }
    setEditorFrontEnd(previous);
    if (rc == 0)
        std::printf("Saved %s.\n", output.c_str());
    return rc;
}

}  // namespace mvk
