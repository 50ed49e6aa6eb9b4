// The plug-in's entry: application messages from the host, and library attach/detach.
#pragma once

#include "platform/rx/application.h"
#include "platform/win/export.h"

MVK_EXPORT_C AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
MVK_EXPORT_C int acrxGetApiVersion();

// The steps of the messages, callable on their own.
void ZTInitApplication(void* appId);
void ZTUnloadApplication();
// Undoes a start that failed half-way (an exception out of ZTInitApplication): the commands go,
// and the global state is deleted without writing the settings file back.
void ZTAbandonStart();
// The answer to an external-function call: the add-in defines none.
int ZTInvokeSubroutine();

// The library's attach and detach (run by the loader when the library comes and goes).
int ZTLibraryAttach();
int ZTLibraryDetach();
