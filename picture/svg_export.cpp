#include "picture/svg_export.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "picture/sink.h"
#include "picture/strokes.h"
#include "picture/view_transform.h"
#include "platform/db/database.h"
#include "platform/gi/color_palette.h"
#include "platform/win/number_chars.h"
#include "platform/win/whole_file.h"

namespace mvk {

namespace {

// Set when a number to be written is not finite: such a picture is refused, not written with
// "nan" in it. One drawing is turned into a picture at a time per thread.
thread_local bool nonFiniteSeen = false;

// Four decimals (a tenth of a micrometre in drawing units) keep the picture exact and small:
// the value rounded to four decimals, without trailing zeros ("12", "-0.5", "3.1416"). A
// picture writes a number for every point, so the usual case does not go through the general
// formatter: the value in ten-thousandths is rounded as a whole number, which is the correctly
// rounded decimal unless the value lies within reach of the multiplication's error of a tie;
// those, and large values, take the exact formatter.
void appendNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        nonFiniteSeen = true;
        out.push_back('0');
        return;
    }
    if (std::fabs(v) < 5e-5)
        v = 0.0;
    const double scaled = v * 10000.0;
    // Below 2^40 the product is off the exact one by under 2^-12: a fraction more than a
    // thousandth from one half rounds the same either way.
    if (std::fabs(scaled) < 1099511627776.0 &&
        std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) > 1e-3) {
        long long n = std::llround(scaled);
        if (n < 0) {
            out.push_back('-');
            n = -n;
        }
        char digits[32];
        char* end = std::to_chars(digits, digits + sizeof digits, n / 10000).ptr;
        if (long long fraction = n % 10000) {
            *end++ = '.';
            for (long long unit = 1000; unit > 0 && fraction > 0; unit /= 10) {
                *end++ = static_cast<char>('0' + fraction / unit);
                fraction %= unit;
            }
        }
        out.append(digits, end);
        return;
    }
    std::string text = mvk::fixedText(v, 4);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    out += text;
}

// Appends each part: texts as they are, numbers as appendNumber writes them.
template <typename... Parts>
void put(std::string& out, const Parts&... parts) {
    (
        [&out](const auto& part) {
            if constexpr (std::is_floating_point_v<std::decay_t<decltype(part)>>)
                appendNumber(out, part);
            else
                out += part;
        }(parts),
        ...);
}

