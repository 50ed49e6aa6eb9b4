/*
 * Builds everything the configurator's browser side receives: the bilingual texts, the
 * configurator, problem and message pages, the catalogue and its records as JSON, series icons as
 * SVG, and the style sheet and script. configuratorPage renders the current choice as complete
 * HTML and embeds catalogueJson together with a state object holding all texts. The script then
 * reads those two JSON blocks and redraws the form, links and preview in place as the visitor
 * chooses. Text from the catalogue or the request passes through htmlText or jsonString on its way
 * out.
 */
#include "web/page.h"

#include <cstdio>

#include "catalogue/draw_options.h"
#include "catalogue/kaz_series.h"
#include "catalogue/number_text.h"
#include "dialogs/series_icons.h"
#include "platform/win/number_chars.h"
#include "platform/win/text.h"
#include "web/escape.h"

namespace mvk::web {
namespace {

// One entry of kTexts: a key looked up by text() and sent to the script under the same name, with
// its English and Korean wording.
struct Text {
    const char* key;
    const char* english;
    const char* korean;
};

// Every text of the page and its script, in both languages.
constexpr Text kTexts[] = {
    {"title", "Coupling configurator", "커플링 선택"},
    {"series", "Series", "시리즈"},
    {"size", "Size", "크기"},
    {"style", "Hub style", "허브 형식"},
    {"boreLeft", "Left bore (mm)", "왼쪽 내경 (mm)"},
    {"boreRight", "Right bore (mm)", "오른쪽 내경 (mm)"},
    {"range", "range", "범위"},
    {"specCode", "Spec code", "스펙 코드"},
    {"figures", "Figures", "제원"},
    {"drawing", "Drawing", "작도"},
    {"view", "View", "뷰"},
    {"front", "Front", "정면도"},
    {"left", "Left side", "좌측면도"},
    {"right", "Right side", "우측면도"},
    {"base", "Base point", "기준점"},
    {"baseLeft", "Left hub", "왼쪽 허브"},
    {"baseRight", "Right hub", "오른쪽 허브"},
    {"centreLines", "Centre lines", "중심선"},
    {"specText", "Spec code text", "스펙 코드 문자"},
    {"mirror", "Mirror", "대칭"},
    {"bolts", "Bolts", "볼트"},
    {"fixedAngle", "Fixed angle", "각도 고정"},
    {"angle", "Angle (°)", "각도 (°)"},
    {"download", "Download", "내려받기"},
    {"sheet", "Data sheet (PDF)", "데이터 시트 (PDF)"},
    {"preview", "Preview of the drawing", "도면 미리보기"},
    {"address", "Address of this coupling", "이 커플링의 주소"},
    {"minBore", "The smallest bore is {} mm.", "최소 내경은 {} 입니다."},
    {"maxBore", "The largest bore is {} mm.", "최대 내경은 {} 입니다."},
    {"notNumber", "Type the bore as a number of millimetres.", "내경을 숫자(mm)로 입력하십시오."},
    {"badAngle", "The angle lies between -360 and 360 degrees.", "각도는 -360에서 360 사이입니다."},
    {"noSuch", "No such coupling", "없는 커플링입니다"},
    {"nearest", "The nearest valid choices:", "가까운 선택:"},
    {"back", "To the configurator", "선택 화면으로"},
    {"other", "한국어", "English"},
    {"HC", "Heli-flexible coupling", "헬리컬 커플링"},
    {"JC", "Jaw coupling", "조 커플링"},
    {"DC", "Disk coupling", "디스크 커플링"},
    {"OC", "Oldham coupling", "올덤 커플링"},
};

// Searches kTexts linearly. A key with no entry comes back as itself, so a missing text shows its
// key instead of failing. Series names are found by using the series prefix as the key.
std::string text(const char* key, Language language) {
    for (const Text& t : kTexts)
        if (std::string_view(t.key) == key)
            return language == Language::Korean ? t.korean : t.english;
    return key;
}

// Figure labels arrive from the catalogue in English. figureLabel matches them exactly against the
// first string of each pair, and any label not listed stays in English.
constexpr std::pair<const char*, const char*> kFigureLabels[] = {
    {"Outer diameter D", "바깥지름 D"},   {"Overall length L", "전체 길이 L"},
    {"Bore, left hub", "왼쪽 허브 내경"}, {"Bore, right hub", "오른쪽 허브 내경"},
    {"Clamp bolt", "클램프 볼트"},        {"Clamp bolt, small hub", "클램프 볼트 (작은 허브)"},
    {"Set screw", "세트 스크루"},         {"Rated torque", "정격 토크"},
    {"Maximum speed", "최고 회전수"},     {"Mass", "질량"},
};

// One drawing-option checkbox: id is the element's id, name its query parameter, text a key of
// kTexts, and bit its flag in the options mask. The script's optionBits repeats the ids, query
// names and bits, so a change here has to be made there too.
struct OptionBox {
    const char* id;
    const char* name;  // query parameter
    const char* text;
    int bit;
};
constexpr OptionBox kOptionBoxes[] = {{"opt-centre-lines", "centre-lines", "centreLines", kOptCenterLines},
                                      {"opt-spec-code", "spec-code", "specText", kOptSpecCode},
                                      {"opt-mirror", "mirror", "mirror", kOptMirror},
                                      {"opt-bolts", "bolts", "bolts", kOptBolts},
                                      {"opt-fixed-angle", "fixed-angle", "fixedAngle", kOptFixedAngle}};

// Indexed by the view number (0 front, 1 left, 2 right); each word serves both as the query value
// and as the key of its label.
const char* const kViewKeys[] = {"front", "left", "right"};

// Opens every page: the document language comes from languageCode, the title is escaped, and all
// pages share the one style sheet.
std::string head(const std::string& title, Language language) {
    return "<!DOCTYPE html>\n<html lang=\"" + std::string(languageCode(language)) +
           "\">\n<head>\n<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width, "
           "initial-scale=1\">\n<title>" +
           htmlText(title) + "</title>\n<link rel=\"stylesheet\" href=\"/static/app.css\">\n</head>\n";
}

// Points at the same path with the other language's lang parameter, and the link text is the
// "other" entry in the current language. The path goes in without the drawing query; the script
// rewrites this href as choices change.
std::string languageLink(const std::string& path, Language language) {
    const char* other = language == Language::Korean ? "en" : "ko";
    return "<a id=\"other-language\" href=\"" + htmlText(path) + "?lang=" + other + "\" hreflang=\"" + other +
           "\">" + htmlText(text("other", language)) + "</a>";
}

// Builds one option element. Value and label are both escaped, since sizes, style codes and view
// keys all pass through here.
std::string selectOption(const std::string& value, const std::string& label, bool selected) {
    return "<option value=\"" + htmlText(value) + "\"" + (selected ? " selected" : "") + ">" +
           htmlText(label) + "</option>";
}

}  // namespace

// Picks English or Korean from an Accept-Language header by the highest q value among ko and en
// tags; every other language is ignored. On a tie the earlier item is kept, q=0 never wins, and
// with no match the answer is English. Example: "ko-KR;q=0.8, en;q=0.9" first gives ko at 0.8,
// then en at 0.9 replaces it, so the result is English.
Language chooseLanguage(std::string_view header) {
    double bestQuality = -1;
    Language best = Language::English;
    while (!header.empty()) {
        const std::size_t comma = header.find(',');
        std::string_view item = trim(header.substr(0, comma));
        // The rest of the header after this item; when there is no comma, this item was the last
        // one.
        header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
        double quality = 1;
        if (const std::size_t semi = item.find(';'); semi != std::string_view::npos) {
            std::string_view parameter = trim(item.substr(semi + 1));
            item = trim(item.substr(0, semi));
            if (parameter.substr(0, 2) == "q=" || parameter.substr(0, 2) == "Q=") {
                const std::optional<double> q = readReal(parameter.substr(2));
                // A q that does not read as a number, or lies outside 0..1, counts as 0, which
                // removes the item.
                quality = q && *q >= 0 && *q <= 1 ? *q : 0;
            }
        }
        // Only the part before the first hyphen is compared, so "ko-KR" counts as ko.
        const std::string tag = toLower(item.substr(0, item.find('-')));
        if ((tag == "ko" || tag == "en") && quality > bestQuality && quality > 0) {
            bestQuality = quality;
            best = tag == "ko" ? Language::Korean : Language::English;
        }
    }
    return best;
}

const char* languageCode(Language language) {
    return language == Language::Korean ? "ko" : "en";
}

// Builds the query string of a drawing choice, naming only what differs from defaults, so the
// default drawing has an empty query and a short address. Example: view 1 with every other field
// at its default gives "view=left". Turning on a box that is off by default adds its name with
// "=on". The angle appears only while fixed angle is on, and a width of 0 is never written.
std::string DrawingChoice::query(const DrawingChoice& defaults) const {
    std::string q;
    auto add = [&](const std::string& name, const std::string& value) {
        q += (q.empty() ? "" : "&") + name + "=" + value;
    };
    if (view != defaults.view)
        add("view", kViewKeys[view]);
    if (baseAtRight != defaults.baseAtRight)
        add("base", baseAtRight ? "right" : "left");
    for (const OptionBox& box : kOptionBoxes)
        if ((options & box.bit) != (defaults.options & box.bit))
            add(box.name, (options & box.bit) ? "on" : "off");
    if ((options & kOptFixedAngle) && angle != defaults.angle)
        add("angle", FormatNumber(angle));
    if (width != defaults.width && width != 0)
        add("size", std::to_string(width));
    return q;
}

// A type outside 0..kTypeCount-1 gives an empty name and is never passed to SeriesTypePrefix.
std::string seriesName(int typeCode, Language language) {
    return typeCode >= 0 && typeCode < kTypeCount ? text(SeriesTypePrefix(typeCode), language)
                                                  : std::string();
}

std::string figureLabel(const std::string& english, Language language) {
    if (language == Language::Korean)
        for (const auto& [en, ko] : kFigureLabels)
            if (english == en)
                return ko;
    return english;
}

// Writes one record as the JSON object the script works from. Its type, size and style identify
// it, each bore object carries low, high and the offered list, and figure labels are already in
// the page's language. Every string goes through jsonString, so the result can sit inside a script
// element.
std::string recordJson(const RecordView& r, Language language) {
    auto bores = [](BoreLimits range, const std::vector<double>& offered) {
        std::string list;
        for (double b : offered)
            list += (list.empty() ? "" : ",") + jsonNumber(b);
        return "{\"low\":" + jsonNumber(range.low) + ",\"high\":" + jsonNumber(range.high) +
               ",\"offered\":[" + list + "]}";
    };
    std::string figures;
    for (const auto& [label, value] : r.figures)
        figures += (figures.empty() ? "" : ",") + std::string("{\"label\":") +
                   jsonString(figureLabel(label, language)) + ",\"value\":" + jsonString(value) + "}";
    return "{\"order\":" + jsonString(r.orderCode) + ",\"type\":" + std::to_string(r.typeCode) +
           ",\"prefix\":" + jsonString(SeriesTypePrefix(r.typeCode)) +
           ",\"style\":" + std::to_string(r.hubStyle) +
           ",\"styleCode\":" + jsonString(HubStyleCode(r.hubStyle)) + ",\"size\":" + jsonNumber(r.size) +
           ",\"boreLeft\":" + bores(r.left, r.offeredLeft) +
           ",\"boreRight\":" + bores(r.right, r.offeredRight) + ",\"clampBolt\":" + jsonString(r.clampBolt) +
           ",\"setScrew\":" + jsonString(r.setScrew) + ",\"mass\":" + jsonNumber(r.mass) +
           ",\"ratedTorque\":" + jsonNumber(r.ratedTorque) + ",\"maxSpeed\":" + jsonNumber(r.maxSpeed) +
           ",\"figures\":[" + figures + "]}";
}

// Writes the whole catalogue for the script. series holds every type with its prefix and name, and
// sizes maps each prefix to its sizes (the script reads cat.sizes[rec.prefix]). records lists
// recordJson of each record, one per line. A type with no sizes still appears, with an empty list.
std::string catalogueJson(const CatalogueView& catalogue, Language language) {
    std::string records, sizes, series;
    for (const RecordView& r : catalogue.records())
        records += (records.empty() ? "" : ",\n") + recordJson(r, language);
    for (int type = 0; type < kTypeCount; ++type) {
        std::string list;
        for (double size : catalogue.sizesOf(type))
            list += (list.empty() ? "" : ",") + jsonNumber(size);
        sizes += (type ? "," : "") + jsonString(SeriesTypePrefix(type)) + ":[" + list + "]";
        series += (type ? "," : "") + std::string("{\"type\":") + std::to_string(type) +
                  ",\"prefix\":" + jsonString(SeriesTypePrefix(type)) +
                  ",\"name\":" + jsonString(text(SeriesTypePrefix(type), language)) + "}";
    }
    return "{\"series\":[" + series + "],\"sizes\":{" + sizes + "},\"records\":[\n" + records + "]}\n";
}

// Draws the series icon as SVG. Each row is cut into runs of equal ARGB pixels, and each run with
// a non-zero alpha byte becomes one rectangle one unit high. Example: a row A B B with A fully
// transparent gives a single rect at x=1 of width 2. An icon with no pixels gives an empty string.
std::string seriesIconSvg(int typeCode) {
    const IconImage icon = SeriesIconImage(typeCode);
    if (icon.argb.empty())
        return {};
    std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\" width=\"32\" height=\"32\" "
        "shape-rendering=\"crispEdges\">";
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width;) {
            const std::uint32_t c = icon.argb[static_cast<std::size_t>(y * icon.width + x)];
            int run = 1;
            while (x + run < icon.width && icon.argb[static_cast<std::size_t>(y * icon.width + x + run)] == c)
                ++run;
            if (c >> 24) {
                // Holds '#', six hex digits and the terminating NUL; only the low 24 bits go into
                // the colour.
                char colour[8];
                std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(c & 0xFFFFFF));
                svg += "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
                       std::to_string(run) + "\" height=\"1\" fill=\"" + colour + "\"/>";
            }
            x += run;
        }
    }
    return svg + "</svg>\n";
}

