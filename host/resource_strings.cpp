/*
 * Registers the add-in's string table and its series icons with the module handle given at attach.
 */
#include "host/resource_strings.h"

#include "catalogue/addin_strings.h"
#include "dialogs/series_icons.h"
#include "platform/win/resources.h"

void ZTRegisterStringResources(HINSTANCE module) {
    std::size_t count = 0;
    const StringResource* table = AddinStringTable(count);
    mvk::registerStringResources(module, table, count);
    ZTRegisterSeriesIcons(module);
}
