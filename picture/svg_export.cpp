#include "picture/svg_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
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

// Four decimals (a tenth of a micrometre in drawing units) keep the picture exact and small.
std::string num(double v) {
    if (!std::isfinite(v)) {
        nonFiniteSeen = true;
        return "0";
    }
    std::string s = mvk::fixedText(std::fabs(v) < 5e-5 ? 0.0 : v, 4);
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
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
                            num(pen.thin ? stroke * 0.6 : stroke) + "\" fill=\"none\"";
        if (!pen.dashes.empty()) {
            // SVG's user units are drawing units: the pattern goes over as it is.
            std::string dash;
            for (double d : pen.dashes) {
                double len = std::fabs(d);
                if (len == 0)
                    len = stroke * 0.01;  // a dot: the round cap draws it
                dash += (dash.empty() ? "" : ",") + num(len);
            }
            style += " stroke-dasharray=\"" + dash + "\" stroke-linecap=\"round\"";
        }
        styles.push_back(style);
    }
    // The picture is written into one string as it is made: a drawing of many lines makes a large
    // text, which is not copied again on its way out.
    std::string out;
    const double w = frame.width(), h = frame.height();
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + num(frame.min.x) + " " +
           num(-frame.max.y) + " " + num(w) + " " + num(h) + "\" width=\"" +
           num(std::min(1600.0, std::max(400.0, w * 20))) + "\">\n";
    out += "<rect x=\"" + num(frame.min.x) + "\" y=\"" + num(-frame.max.y) + "\" width=\"" + num(w) +
           "\" height=\"" + num(h) + "\" fill=\"" + rgbText(pic.background) + "\"/>\n";
    out += "<g transform=\"scale(1,-1)\">\n";
    for (const picture::Primitive& item : pic.items) {
        const std::string& style = styles[static_cast<std::size_t>(item.pen)];
        switch (item.kind) {
            case picture::Primitive::Kind::Polyline: {
                out += "<path d=\"M" + num(item.points[0].x) + "," + num(item.points[0].y);
                for (std::size_t i = 1; i < item.points.size(); ++i)
                    out += " L" + num(item.points[i].x) + "," + num(item.points[i].y);
                out += "\"" + style + "/>\n";
                break;
            }
            case picture::Primitive::Kind::Segments: {
                out += "<path d=\"";
                for (std::size_t i = 0; i + 1 < item.points.size(); i += 2) {
                    const auto& a = item.points[i];
                    const auto& b = item.points[i + 1];
                    out += "M" + num(a.x) + "," + num(a.y) + " L" + num(b.x) + "," + num(b.y) + " ";
                }
                out += "\"" + style + "/>\n";
                break;
            }
            case picture::Primitive::Kind::Circle:
                out += "<circle cx=\"" + num(item.center.x) + "\" cy=\"" + num(item.center.y) + "\" r=\"" +
                       num(item.radius) + "\"" + style + "/>\n";
                break;
            case picture::Primitive::Kind::Arc: {
                AcGePoint2d s(item.center.x + item.radius * std::cos(item.start),
                              item.center.y + item.radius * std::sin(item.start));
                AcGePoint2d e(item.center.x + item.radius * std::cos(item.start + item.sweep),
                              item.center.y + item.radius * std::sin(item.start + item.sweep));
                // The page flips y, so the drawing's counter-clockwise is the page's sweep flag
                // 1 in drawing coordinates (the flip is applied to the whole group).
                out += "<path d=\"M" + num(s.x) + "," + num(s.y) + " A" + num(item.radius) + "," +
                       num(item.radius) + " 0 " + (item.sweep > M_PI ? "1" : "0") + " 1 " + num(e.x) + "," +
                       num(e.y) + "\"" + style + "/>\n";
                break;
            }
            case picture::Primitive::Kind::Fill: {
                std::string d;
                for (const auto& loop : item.loops) {
                    for (std::size_t i = 0; i < loop.size(); ++i)
                        d += (i == 0 ? "M" : " L") + num(loop[i].x) + "," + num(loop[i].y);
                    d += " Z ";
                }
                out += "<path d=\"" + d + "\" fill=\"" +
                       rgbText(pic.pens[static_cast<std::size_t>(item.pen)].rgb) +
                       "\" fill-rule=\"evenodd\" stroke=\"none\"/>\n";
                break;
            }
            case picture::Primitive::Kind::Text: {
                const picture::Text& t = item.text;
                double deg = t.angle * 180.0 / M_PI;
                double sx = t.mirroredX ? -t.widthFactor : t.widthFactor;
                if (t.mirroredX)
                    deg += 180.0;
                double sy = t.mirroredY ? 1 : -1;
                out += "<text transform=\"translate(" + num(t.position.x) + "," + num(t.position.y) +
                       ") rotate(" + num(deg) + ") scale(" + num(sx) + "," + num(sy) + ")\" font-size=\"" +
                       num(t.height * 1.4) + "\" fill=\"" +
                       rgbText(pic.pens[static_cast<std::size_t>(item.pen)].rgb) +
                       "\" font-family=\"sans-serif\">" + escapeXml(t.text) + "</text>\n";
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
