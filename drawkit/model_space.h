// Preparing a drawing for generation: model space open for write, and the five role layers
// with the configured colour and linetype.
#pragma once

#include "platform/db/database.h"
#include "platform/db/opened.h"

// 1 when model space of the working drawing is open for write (the caller closes it when
// generation and placement are over, best by holding it in an mvk::db::Opened guard:
// `OpenModelSpace(modelSpace.receive())`), 0 otherwise (after a message).
int OpenModelSpace(AcDbBlockTableRecord*& modelSpace);

// Finds the linetype in the drawing (erased records too) or loads it from the linetype file.
// Prints the host's text for a failing status.
Acad::ErrorStatus LoadLinetype(AcDbDatabase* db, const char* linetypeName, const char* fileName,
                               AcDbObjectId& linetypeId);

// Makes the layer exist with this colour and linetype (an existing layer takes them over).
void MakeLayer(AcDbDatabase* db, const char* layerName, unsigned short colorIndex, AcDbObjectId linetypeId,
               AcDbObjectId& layerId);

// The layer name of a role of the global state's layer settings.
const char* RoleLayer(int role);
