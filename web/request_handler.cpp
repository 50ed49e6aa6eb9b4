/*
 * Turns one parsed HTTP request into a Response. It first checks the request against the
 * configured limits on header count, header bytes, target length and method. It then splits and
 * decodes the target and reads its query over the configured drawing defaults. Finally it routes
 * by path to the configurator page, the style and script, the series icons, a health check, or the
 * JSON API for records, spec codes, drawings and data sheets. Refusals are JSON under /api and a
 * small HTML page elsewhere. The language comes from Accept-Language unless a lang parameter
 * overrides it, and drawings and sheets are passed to the DrawingService, whose result decides the
 * status and headers.
 */
#include "web/request_handler.h"

#include <cmath>
#include <optional>
#include <string_view>

#include "catalogue/draw_options.h"
#include "catalogue/kaz_series.h"
#include "catalogue/number_text.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"
#include "web/catalogue_view.h"
#include "web/drawing_service.h"
#include "web/escape.h"
#include "web/page.h"

namespace mvk::web {
namespace {

constexpr const char* kHtml = "text/html; charset=utf-8";
constexpr const char* kJson = "application/json; charset=utf-8";
// Bounds of the size parameter; a width outside them is refused, not clamped. The default width 0
// never meets this check because only a given size is tested.
constexpr int kMinPngWidth = 64, kMaxPngWidth = 4096;

// One decoded name=value pair of the query; readTarget keeps names unique within a request.
struct Parameter {
    std::string name, value;
};

// The request as the routes read it: the decoded path and its parameters.
struct Target {
    std::string path;
    std::vector<Parameter> parameters;
};

// The error object carries the English text only, whatever language was chosen.
Response jsonError(int status, std::string_view english) {
    Response r;
    r.status = status;
    r.contentType = kJson;
    r.body = "{\"error\":" + jsonString(english) + "}\n";
    return r;
}

// "/api" and anything under "/api/" count, but "/apix" does not, since the second test needs the
// slash.
bool isApi(std::string_view path) {
    return path == "/api" || path.substr(0, 5) == "/api/";
}

// A refusal in the form the path asks for: JSON under /api, a page elsewhere.
Response refuse(int status, std::string_view path, std::string_view english, std::string_view korean,
                Language language) {
    // The Korean text is used only on the HTML page; the JSON form always answers in English.
    if (isApi(path))
        return jsonError(status, english);
    Response r;
    r.status = status;
    r.contentType = kHtml;
    r.body = messagePage(status, english, korean, language);
    return r;
}

// Names match case-insensitively, as HTTP header names do; the first matching field wins, and a
// missing header gives an empty string, which chooseLanguage reads as English.
std::string headerValue(const Request& request, std::string_view name) {
    for (const auto& [key, value] : request.headers)
        if (equalsNoCase(key, name))
            return value;
    return {};
}

// Splits and decodes the target; nothing, with why, when it is not one this server reads.
std::optional<Target> readTarget(std::string_view raw, std::size_t maxParameters, std::string& why) {
    // Only origin-form targets are read; an absolute address or "*" is refused here.
    if (raw.empty() || raw.front() != '/') {
        why = "The request target must be a path starting with \"/\".";
        return std::nullopt;
    }
    Target target;
    // The fragment is dropped before the '?' is searched for, so a '?' inside a fragment never
    // starts a query.
    const std::size_t hash = raw.find('#');
    if (hash != std::string_view::npos)
        raw = raw.substr(0, hash);
    const std::size_t question = raw.find('?');
    // When there is no '?', substr(0, npos) takes the whole remaining target as the path.
    const std::optional<std::string> path = percentDecode(raw.substr(0, question), false);
    if (!path) {
        why = "The path holds a broken %-escape, a control character or text that is not UTF-8.";
        return std::nullopt;
    }
    target.path = *path;
    if (question == std::string_view::npos)
        return target;
    std::string_view query = raw.substr(question + 1);
    // Pairs are split on '&'; empty pairs, as in "a=1&&b=2" or a trailing '&', are skipped and do
    // not count against the limit.
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        // The limit is tested before a pair is added, so exactly maxParameters pairs pass and one
        // more is refused.
        if (target.parameters.size() >= maxParameters) {
            why = "The query has more than " + std::to_string(maxParameters) + " parameters.";
            return std::nullopt;
        }
        const std::size_t equals = pair.find('=');
        const auto name = percentDecode(pair.substr(0, equals), true);
        // A pair without '=' gets an empty value: "mirror" alone becomes mirror="" and onOff later
        // refuses it.
        const auto value =
            percentDecode(equals == std::string_view::npos ? "" : pair.substr(equals + 1), true);
        if (!name || !value) {
            why = "A query parameter holds a broken %-escape, a control character or text that is not UTF-8.";
            return std::nullopt;
        }
        // Names are compared after decoding, so "view=left&vie%77=right" counts as the same
        // parameter twice and is refused.
        for (const Parameter& p : target.parameters)
            if (p.name == *name) {
                why = "The query parameter \"" + *name + "\" is given twice.";
                return std::nullopt;
            }
        target.parameters.push_back({*name, *value});
    }
    return target;
}

// Case is ignored through toLower; any other word gives nothing, so every caller refuses it
// instead of guessing.
std::optional<bool> onOff(std::string_view value) {
    const std::string v = toLower(value);
    if (v == "on" || v == "1" || v == "true" || v == "yes")
        return true;
    if (v == "off" || v == "0" || v == "false" || v == "no")
        return false;
    return std::nullopt;
}

struct OptionParameter {
    const char* name;
    int bit;
};
// The on/off parameters and the DrawOption bit each sets or clears; a name in neither this table
// nor readParameters' own branches is unknown.
constexpr OptionParameter kOptionParameters[] = {{"centre-lines", kOptCenterLines},
                                                 {"spec-code", kOptSpecCode},
                                                 {"mirror", kOptMirror},
                                                 {"bolts", kOptBolts},
                                                 {"fixed-angle", kOptFixedAngle}};

// What the query asks of the drawing and the page.
struct Asked {
    DrawingChoice drawing;
    // Empty when lang was not given, so the language chosen from the header stands.
    std::optional<Language> language;
    bool download = false;
};

// Reads the drawing parameters over the defaults; an unknown name or a value out of its range
// is refused with why (a typing slip in a shared address should not give another drawing).
std::optional<Asked> readParameters(const std::vector<Parameter>& parameters, const DrawingChoice& defaults,
                                    std::string& why) {
    Asked asked;
    // Starting from the defaults means a parameter changes only what it names; an address with no
    // query draws exactly the defaults.
    asked.drawing = defaults;
    bool angleGiven = false;
    for (const Parameter& p : parameters) {
        if (p.name == "view") {
            const std::string v = toLower(p.value);
            if (v == "front")
                asked.drawing.view = 0;
            else if (v == "left")
                asked.drawing.view = 1;
            else if (v == "right")
                asked.drawing.view = 2;
            else {
                why = "view takes front, left or right.";
                return std::nullopt;
            }
        } else if (p.name == "base") {
            const std::string v = toLower(p.value);
            if (v != "left" && v != "right") {
                why = "base takes left or right.";
                return std::nullopt;
            }
            asked.drawing.baseAtRight = v == "right";
        } else if (p.name == "angle") {
            const std::optional<double> angle = readReal(p.value);
            if (!angle || *angle < -360 || *angle > 360) {
                why = "angle takes a number of degrees from -360 to 360.";
                return std::nullopt;
            }
            asked.drawing.angle = *angle == 0 ? 0.0 : *angle;  // no "-0"
            angleGiven = true;
        } else if (p.name == "size") {
            const std::optional<long long> width = readInteger(p.value);
            if (!width || *width < kMinPngWidth || *width > kMaxPngWidth) {
                why = "size takes a PNG width from " + std::to_string(kMinPngWidth) + " to " +
                      std::to_string(kMaxPngWidth) + " pixels.";
                return std::nullopt;
            }
            // The range check above keeps the value well within int before the cast.
            asked.drawing.width = static_cast<int>(*width);
        } else if (p.name == "lang") {
            const std::string v = toLower(p.value);
            if (v != "en" && v != "ko") {
                why = "lang takes en or ko.";
                return std::nullopt;
            }
            asked.language = v == "ko" ? Language::Korean : Language::English;
        } else if (p.name == "download") {
            const std::optional<bool> on = onOff(p.value);
            if (!on) {
                why = "download takes on or off.";
                return std::nullopt;
            }
            asked.download = *on;
        } else {
            // A linear search over the option table; the last match wins, though the names are
            // distinct.
            const OptionParameter* option = nullptr;
            for (const OptionParameter& o : kOptionParameters)
                if (p.name == o.name)
                    option = &o;
            if (!option) {
                why =
                    "Unknown query parameter \"" + p.name +
                    "\"; the parameters are view, base, centre-lines, spec-code, mirror, bolts, fixed-angle, "
                    "angle, size, lang and download.";
                return std::nullopt;
            }
            const std::optional<bool> on = onOff(p.value);
            if (!on) {
                why = std::string(option->name) + " takes on or off.";
                return std::nullopt;
            }
            // "on" sets the bit and "off" clears it, so an address can also switch off an option
            // the server turns on by default. Because the angle rule below runs after the loop,
            // "fixed-angle=off&angle=30" still ends with the fixed-angle bit set.
            asked.drawing.options =
                *on ? asked.drawing.options | option->bit : asked.drawing.options & ~option->bit;
        }
    }
    // An angle is drawn only at a fixed angle, as `morvek draw --angle` does it.
    if (angleGiven)
        asked.drawing.options |= kOptFixedAngle;
    return asked;
}

// Indexed by DrawingChoice::view, which readParameters keeps to 0, 1 or 2 and the defaults leave
// at 0.
const char* const kViewNames[] = {"front", "left", "right"};

struct FormatInfo {
    const char* extension;
    FileFormat format;
    const char* contentType;
};
// Every extension is four characters including its point; the drawing route tests and cuts the
// last four characters of the code on that basis.
constexpr FormatInfo kFormats[] = {{".dxf", FileFormat::Dxf, "application/dxf"},
                                   {".svg", FileFormat::Svg, "image/svg+xml"},
                                   {".png", FileFormat::Png, "image/png"},
                                   {".pdf", FileFormat::Pdf, "application/pdf"}};

// Answers a resolved spec code with its bores, view, shareable page address and one drawing
// address per format. Each format is keyed by its extension without the point (f.extension + 1)
// and carries the same non-default query as the page address. For a code S with query "view=left",
// "dxf" maps to "/api/drawing/S.dxf?view=left".
std::string choiceJson(const Choice& choice, const DrawingChoice& drawing, const DrawingChoice& defaults,
                       Language language) {
    const std::string spec = choice.specCode();
    const std::string query = drawing.query(defaults);
    std::string files;
    for (const FormatInfo& f : kFormats) {
        files += files.empty() ? "" : ",";
        files += jsonString(f.extension + 1) + ":" +
                 jsonString("/api/drawing/" + spec + f.extension + (query.empty() ? "" : "?" + query));
    }
    return "{\"specCode\":" + jsonString(spec) + ",\"boreLeft\":" + jsonNumber(choice.boreLeft) +
           ",\"boreRight\":" + jsonNumber(choice.boreRight) +
           ",\"view\":" + jsonString(kViewNames[drawing.view]) +
           ",\"address\":" + jsonString("/c/" + spec + (query.empty() ? "" : "?" + query)) + ",\"files\":{" +
           files + "},\"record\":" + recordJson(*choice.record, language) + "}\n";
}

// The message follows the chosen language; nearest is an empty array when the problem names no
// nearby codes.
std::string problemJson(std::string_view asked, const ChoiceProblem& problem, Language language) {
    std::string nearest;
    for (const std::string& code : problem.nearest)
        nearest += (nearest.empty() ? "" : ",") + jsonString(code);
    return "{\"error\":" + jsonString(language == Language::Korean ? problem.korean : problem.english) +
           ",\"asked\":" + jsonString(asked) + ",\"nearest\":[" + nearest + "]}\n";
}

}  // namespace

