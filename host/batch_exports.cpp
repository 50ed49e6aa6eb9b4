// The plug-in's small public API for batch work outside the drawing commands.
#include "catalogue/catalogue_tool.h"
#include "host/c_boundary.h"
#include "platform/win/export.h"

// `morvek catalogue ...`: argv[0] is "catalogue".
MVK_EXPORT_C int ztCatalogueMain(int argc, char** argv) {
    return ZTGuardedCall("ztCatalogueMain", 1, ZTReportOnStandardError,
                         [&] { return RunCatalogueTool(argc, argv, stdout, stderr); });
}
