// What the configurator shows of the catalogue, taken once when the server starts: the records
// with the selection dialog's rules already applied (sizes in the dialog's order, the styles of a
// size, the bores each hub offers and the range a typed bore must lie in) and their figures. The
// view is read by many requests at once and never changes; the catalogue records themselves are
// touched only by the drawing thread.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "catalogue/hub_styles.h"

class ZTKazGlobal;

namespace mvk::web {

struct RecordView {
    int index = 0;  // in the catalogue's list
    int typeCode = 0, hubStyle = 0;
    double size = 0;
    std::string orderCode;  // "JC25CS"
    BoreLimits left, right;
    std::vector<double> offeredLeft, offeredRight;  // the standard bores the dialog lists
    std::vector<std::pair<std::string, std::string>> figures;
    std::string clampBolt, setScrew;
    double mass = 0, ratedTorque = 0, maxSpeed = 0;
};

class CatalogueView {
public:
    explicit CatalogueView(const ZTKazGlobal& global);

    const std::vector<RecordView>& records() const { return records_; }
    // The first record of the type, style and size (as the add-in finds it), or null.
    const RecordView* find(int typeCode, int hubStyle, double size) const;
    // The sizes the dialog offers for a type, in its order.
    std::vector<double> sizesOf(int typeCode) const;
    // The styles of a type and size, in style order.
    std::vector<int> stylesOf(int typeCode, double size) const;

private:
    std::vector<RecordView> records_;
};

// A coupling chosen by its spec code.
struct Choice {
    const RecordView* record = nullptr;
    double boreLeft = 0, boreRight = 0;
    std::string specCode() const;
};

// Why a code names no coupling, in both languages, with the nearest codes that do.
struct ChoiceProblem {
    std::string english, korean;
    std::vector<std::string> nearest;  // spec codes
};

// Reads a spec code as `morvek draw` reads it (bores may be left out: the smallest), then checks
// it against the catalogue as the dialog checks a typed choice: the series, the size of that
// type, the style of that size, each bore inside its hub's range.
std::variant<Choice, ChoiceProblem> resolveSpecCode(const CatalogueView& view, std::string_view code);

}  // namespace mvk::web
