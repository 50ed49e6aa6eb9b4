// The settings file parser on arbitrary bytes: every lookup the add-in makes must stay inside
// the text, and a value written must be the value read back, with the other sections unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/codepage.h"
#include "platform/win/private_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    mvk::PrivateProfile profile(text);
    static const char* const kKeys[] = {"Option", "Angle", "BODY LABEL", "BODY COLOR", "PHANTOM LTYPE"};
    for (const char* section : {"OPTION", "LAYER SETTING"}) {
        (void)profile.keyNames(section);
        for (const char* key : kKeys) {
            if (auto v = profile.value(section, key))
                (void)mvk::codePageToUtf8(*v);
        }
    }
    auto sectionsBefore = profile.sectionNames();
    auto otherBefore = profile.value("OTHER", "x");
    profile.setValue("OPTION", "Option", "949");
    profile.setValue("LAYER SETTING", "BODY NAME", "OUTLINE");
    if (profile.value("OPTION", "Option") != std::optional<std::string>("949"))
        std::abort();
    if (profile.value("layer setting", "body name") != std::optional<std::string>("OUTLINE"))
        std::abort();
    if (profile.value("OTHER", "x") != otherBefore)
        std::abort();
    mvk::PrivateProfile reread(profile.text());
    if (reread.value("OPTION", "Option") != std::optional<std::string>("949"))
        std::abort();
    if (reread.sectionNames().size() < sectionsBefore.size())
        std::abort();
    return 0;
}
