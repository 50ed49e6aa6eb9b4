// A plug-in whose start fails: it registers a command, then answers kInitAppMsg with kRetError.
#include "platform/rx/application.h"

namespace {
void leftBehind() {}
}  // namespace

extern "C" __attribute__((visibility("default"))) AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg,
                                                                                  void*) {
    if (msg != AcRx::kInitAppMsg)
        return AcRx::kRetOK;
    acedRegCmds->addCommand("FAILING_START", "LEFTBEHIND", "LEFTBEHIND", ACRX_CMD_MODAL, leftBehind, nullptr,
                            -1, nullptr, nullptr);
    return AcRx::kRetError;
}