// Precondition: choice.record points at the chosen record. The page is complete without the
// script: every control starts at the current choice, links carry the drawing query, and the
// figures table is filled. The script then takes over from the two JSON blocks at the end.
std::string configuratorPage(const CatalogueView& catalogue, const Choice& choice,
                             const DrawingChoice& drawing, const DrawingChoice& defaults, Language language) {
    const RecordView& r = *choice.record;
    const std::string spec = choice.specCode();
    const std::string query = drawing.query(defaults);
    const std::string address = "/c/" + spec;
    auto t = [&](const char* key) { return htmlText(text(key, language)); };
    // The title puts the spec code first, as the script's document.title does after each change.
    std::string html = head(spec + " - " + text("title", language), language);
    html += "<body>\n<header><h1>" + t("title") + "</h1><nav>" + languageLink(address, language) +
            "</nav></header>\n<main>\n<form id=\"choices\" action=\"#\">\n<fieldset id=\"series\"><legend>" +
            t("series") + "</legend>\n";
    // Series with no sizes in this catalogue get no radio button; the icon URL and the label text
    // both come from the series prefix.
    for (int type = 0; type < kTypeCount; ++type) {
        if (catalogue.sizesOf(type).empty())
            continue;
        const std::string prefix = SeriesTypePrefix(type);
        html += "<label class=\"series\"><input type=\"radio\" name=\"series\" value=\"" +
                std::to_string(type) + "\"" + (type == r.typeCode ? " checked" : "") + "><img src=\"/icons/" +
                prefix + ".svg\" width=\"32\" height=\"32\" alt=\"\"> " + htmlText(prefix) + " &middot; " +
                t(prefix.c_str()) + "</label>\n";
    }
    // The size list covers only the chosen series, and the selected size is matched by exact
    // equality with the record's size.
    html += "</fieldset>\n<label>" + t("size") + " <select id=\"size\">";
    for (double size : catalogue.sizesOf(r.typeCode))
        html += selectOption(FormatNumber(size), FormatNumber(size), size == r.size);
    html += "</select></label>\n<label>" + t("style") + " <select id=\"style\">";
    // Offers the styles the catalogue has for this series and size, each labelled with its hub
    // style code.
    for (int style : catalogue.stylesOf(r.typeCode, r.size))
        html += selectOption(std::to_string(style), HubStyleCode(style), style == r.hubStyle);
    html += "</select></label>\n";
    // Builds one bore input with a datalist of the offered bores and the hub's range shown beside
    // it. The ids are derived from id, so the script finds the list and range span as id + "-list"
    // and id + "-range".
    auto boreField = [&](const char* id, const char* label, double bore, BoreLimits range,
                         const std::vector<double>& offered) {
        std::string list;
        for (double b : offered)
            list += "<option value=\"" + FormatNumber(b) + "\"></option>";
        return "<label>" + t(label) + " <input id=\"" + id + "\" list=\"" + id +
               "-list\" inputmode=\"decimal\" value=\"" + FormatNumber(bore) +
               "\" autocomplete=\"off\"><datalist id=\"" + id + "-list\">" + list +
               "</datalist> <span class=\"range\" id=\"" + id + "-range\">" + t("range") + " " +
               FormatNumber(range.low) + " - " + FormatNumber(range.high) + "</span></label>\n";
    };
    html += boreField("bore-left", "boreLeft", choice.boreLeft, r.left, r.offeredLeft);
    html += boreField("bore-right", "boreRight", choice.boreRight, r.right, r.offeredRight);
    html += "<p id=\"bore-problem\" role=\"alert\"></p>\n<fieldset id=\"drawing\"><legend>" + t("drawing") +
            "</legend>\n<label>" + t("view") + " <select id=\"view\">";
    for (int view = 0; view < 3; ++view)
        html += selectOption(kViewKeys[view], text(kViewKeys[view], language), view == drawing.view);
    html += "</select></label>\n<span class=\"group\">" + t("base") +
            " <label><input type=\"radio\" name=\"base\" value=\"left\"" +
            (drawing.baseAtRight ? "" : " checked") + "> " + t("baseLeft") +
            "</label> <label><input type=\"radio\" name=\"base\" value=\"right\"" +
            (drawing.baseAtRight ? " checked" : "") + "> " + t("baseRight") + "</label></span>\n";
    for (const OptionBox& box : kOptionBoxes)
        html += "<label><input type=\"checkbox\" id=\"" + std::string(box.id) + "\"" +
                ((drawing.options & box.bit) ? " checked" : "") + "> " + t(box.text) + "</label>\n";
    // The angle field is disabled unless fixed angle is on, matching query(), which writes the
    // angle only then.
    html += "<label>" + t("angle") +
            " <input id=\"angle\" type=\"number\" min=\"-360\" max=\"360\" step=\"any\" value=\"" +
            FormatNumber(drawing.angle) + "\"" + ((drawing.options & kOptFixedAngle) ? "" : " disabled") +
            "></label>\n</fieldset>\n</form>\n<section id=\"result\">\n<p class=\"spec\">" + t("specCode") +
            " <output id=\"spec-code\">" + htmlText(spec) + "</output> <a id=\"address\" href=\"" +
            htmlText(address + (query.empty() ? "" : "?" + query)) + "\">" + t("address") + "</a></p>\n";
    // Drawings are addressed by spec code, with the format as the file extension.
    const std::string files = "/api/drawing/" + spec;
    const std::string q = query.empty() ? "" : "?" + query;
    html += "<p id=\"downloads\">" + t("download") + ":";
    // Each format link appends download=on after any drawing query. With an empty query, dxf
    // becomes "/api/drawing/SPEC.dxf?download=on"; with "view=left" it becomes
    // "/api/drawing/SPEC.dxf?view=left&download=on".
    const char* const formats[][2] = {{"dxf", "DXF (R2000)"}, {"svg", "SVG"}, {"pdf", "PDF"}, {"png", "PNG"}};
    for (const auto& f : formats)
        html += " <a id=\"download-" + std::string(f[0]) + "\" href=\"" +
                htmlText(files + "." + f[0] + (q.empty() ? "?" : q + "&") + "download=on") + "\">" + f[1] +
                "</a>";
    // The data sheet link takes no drawing query, only download=on.
    html += " <a id=\"download-sheet\" href=\"/api/sheet/" + htmlText(spec) + ".pdf?download=on\">" +
            t("sheet") + "</a>";
    // The preview is the SVG of the same choice, without download=on.
    html += "</p>\n<figure><img id=\"preview\" src=\"" + htmlText(files + ".svg" + q) + "\" alt=\"" +
            t("preview") + " " + htmlText(spec) + "\"></figure>\n<table id=\"figures\"><caption>" +
            t("figures") + "</caption><tbody>";
    // Figure rows use the same translated labels as the JSON, so the script's redraw keeps the
    // page's language.
    for (const auto& [label, value] : r.figures)
        html += "<tr><th scope=\"row\">" + htmlText(figureLabel(label, language)) + "</th><td>" +
                htmlText(value) + "</td></tr>";
    html += "</tbody></table>\n</section>\n</main>\n";
    // The state the script starts from, and the catalogue it chooses in: JSON whose strings escape
    // "<", so that nothing in it can end the element.
    html +=
        "<script type=\"application/json\" id=\"catalogue\">" + catalogueJson(catalogue, language) +
        "</script>\n<script type=\"application/json\" id=\"state\">{\"type\":" + std::to_string(r.typeCode) +
        ",\"size\":" + jsonNumber(r.size) + ",\"style\":" + std::to_string(r.hubStyle) +
        ",\"defaults\":{\"options\":" + std::to_string(defaults.options) +
        ",\"angle\":" + jsonNumber(defaults.angle) + "},\"texts\":{";
    // The texts map gives the script T.range, T.minBore and the rest; every entry of kTexts goes
    // in, not only those the script reads.
    bool first = true;
    for (const Text& tx : kTexts) {
        html += (first ? "" : ",") + jsonString(tx.key) + ":" + jsonString(text(tx.key, language));
        first = false;
    }
    html += "},\"lang\":" + jsonString(languageCode(language)) +
            "}</script>\n<script src=\"/static/app.js\"></script>\n</body>\n</html>\n";
    return html;
}