std::string escapeXml(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                if (static_cast<unsigned char>(c) >= 0x20 || c == '\t')
                    out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::string svgNumber(double value) {
    std::string text;
    appendNumber(text, value);
    return text;
}

std::string pictureToSvg(const picture::Picture& pic) {
    nonFiniteSeen = false;
    // SVG's user units are drawing units: the framing is the view box, and lines are a 660th of
    // its longer side wide (a 600th of the drawing's).
    const picture::Box frame = picture::framedExtents(pic);
    const double stroke = std::max(frame.width(), frame.height()) / 660.0;
    auto rgbText = [](unsigned rgb) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "#%06X", rgb & 0xFFFFFF);
        return std::string(buf);
    };
    std::vector<std::string> styles;
    for (const picture::Pen& pen : pic.pens) {
        std::string style = " stroke=\"" + rgbText(pen.rgb) + "\" stroke-width=\"" +
                            svgNumber(pen.thin ? stroke * 0.6 : stroke) + "\" fill=\"none\"";
        if (!pen.dashes.empty()) {
            // SVG's user units are drawing units: the pattern goes over as it is.
            std::string dash;
            for (double d : pen.dashes) {
                double len = std::fabs(d);
                if (len == 0)
                    len = stroke * 0.01;  // a dot: the round cap draws it
                dash += (dash.empty() ? "" : ",") + svgNumber(len);
            }
            style += " stroke-dasharray=\"" + dash + "\" stroke-linecap=\"round\"";
        }
        styles.push_back(style);
    }
    // The picture is written into one string as it is made: a drawing of many lines makes a large
    // text, which is not copied again on its way out.
    std::string out;
    out.reserve(pic.items.size() * 96 + 512);
    const double w = frame.width(), h = frame.height();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    put(out, "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"", frame.min.x, " ", -frame.max.y, " ", w,
        " ", h, "\" width=\"", std::min(1600.0, std::max(400.0, w * 20)), "\">\n");
    put(out, "<rect x=\"", frame.min.x, "\" y=\"", -frame.max.y, "\" width=\"", w, "\" height=\"", h,
        "\" fill=\"", rgbText(pic.background), "\"/>\n");
    out += "<g transform=\"scale(1,-1)\">\n";
    std::vector<AcGePoint2d> hatchEnds;
    for (const picture::Primitive& item : pic.items) {
        const std::string& style = styles[static_cast<std::size_t>(item.pen)];
        switch (item.kind) {
            case picture::Primitive::Kind::Polyline: {
                put(out, "<path d=\"M", item.points[0].x, ",", item.points[0].y);
                for (std::size_t i = 1; i < item.points.size(); ++i)
                    put(out, " L", item.points[i].x, ",", item.points[i].y);
                put(out, "\"", style, "/>\n");
                break;
            }
            case picture::Primitive::Kind::Segments:
            case picture::Primitive::Kind::Hatch: {
                // A vector picture has no scale to lose a hatch's pattern at: its lines are drawn.
                const std::vector<AcGePoint2d>* ends = &item.points;
                if (item.kind == picture::Primitive::Kind::Hatch) {
                    picture::hatchLines(item, hatchEnds);
                    ends = &hatchEnds;
                }
                out += "<path d=\"";
                for (std::size_t i = 0; i + 1 < ends->size(); i += 2) {
                    const auto& a = (*ends)[i];
                    const auto& b = (*ends)[i + 1];
                    put(out, "M", a.x, ",", a.y, " L", b.x, ",", b.y, " ");
                }
                put(out, "\"", style, "/>\n");
                break;
            }
            case picture::Primitive::Kind::Circle:
                put(out, "<circle cx=\"", item.center.x, "\" cy=\"", item.center.y, "\" r=\"", item.radius,
                    "\"", style, "/>\n");
                break;
            case picture::Primitive::Kind::Arc: {
                AcGePoint2d s(item.center.x + item.radius * std::cos(item.start),
                              item.center.y + item.radius * std::sin(item.start));
                AcGePoint2d e(item.center.x + item.radius * std::cos(item.start + item.sweep),
                              item.center.y + item.radius * std::sin(item.start + item.sweep));
                // The page flips y, so the drawing's counter-clockwise is the page's sweep flag
                // 1 in drawing coordinates (the flip is applied to the whole group).
                put(out, "<path d=\"M", s.x, ",", s.y, " A", item.radius, ",", item.radius, " 0 ",
                    item.sweep > M_PI ? "1" : "0", " 1 ", e.x, ",", e.y, "\"", style, "/>\n");
                break;
            }
            case picture::Primitive::Kind::Fill: {
                out += "<path d=\"";
                for (const auto& loop : item.loops) {
                    for (std::size_t i = 0; i < loop.size(); ++i)
                        put(out, i == 0 ? "M" : " L", loop[i].x, ",", loop[i].y);
                    out += " Z ";
                }
                put(out, "\" fill=\"", rgbText(pic.pens[static_cast<std::size_t>(item.pen)].rgb),
                    "\" fill-rule=\"evenodd\" stroke=\"none\"/>\n");
                break;
            }
            case picture::Primitive::Kind::Text: {
                const picture::Text& t = item.text;
                double deg = t.angle * 180.0 / M_PI;
                double sx = t.mirroredX ? -t.widthFactor : t.widthFactor;
                if (t.mirroredX)
                    deg += 180.0;
                double sy = t.mirroredY ? 1 : -1;
                put(out, "<text transform=\"translate(", t.position.x, ",", t.position.y, ") rotate(", deg,
                    ") scale(", sx, ",", sy, ")\" font-size=\"", t.height * 1.4, "\" fill=\"",
                    rgbText(pic.pens[static_cast<std::size_t>(item.pen)].rgb),
                    "\" font-family=\"sans-serif\">", escapeXml(t.text), "</text>\n");
                break;
            }
        }
    }

    out += "</g>\n</svg>\n";
    if (nonFiniteSeen)
        return {};
    return out;
}

std::string drawingToSvg(AcDbDatabase& db, std::string* error) {
    // Pictures are drawn on white paper.
    picture::Picture pic = picture::drawingPicture(db, gi::kWhiteBackground);
    std::string svg = pic.error.empty() ? pictureToSvg(pic) : std::string();
    if (svg.empty()) {
        if (error)
            *error = pic.error.empty() ? "the drawing holds a value that is not a finite number" : pic.error;
        return {};
    }
    return svg;
}

bool writeSvg(AcDbDatabase& db, const std::string& path, std::string& error) {
    std::string why;
    std::string svg = drawingToSvg(db, &why);
    if (svg.empty()) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return writeWholeFile(path, svg, &error);
}

}  // namespace mvk
