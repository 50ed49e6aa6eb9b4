// The plug-in's entry: application messages from the host, and library attach/detach.
#pragma once

#include "platform/rx/application.h"
#include "platform/win/export.h"

MVK_EXPORT_C AcRx::AppRetCode acrxEntryPoint(AcRx::AppMsgCode msg, void* appId);
MVK_EXPORT_C int acrxGetApiVersion();

// The plain entry of the builds without an application object: every message, each step
// guarded (an exception is reported and answered kRetError). Each plug-in library's own entry
// file defines acrxEntryPoint through it or through its application object.
AcRx::AppRetCode ZTPlainEntry(AcRx::AppMsgCode msg, void* appId);

// The steps of the messages, callable on their own. ZTInitApplication and ZTUnloadApplication are
// the whole messages of the plain entry; the application object's frame does the host's part
// (unlock, documents, commands) itself and then runs ZTStartAddin and ZTStopAddin.
void ZTInitApplication(void* appId);
void ZTUnloadApplication();
// The global state started, the menu loaded, the banner printed.
void ZTStartAddin();
// The per-document records dropped, the settings written back, the global state deleted.
void ZTStopAddin();
// Undoes a start that failed half-way (an exception out of ZTInitApplication): the commands go,
// and the global state is deleted without writing the settings file back.
void ZTAbandonStart();
// The answer to an external-function call: the add-in defines none (RTERROR).
int ZTInvokeSubroutine();

// The public function that gives the series list's icon resource for a type code.
MVK_EXPORT_C int ztSeriesIconId(int typeCode);

// The library's attach and detach (run by the loader when the library comes and goes).
int ZTLibraryAttach();
int ZTLibraryDetach();
