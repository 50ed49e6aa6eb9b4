/*
 * Hides the given dialogs, asks the host for an angle at the command line, shows the dialogs again
 * in reverse order and converts the radians to degrees.
 */
#include "dialogs/angle_pick.h"

#include <numbers>
#include <vector>

#include "catalogue/release.h"
#include "platform/ui/dialog.h"

bool PickAngleDegrees(std::initializer_list<CDialog*> hide, double& degrees) {
    std::vector<CDialog*> hidden;
    for (CDialog* dialog : hide) {
        if (dialog) {
            dialog->ShowWindow(SW_HIDE);
            hidden.push_back(dialog);
        }
    }
    const ZTHostCalls& calls = ZTCurrentRelease().calls;
    calls.initGet(0, nullptr);
    ads_real radians = 0;
    const int status = calls.getAngle(nullptr, "\n각도: ", &radians);
    // The dialogs come back before the status is checked, so a cancelled pick still restores them.
    for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
        (*it)->ShowWindow(SW_SHOW);
    if (status != RTNORM)
        return false;
    degrees = radians * 180.0 / std::numbers::pi;
    return true;
}