// Builds the page for a spec code that names no coupling. The asked code is echoed cut to 80
// bytes; that cut can split a UTF-8 sequence, and htmlText then turns the broken tail into U+FFFD.
// Each nearest code becomes a link to its configurator page.
std::string problemPage(std::string_view askedCode, const ChoiceProblem& problem, Language language) {
    auto t = [&](const char* key) { return htmlText(text(key, language)); };
    std::string html = head(text("noSuch", language), language);
    html += "<body>\n<header><h1>" + t("title") + "</h1></header>\n<main id=\"problem\">\n<h2>" +
            t("noSuch") + ": <code>" + htmlText(askedCode.substr(0, 80)) + "</code></h2>\n<p id=\"what\">" +
            htmlText(language == Language::Korean ? problem.korean : problem.english) + "</p>\n";
    if (!problem.nearest.empty()) {
        html += "<p>" + t("nearest") + "</p>\n<ul id=\"nearest\">";
        for (const std::string& code : problem.nearest)
            html += "<li><a href=\"/c/" + htmlText(code) + "\">" + htmlText(code) + "</a></li>";
        html += "</ul>\n";
    }
    html += "<p><a href=\"/\">" + t("back") + "</a></p>\n</main>\n</body>\n</html>\n";
    return html;
}

// Builds a bare page for other errors, with the status number as title and heading; the message is
// chosen by language and escaped.
std::string messagePage(int status, std::string_view english, std::string_view korean, Language language) {
    std::string html = head(std::to_string(status), language);
    html += "<body>\n<main id=\"problem\">\n<h1>" + std::to_string(status) + "</h1>\n<p id=\"what\">" +
            htmlText(language == Language::Korean ? korean : english) + "</p>\n<p><a href=\"/\">" +
            htmlText(text("back", language)) + "</a></p>\n</main>\n</body>\n</html>\n";
    return html;
}

