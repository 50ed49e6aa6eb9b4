/*
 * Builds the configurator's read-only copy of the catalogue and turns a typed spec code into
 * either a chosen coupling or a reasoned refusal. The constructor copies each catalogue record
 * once, in list order, into a RecordView with its bore ranges, the standard bores each hub offers
 * and its display texts. find, sizesOf and stylesOf answer lookups by scanning those views.
 * resolveSpecCode applies them from widest to narrowest (type, size, style, bores) and at the
 * first failure returns a ChoiceProblem carrying suggested spec codes built from catalogue
 * records.
 */
#include "web/catalogue_view.h"

#include <algorithm>
#include <cmath>

#include "catalogue/catalogue_source.h"
#include "catalogue/kaz_global.h"
#include "catalogue/number_text.h"
#include "catalogue/record_figures.h"
#include "catalogue/spec_code.h"

namespace mvk::web {
namespace {

// A spec code longer than any the catalogue makes is refused before it is read.
constexpr std::size_t kMaxSpecCodeBytes = 64;

// A set screw size of zero means the record has none and shows as "-"; any other size shows as "M"
// followed by FormatNumber of it.
std::string threadText(double size) {
    return size == 0 ? std::string("-") : "M" + FormatNumber(size);
}

// The bore the hub offers nearest to the asked one: one of its standard bores, else the end of
// its range.
double nearestBore(const std::vector<double>& offered, BoreLimits range, double asked) {
    // Starts from the asked bore pulled into the range, and std::clamp needs range.low not above
    // range.high. An offered bore replaces it only when strictly closer, so on a tie the range end
    // wins. Example: range 10-30, offered 10, 20, 28, asked 35: the start is 30 at distance 5, and
    // 28 is 7 away, so 30 is returned.
    double best = std::clamp(asked, range.low, range.high);
    // A NaN or infinite bore has no distance to compare, so it gets the low end, and the check
    // inside the loop keeps every offered bore from replacing it.
    if (!std::isfinite(asked))
        best = range.low;
    double bestDistance = std::isfinite(asked) ? std::fabs(best - asked) : 0;
    for (double bore : offered) {
        const double distance = std::fabs(bore - asked);
        if (std::isfinite(asked) && distance < bestDistance) {
            best = bore;
            bestDistance = distance;
        }
    }
    return best;
}

// The code a record has with the smallest bore of each hub; it serves as the suggestion for a
// series.
std::string lowestSpec(const RecordView& r) {
    return FormatSpecCode(r.typeCode, r.hubStyle, r.size, r.left.low, r.right.low);
}

}  // namespace

CatalogueView::CatalogueView(const ZTKazGlobal& global) {
    // index matches the position in global.seriesList, which is the numbering DrawingService::make
    // uses for a job's record.
    int index = 0;
    for (const auto& owned : global.seriesList) {
        const LCKazSeries& r = *owned;
        RecordView v;
        v.index = index++;
        v.typeCode = r.typeCode;
        v.hubStyle = r.hubStyle;
        v.size = r.outerDiameter;
        v.orderCode = SeriesModelCode(r);
        v.left = HubBoreRange(r, true);
        v.right = HubBoreRange(r, false);
        // Lists only the bores from StandardBores() that BoreOffered accepts for each hub, in that
        // order. A hub with none keeps an empty list, and nearestBore then falls back to its range
        // ends.
        for (double bore : StandardBores()) {
            if (BoreOffered(r, true, bore))
                v.offeredLeft.push_back(bore);
            if (BoreOffered(r, false, bore))
                v.offeredRight.push_back(bore);
        }
        v.figures = RecordFigures(r);
        v.clampBolt = ClampBoltText(r);
        v.setScrew = threadText(r.setScrewSize);
        v.mass = r.mass;
        v.ratedTorque = r.ratedTorque;
        v.maxSpeed = r.maxSpeed;
        records_.push_back(std::move(v));
    }
}

// Linear scan with exact equality on size, so the first matching record in list order wins.
const RecordView* CatalogueView::find(int typeCode, int hubStyle, double size) const {
    for (const RecordView& r : records_)
        if (r.typeCode == typeCode && r.hubStyle == hubStyle && r.size == size)
            return &r;
    return nullptr;
}

// The output follows StandardSizes() order and lists each size once, however many records share
// it. A size of the type that StandardSizes() lacks is never listed.
std::vector<double> CatalogueView::sizesOf(int typeCode) const {
    std::vector<double> sizes;
    for (double size : StandardSizes())
        for (const RecordView& r : records_)
            if (r.typeCode == typeCode && r.size == size) {
                sizes.push_back(size);
                break;
            }
    return sizes;
}

std::vector<int> CatalogueView::stylesOf(int typeCode, double size) const {
    std::vector<int> styles;
    // Only styles 0 to kStyleCount - 1 are tried, each through find.
    for (int style = 0; style < kStyleCount; ++style)
        if (find(typeCode, style, size))
            styles.push_back(style);
    return styles;
}

std::string Choice::specCode() const {
    return record ? FormatSpecCode(record->typeCode, record->hubStyle, record->size, boreLeft, boreRight)
                  : std::string();
}

std::variant<Choice, ChoiceProblem> resolveSpecCode(const CatalogueView& view, std::string_view code) {
    ChoiceProblem problem;
    // Suggestions for when nothing narrower is known: for each type in order, the lowest code of
    // its first record. Types with no record add nothing.
    auto firstOfEachType = [&] {
        for (int type = 0; type < kTypeCount; ++type)
            for (const RecordView& r : view.records())
                if (r.typeCode == type) {
                    problem.nearest.push_back(lowestSpec(r));
                    break;
                }
    };
    // The length is checked before parsing, so an over-long input is refused without being read.
    if (code.size() > kMaxSpecCodeBytes) {
        problem.english = "A spec code is at most " + std::to_string(kMaxSpecCodeBytes) + " characters long.";
        problem.korean = "스펙 코드는 " + std::to_string(kMaxSpecCodeBytes) + "자를 넘을 수 없습니다.";
        firstOfEachType();
        return problem;
    }
    std::string error;
    const std::optional<ParsedSpecCode> parsed = ParseSpecCode(std::string(code), error);
    // The parser's message goes out in English as it is, while the Korean text explains the
    // expected form instead.
    if (!parsed) {
        problem.english = error;
        problem.korean =
            "스펙 코드가 아닙니다: 시리즈(HC, JC, DC, OC), 크기, 허브 형식, 좌우 내경 순으로 "
            "씁니다 (예: JC25CS8-10).";
        firstOfEachType();
        return problem;
    }
    const ParsedSpecCode& p = *parsed;
    const std::string prefix = SeriesTypePrefix(p.typeCode);
    const std::string series = prefix + FormatNumber(p.size) + HubStyleCode(p.hubStyle);
    const RecordView* record = view.find(p.typeCode, p.hubStyle, p.size);
    if (!record) {
        // Sizes of the type are asked for first, so the message names the widest thing missing.
        const std::vector<double> sizes = view.sizesOf(p.typeCode);
        const std::vector<int> styles = view.stylesOf(p.typeCode, p.size);
        if (sizes.empty()) {
            problem.english = "The catalogue holds no " + prefix + " couplings.";
            problem.korean = "카탈로그에 " + prefix + " 커플링이 없습니다.";
            firstOfEachType();
        } else if (styles.empty()) {
            problem.english =
                "The catalogue has no " + prefix + " coupling of size " + FormatNumber(p.size) + ".";
            problem.korean =
                "카탈로그에 크기 " + FormatNumber(p.size) + "의 " + prefix + " 커플링이 없습니다.";
            // The nearest sizes, in the asked style where the size has it.
            std::vector<double> bySize = sizes;
            // Orders the sizes by distance from the asked one; the sort is stable, so equal
            // distances keep the dialog's order. Example: with sizes 20, 25, 30 and 27.5 asked, 25
            // and 30 are both 2.5 away and stay in that order before 20.
            std::stable_sort(bySize.begin(), bySize.end(), [&](double a, double b) {
                return std::fabs(a - p.size) < std::fabs(b - p.size);
            });
            for (std::size_t i = 0; i < bySize.size() && i < 3; ++i) {
                const RecordView* r = view.find(p.typeCode, p.hubStyle, bySize[i]);
                // When a nearby size lacks the asked style, its first style in style order is
                // suggested instead.
                if (!r)
                    r = view.find(p.typeCode, view.stylesOf(p.typeCode, bySize[i]).front(), bySize[i]);
                problem.nearest.push_back(lowestSpec(*r));
            }
        } else {
            problem.english = "Size " + FormatNumber(p.size) + " of the " + prefix +
                              " couplings has no style " + HubStyleCode(p.hubStyle) + ".";
            problem.korean = prefix + " 커플링 크기 " + FormatNumber(p.size) + "에는 " +
                             HubStyleCode(p.hubStyle) + " 형식이 없습니다.";
            // Every style the size does have is suggested, each at its lowest bores.
            for (int style : styles)
                problem.nearest.push_back(lowestSpec(*view.find(p.typeCode, style, p.size)));
        }
        return problem;
    }
    // The smallest bore of each hub is the default, and it is kept when the code gives no bores.
    Choice choice{record, record->left.low, record->right.low};
    if (!p.hasBores)
        return choice;
    // Each bore is checked against its own hub's range. If either fails, a problem is returned,
    // never a partial choice.
    const bool leftIn = record->left.contains(p.boreLeft), rightIn = record->right.contains(p.boreRight);
    if (leftIn && rightIn) {
        choice.boreLeft = p.boreLeft;
        choice.boreRight = p.boreRight;
        return choice;
    }
    auto rangeText = [](BoreLimits range) {
        return FormatNumber(range.low) + " - " + FormatNumber(range.high);
    };
    auto shown = [](double bore) {
        // A bore of magnitude 1e6 or more is named in words rather than printed.
        return std::fabs(bore) < 1e6 ? FormatNumber(bore) : std::string("(a number beyond any bore)");
    };
    if (!leftIn) {
        problem.english = "The left bore " + shown(p.boreLeft) + " is outside the range of " + series + ": " +
                          rangeText(record->left) + " mm.";
        problem.korean = "왼쪽 내경 " + shown(p.boreLeft) + "은(는) " + series + "의 범위(" +
                         rangeText(record->left) + " mm) 밖입니다.";
    }
    if (!rightIn) {
        const std::string en = "The right bore " + shown(p.boreRight) + " is outside the range of " + series +
                               ": " + rangeText(record->right) + " mm.";
        const std::string ko = "오른쪽 내경 " + shown(p.boreRight) + "은(는) " + series + "의 범위(" +
                               rangeText(record->right) + " mm) 밖입니다.";
        // When both bores fail, the two sentences are joined by one space.
        problem.english += problem.english.empty() ? en : " " + en;
        problem.korean += problem.korean.empty() ? ko : " " + ko;
    }
    // The first suggestion keeps a bore that fitted and moves each failed one to nearestBore's
    // pick. Example: left 12 fits, right 40 against range 10-30 with 28 offered: left stays 12 and
    // right becomes 30.
    const double left = leftIn ? p.boreLeft : nearestBore(record->offeredLeft, record->left, p.boreLeft);
    const double right =
        rightIn ? p.boreRight : nearestBore(record->offeredRight, record->right, p.boreRight);
    problem.nearest.push_back(FormatSpecCode(record->typeCode, record->hubStyle, record->size, left, right));
    // The series' lowest code is added as a second suggestion unless it equals the first.
    if (lowestSpec(*record) != problem.nearest.front())
        problem.nearest.push_back(lowestSpec(*record));
    return problem;
}

}  // namespace mvk::web