// drawings may be null, and then every drawing and sheet request is answered with 503.
RequestHandler::RequestHandler(const CatalogueView& catalogue, DrawingService* drawings,
                               DrawingDefaults defaults, RequestLimits limits)
    : catalogue_(catalogue), drawings_(drawings), defaults_(defaults), limits_(limits) {}

Response RequestHandler::handle(const Request& request) const {
    // The language is chosen before any limit is checked, so even these refusals use the browser's
    // language. The header value is cut to 256 bytes before it is parsed.
    Language language = chooseLanguage(headerValue(request, "Accept-Language").substr(0, 256));
    // The path is not read yet, so refusals up to the target check pass an empty path and always
    // come back as an HTML page.
    if (request.headers.size() > limits_.headerCount)
        return refuse(431, "", "The request has too many header fields.", "요청 헤더가 너무 많습니다.",
                      language);
    std::size_t headerBytes = 0;
    for (const auto& [name, value] : request.headers)
        headerBytes += name.size() + value.size();
    if (headerBytes > limits_.headerBytes)
        return refuse(431, "", "The request's header fields are too large.", "요청 헤더가 너무 큽니다.",
                      language);
    if (request.target.size() > limits_.targetBytes)
        return refuse(414, "", "The address is too long.", "주소가 너무 깁니다.", language);
    if (request.method != "GET" && request.method != "HEAD") {
        Response r = refuse(405, "", "This server answers GET and HEAD only.", "GET과 HEAD 요청만 받습니다.",
                            language);
        // A 405 answer names the methods it does accept.
        r.headers.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    std::string why;
    const std::optional<Target> target = readTarget(request.target, limits_.parameters, why);
    if (!target)
        return refuse(400, request.target.substr(0, 5) == "/api/" ? "/api" : "", why,
                      "주소를 읽을 수 없습니다: " + why, language);
    const std::string& path = target->path;
    // The defaults start at the front view, left base and width 0, and take only the options and
    // angle from the server's configuration. The shareable query is measured against them.
    DrawingChoice defaults;
    defaults.options = defaults_.options;
    defaults.angle = defaults_.angle;
    const std::optional<Asked> asked = readParameters(target->parameters, defaults, why);
    if (!asked)
        return refuse(400, path, why, "주소의 매개변수가 잘못되었습니다: " + why, language);
    if (asked->language)
        language = *asked->language;

    Response r;
    // Set on every response built from r below; answers made by refuse carry their own headers
    // instead.
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
    // Page answers vary on Accept-Language because their language may come from it. Their policy
    // admits only same-origin style, script and images, plus data: images.
    auto page = [&](int status, std::string body) {
        r.status = status;
        r.contentType = kHtml;
        r.body = std::move(body);
        r.headers.emplace_back("Vary", "Accept-Language");
        r.headers.emplace_back(
            "Content-Security-Policy",
            "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
            "object-src 'none'; base-uri 'none'; frame-ancestors 'none'");
        return r;
    };
    // API answers may be read by a script from any origin.
    auto json = [&](int status, std::string body) {
        r.status = status;
        r.contentType = kJson;
        r.body = std::move(body);
        r.headers.emplace_back("Access-Control-Allow-Origin", "*");
        return r;
    };

    if (path == "/" || path.substr(0, 3) == "/c/") {
        // "/" and "/c/" both mean the dialog's first choice; "/c/CODE" resolves CODE.
        std::string code = path == "/" ? std::string() : path.substr(3);
        if (code.empty()) {
            // The dialog's first choice: the heli-flexible coupling of style C, size 16, else the
            // catalogue's first record.
            const RecordView* first = catalogue_.find(kTypeHC, kStyleC, 16);
            if (!first && !catalogue_.records().empty())
                first = &catalogue_.records().front();
            if (!first)
                return refuse(503, path, "The catalogue holds no records.", "카탈로그에 항목이 없습니다.",
                              language);
            // The default choice takes the lowest bore of each hub, and its spec code is then
            // resolved like any asked code.
            code = Choice{first, first->left.low, first->right.low}.specCode();
        }
        const auto resolved = resolveSpecCode(catalogue_, code);
        // An unresolvable code gets a 404 page naming the problem and its nearest codes instead of
        // a bare not-found.
        if (const ChoiceProblem* problem = std::get_if<ChoiceProblem>(&resolved))
            return page(404, problemPage(code, *problem, language));
        return page(200, configuratorPage(catalogue_, std::get<Choice>(resolved), asked->drawing, defaults,
                                          language));
    }
    // Both assets are made in memory and may be cached for an hour.
    if (path == "/static/app.css" || path == "/static/app.js") {
        r.status = 200;
        r.contentType =
            path == "/static/app.css" ? "text/css; charset=utf-8" : "text/javascript; charset=utf-8";
        r.body = path == "/static/app.css" ? pageStyle() : pageScript();
        r.headers.emplace_back("Cache-Control", "public, max-age=3600");
        return r;
    }
    if (path.substr(0, 7) == "/icons/") {
        // Icon names are matched exactly, case included, against each series prefix plus ".svg";
        // any other name under /icons/ is 404.
        for (int type = 0; type < kTypeCount; ++type) {
            if (path == std::string("/icons/") + SeriesTypePrefix(type) + ".svg") {
                r.status = 200;
                r.contentType = "image/svg+xml";
                r.body = seriesIconSvg(type);
                r.headers.emplace_back("Cache-Control", "public, max-age=86400");
                return r;
            }
        }
        return refuse(404, path, "No such icon.", "그런 아이콘은 없습니다.", language);
    }
    if (path == "/healthz") {
        r.status = 200;
        r.contentType = "text/plain; charset=utf-8";
        r.body = "ok\n";
        return r;
    }
    // The API's index: a fixed map of its routes, with placeholders in braces.
    if (path == "/api" || path == "/api/") {
        return json(
            200,
            "{\"records\":\"/api/records\",\"record\":\"/api/records/{ORDER CODE}\",\"choice\":\"/api/"
            "spec/{SPEC CODE}\",\"drawing\":\"/api/drawing/{SPEC "
            "CODE}.{dxf|svg|png|pdf}\",\"sheet\":\"/api/sheet/{SPEC CODE}.pdf\"}\n");
    }
    if (path == "/api/records")
        return json(200, catalogueJson(catalogue_, language));
    if (path.substr(0, 13) == "/api/records/") {
        // The order code is upper-cased, so a lower-case request finds the same record. The error
        // message repeats at most 64 characters of it.
        const std::string order = toUpper(path.substr(13));
        for (const RecordView& record : catalogue_.records())
            if (record.orderCode == order)
                return json(200, recordJson(record, language) + "\n");
        return json(404, "{\"error\":" +
                             jsonString("The catalogue has no record " + order.substr(0, 64) + ".") + "}\n");
    }
    if (path.substr(0, 10) == "/api/spec/") {
        const std::string code = path.substr(10);
        const auto resolved = resolveSpecCode(catalogue_, code);
        if (const ChoiceProblem* problem = std::get_if<ChoiceProblem>(&resolved))
            return json(404, problemJson(code, *problem, language));
        return json(200, choiceJson(std::get<Choice>(resolved), asked->drawing, defaults, language));
    }
    // Sheets share the drawing route's code below and differ in prefix length, accepted formats
    // and job settings.
    const bool sheet = path.substr(0, 11) == "/api/sheet/";
    if (path.substr(0, 13) == "/api/drawing/" || sheet) {
        std::string code = path.substr(sheet ? 11 : 13);
        const FormatInfo* format = nullptr;
        // The format is read from the last four characters, case ignored, and a sheet accepts only
        // .pdf. code.size() > 4 rules out an empty spec code: "/api/drawing/ABC.PNG" gives PNG and
        // the code "ABC".
        for (const FormatInfo& f : kFormats)
            if (code.size() > 4 &&
                equalsNoCase(std::string_view(code).substr(code.size() - 4), f.extension) &&
                (!sheet || f.format == FileFormat::Pdf))
                format = &f;
        if (!format)
            return json(404,
                        sheet ? "{\"error\":\"A data sheet is asked for as /api/sheet/SPEC.pdf.\"}\n"
                              : "{\"error\":\"A drawing is asked for as /api/drawing/SPEC.dxf, .svg, .png or "
                                ".pdf.\"}\n");
        code.resize(code.size() - 4);
        const auto resolved = resolveSpecCode(catalogue_, code);
        if (const ChoiceProblem* problem = std::get_if<ChoiceProblem>(&resolved))
            return json(404, problemJson(code, *problem, language));
        // The code is resolved before this check, so an unknown code is still 404 on a server that
        // draws nothing.
        if (!drawings_)
            return json(503, "{\"error\":\"This server draws nothing.\"}\n");
        const Choice& choice = std::get<Choice>(resolved);
        DrawingJob job;
        job.record = choice.record->index;
        job.boreLeft = choice.boreLeft;
        job.boreRight = choice.boreRight;
        std::string file;
        if (sheet) {
            // A data sheet shows the three views as the catalogue sheet draws them: the shipped
            // options, no angle, the left hub as base.
            const RecordView& record = *choice.record;
            job.format = FileFormat::Sheet;
            // A sheet ignores the query's view, base, angle and width, and keeps the default
            // options without mirroring or a fixed angle.
            job.options = defaults.options & ~(kOptMirror | kOptFixedAngle);
            job.angle = 0;
            job.language = languageCode(language);
            job.title = choice.specCode();
            job.subtitle =
                seriesName(record.typeCode, language) + ", " +
                (language == Language::Korean ? "형식 " : "style ") + HubStyleCode(record.hubStyle) + ", " +
                (language == Language::Korean ? "크기 " : "size ") + FormatNumber(record.size) + "  (" +
                (language == Language::Korean ? "주문 코드 " : "order code ") + record.orderCode + ")";
            for (const auto& [label, value] : record.figures)
                job.figures.emplace_back(figureLabel(label, language), value);
            file = choice.specCode() + "-sheet.pdf";
        } else {
            job.view = asked->drawing.view;
            job.options = asked->drawing.options;
            job.angle = asked->drawing.angle;
            job.baseAtRight = asked->drawing.baseAtRight;
            job.format = format->format;
            // The width reaches the job only for PNG, so size has no effect on other formats.
            job.width = format->format == FileFormat::Png ? asked->drawing.width : 0;
            // The file name joins the spec code, the view name and the extension, for example
            // "S-left.svg".
            file = choice.specCode() + "-" + kViewNames[job.view] + format->extension;
        }
        const DrawingResult result = drawings_->draw(job);
        switch (result.status) {
            case DrawingResult::Status::Drawn:
                break;
            case DrawingResult::Status::Busy:
            case DrawingResult::Status::TimedOut:
                // Busy and timed-out drawings are answered with 503 and a one-second retry hint;
                // the request itself was valid.
                r.headers.emplace_back("Retry-After", "1");
                r.status = 503;
                r.contentType = kJson;
                r.body = result.status == DrawingResult::Status::Busy
                             ? "{\"error\":\"The server is drawing as much as it can; try again.\"}\n"
                             : "{\"error\":\"The drawing took longer than the server's time limit; try "
                               "again.\"}\n";
                return r;
            case DrawingResult::Status::Failed:
                return json(500, "{\"error\":" +
                                     jsonString("The drawing failed: " + std::string(trim(result.error))) +
                                     "}\n");
        }
        r.status = 200;
        r.contentType = format->contentType;
        // The result's bytes are read only after a Drawn status.
        r.body = *result.bytes;
        // The name is made of the catalogue's letters and digits, points and dashes only.
        r.headers.emplace_back("Content-Disposition", std::string(asked->download ? "attachment" : "inline") +
                                                          "; filename=\"" + file + "\"");
        r.headers.emplace_back("Cache-Control", "public, max-age=3600");
        if (sheet)
            r.headers.emplace_back("Vary", "Accept-Language");
        if (format->format == FileFormat::Svg)
            r.headers.emplace_back("Content-Security-Policy",
                                   "default-src 'none'; style-src 'unsafe-inline'");
        return r;
    }
    // Any path no route above claimed: JSON under /api, a page elsewhere.
    return refuse(404, path, "There is no page at this address.", "이 주소에는 페이지가 없습니다.", language);
}

}  // namespace mvk::web
