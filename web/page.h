// The configurator's page, its style sheet and script, the series icons and the JSON texts of
// the catalogue, in English or Korean. Everything is made here from the catalogue view; nothing
// is fetched from elsewhere, so the page works offline.
#pragma once

#include <string>
#include <string_view>

#include "web/catalogue_view.h"

namespace mvk::web {

enum class Language { English, Korean };

// The language the browser prefers of the two (Accept-Language, by quality, then order);
// English when it names neither.
Language chooseLanguage(std::string_view acceptLanguage);
const char* languageCode(Language language);

// The drawing settings of a choice, as the query of an address carries them.
struct DrawingChoice {
    int view = 0;  // 0 front, 1 left, 2 right
    int baseAtRight = 0;
    int options = 0;  // DrawOption bits
    double angle = 0;
    int width = 0;  // PNG width in pixels; 0 the default
    // The query that states what differs from the defaults ("view=left&mirror=on"), empty when
    // nothing does: the shareable address of the choice.
    std::string query(const DrawingChoice& defaults) const;
};

std::string configuratorPage(const CatalogueView& catalogue, const Choice& choice,
                             const DrawingChoice& drawing, const DrawingChoice& defaults, Language language);
// A wrong spec code: what is wrong and the nearest codes that name a coupling.
std::string problemPage(std::string_view askedCode, const ChoiceProblem& problem, Language language);
// Any other refusal, as a small page.
std::string messagePage(int status, std::string_view english, std::string_view korean, Language language);

const std::string& pageStyle();
const std::string& pageScript();
// The series icon of a type code as SVG (the selection dialog's 16 x 16 picture); empty for an
// unknown type.
std::string seriesIconSvg(int typeCode);

// JSON of a record (its choices, ranges and figures).
std::string recordJson(const RecordView& record, Language language);
// JSON of the whole catalogue for the page and the API: records, and the dialog's size order
// per series.
std::string catalogueJson(const CatalogueView& catalogue, Language language);
// The name of a coupling type in the language ("Jaw coupling").
std::string seriesName(int typeCode, Language language);
// A figure's label in the language ("Mass" -> "질량").
std::string figureLabel(const std::string& english, Language language);

}  // namespace mvk::web