// Built once on the first call and kept for the program's life. The grid puts the form and the
// result side by side, and drops to one column below 48em.
const std::string& pageStyle() {
    static const std::string style = R"CSS(
body { font-family: "Nanum Gothic", "Noto Sans KR", sans-serif; margin: 0; color: #1c2430; background: #f4f6f8; }
header { display: flex; justify-content: space-between; align-items: center; padding: 0.6em 1.2em;
         background: #2a3a4c; color: #fff; }
header h1 { font-size: 1.3em; margin: 0; }
header a { color: #cfe3ff; }
main { display: grid; grid-template-columns: minmax(18em, 26em) 1fr; gap: 1.2em; padding: 1.2em; }
main#problem { display: block; max-width: 50em; }
form label { display: block; margin: 0.4em 0; }
fieldset { border: 1px solid #b8c4d0; border-radius: 4px; margin: 0 0 0.8em; background: #fff; }
label.series { display: flex; align-items: center; gap: 0.4em; }
label.series img { image-rendering: pixelated; }
select, input { font: inherit; }
input[list] { width: 6em; }
.range { color: #5a6878; font-size: 0.9em; }
#bore-problem { color: #b00020; min-height: 1.2em; }
.group label { display: inline; }
.spec { font-size: 1.2em; }
#spec-code { font-weight: bold; font-family: monospace; font-size: 1.3em; margin-right: 1em; }
#figures { border-collapse: collapse; background: #fff; margin-top: 1em; }
#figures caption { text-align: left; font-weight: bold; }
#figures th, #figures td { border: 1px solid #d0d8e0; padding: 0.2em 0.6em; text-align: left; }
figure { margin: 0; background: #fff; border: 1px solid #b8c4d0; }
#preview { display: block; width: 100%; height: 55vh; object-fit: contain; }
#downloads a { margin-left: 0.6em; padding: 0.2em 0.6em; border: 1px solid #2a3a4c; border-radius: 4px;
               text-decoration: none; color: #2a3a4c; background: #fff; }
@media (max-width: 48em) { main { grid-template-columns: 1fr; } }
)CSS";
    return style;
}

// The script reads the catalogue and state blocks, finds the starting record by type, size and
// style, and keeps the two bores in its own array. Series, size and style changes replace rec,
// refill the dependent selects and the bore lists, then call update. update rebuilds the spec
// code, figures, every link and the address bar through history.replaceState, so choosing never
// navigates.
const std::string& pageScript() {
    // The selection dialog's rules over the catalogue the page carries: a new series starts at its
    // first record; a size keeps the style where the size has it; each hub's list holds the bores
    // it offers, and a typed bore is taken when it lies in the hub's range.
    static const std::string script = R"JS('use strict';
(function () {
  const cat = JSON.parse(document.getElementById('catalogue').textContent);
  const st = JSON.parse(document.getElementById('state').textContent);
  const T = st.texts;
  const $ = (id) => document.getElementById(id);
  const viewNames = ['front', 'left', 'right'];
  const optionBits = [['opt-centre-lines', 'centre-lines', 0x01], ['opt-spec-code', 'spec-code', 0x04],
                      ['opt-mirror', 'mirror', 0x08], ['opt-bolts', 'bolts', 0x20], ['opt-fixed-angle', 'fixed-angle', 0x40]];
  // The catalogue's number text: three decimals, trailing zeros and point cut.
  function fmt(n) {
    let s = Number(n).toFixed(3).replace(/0+$/, '').replace(/\.$/, '');
    return s === '-0' ? '0' : s;
  }
  function find(type, size, style) {
    return cat.records.find((r) => r.type === type && r.size === size && r.style === style);
  }
  function stylesOf(type, size) {
    const s = cat.records.filter((r) => r.type === type && r.size === size).map((r) => r.style);
    return [...new Set(s)].sort((a, b) => a - b);
  }
  let rec = find(st.type, st.size, st.style);
  let bores = [Number($('bore-left').value), Number($('bore-right').value)];

  function fillSelect(select, items, current) {
    select.replaceChildren();
    for (const [value, label] of items) {
      const o = document.createElement('option');
      o.value = String(value);
      o.textContent = label;
      select.append(o);
    }
    const has = items.some(([value]) => value === current);
    select.value = String(has ? current : (items.length ? items[0][0] : ''));
    return has ? current : (items.length ? items[0][0] : undefined);
  }
  function hub(i) { return i === 0 ? rec.boreLeft : rec.boreRight; }
  function fillBores() {
    ['bore-left', 'bore-right'].forEach((id, i) => {
      const h = hub(i);
      const list = $(id + '-list');
      list.replaceChildren();
      for (const b of h.offered) {
        const o = document.createElement('option');
        o.value = fmt(b);
        list.append(o);
      }
      // The bore stays when the new record offers it or its range holds it; else the first offered.
      const v = bores[i];
      if (!(h.offered.includes(v) || (v >= h.low && v <= h.high)))
        bores[i] = h.offered.length ? h.offered[0] : h.low;
      $(id).value = fmt(bores[i]);
      $(id + '-range').textContent = T.range + ' ' + fmt(h.low) + ' - ' + fmt(h.high);
    });
  }
  function onSeries(type) {
    rec = cat.records.find((r) => r.type === type);
    fillSelect($('size'), cat.sizes[rec.prefix].map((s) => [s, fmt(s)]), rec.size);
    fillSelect($('style'), stylesOf(type, rec.size).map((s) => [s, find(type, rec.size, s).styleCode]), rec.style);
    fillBores();
    update();
  }
  function onSize() {
    const size = Number($('size').value);
    const style = fillSelect($('style'), stylesOf(rec.type, size).map((s) => [s, find(rec.type, size, s).styleCode]),
                             rec.style);
    rec = find(rec.type, size, style);
    fillBores();
    update();
  }
  function onStyle() {
    rec = find(rec.type, rec.size, Number($('style').value));
    fillBores();
    update();
  }
  // A typed bore, checked as the dialog checks it when the field is left.
  function onBore(i) {
    const field = $(i === 0 ? 'bore-left' : 'bore-right');
    const h = hub(i);
    const text = field.value.trim();
    let problem = '';
    const v = Number(text);
    if (!/^[0-9]+(\.[0-9]*)?$|^\.[0-9]+$/.test(text)) problem = T.notNumber;
    else if (v < h.low) problem = T.minBore.replace('{}', fmt(h.low));
    else if (v > h.high) problem = T.maxBore.replace('{}', fmt(h.high));
    $('bore-problem').textContent = problem;
    if (problem) {
      field.value = fmt(bores[i]);
      field.focus();
      field.select();
      return;
    }
    bores[i] = v;
    update();
  }
  function options() {
    let o = st.defaults.options;
    for (const [id, , bit] of optionBits) o = $(id).checked ? (o | bit) : (o & ~bit);
    return o;
  }
  function query() {
    const q = [];
    const view = viewNames.indexOf($('view').value);
    if (view !== 0) q.push('view=' + viewNames[view]);
    if (document.querySelector('input[name=base]:checked').value === 'right') q.push('base=right');
    const o = options();
    for (const [, name, bit] of optionBits)
      if ((o & bit) !== (st.defaults.options & bit)) q.push(name + '=' + ((o & bit) ? 'on' : 'off'));
    const angle = Number($('angle').value);
    if ((o & 0x40) && $('angle').value !== '' && angle >= -360 && angle <= 360 && angle !== st.defaults.angle)
      q.push('angle=' + fmt(angle));
    return q.join('&');
  }
  function update() {
    const spec = rec.prefix + fmt(rec.size) + rec.styleCode + fmt(bores[0]) + '-' + fmt(bores[1]);
    $('spec-code').textContent = spec;
    const tbody = $('figures').tBodies[0];
    tbody.replaceChildren();
    for (const f of rec.figures) {
      const tr = document.createElement('tr');
      const th = document.createElement('th');
      th.scope = 'row';
      th.textContent = f.label;
      const td = document.createElement('td');
      td.textContent = f.value;
      tr.append(th, td);
      tbody.append(tr);
    }
    const q = query();
    const files = '/api/drawing/' + encodeURIComponent(spec);
    $('preview').src = files + '.svg' + (q ? '?' + q : '');
    $('preview').alt = T.preview + ' ' + spec;
    for (const f of ['dxf', 'svg', 'pdf', 'png'])
      $('download-' + f).href = files + '.' + f + '?' + (q ? q + '&' : '') + 'download=on';
    $('download-sheet').href = '/api/sheet/' + encodeURIComponent(spec) + '.pdf?download=on';
    const address = '/c/' + encodeURIComponent(spec) + (q ? '?' + q : '');
    $('address').href = address;
    $('other-language').href = '/c/' + encodeURIComponent(spec) + '?' + (q ? q + '&' : '') +
                               'lang=' + (st.lang === 'ko' ? 'en' : 'ko');
    history.replaceState(null, '', address);
    document.title = spec + ' - ' + T.title;
  }
  document.querySelectorAll('input[name=series]').forEach((radio) =>
    radio.addEventListener('change', () => onSeries(Number(radio.value))));
  $('size').addEventListener('change', onSize);
  $('style').addEventListener('change', onStyle);
  for (const id of ['bore-left', 'bore-right'])
    $(id).addEventListener('input', () => { $('bore-problem').textContent = ''; });
  $('bore-left').addEventListener('change', () => onBore(0));
  $('bore-right').addEventListener('change', () => onBore(1));
  $('view').addEventListener('change', update);
  document.querySelectorAll('input[name=base]').forEach((r) => r.addEventListener('change', update));
  for (const [id] of optionBits) $(id).addEventListener('change', () => {
    $('angle').disabled = !$('opt-fixed-angle').checked;
    update();
  });
  $('angle').addEventListener('change', () => {
    const a = Number($('angle').value);
    $('bore-problem').textContent = (a >= -360 && a <= 360) ? '' : T.badAngle;
    update();
  });
  $('choices').addEventListener('submit', (e) => e.preventDefault());
})();
)JS";
    // In the script, fmt writes three decimals and cuts trailing zeros and the point, so 12.50
    // shows as "12.5" and -0 as "0". A typed bore must be plain digits with an optional point; a
    // sign or exponent is refused and the field falls back to the last accepted bore. query()
    // writes only values that differ from the defaults, adding the angle only while fixed angle is
    // on and the angle lies in -360..360.
    return script;
}

}  // namespace mvk::web
