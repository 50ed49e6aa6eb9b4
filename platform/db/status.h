// The host's status codes. Every database operation answers one; 0 is success.
#pragma once

namespace Acad {

enum ErrorStatus {
    eOk = 0,
    eNotImplementedYet = 1,
    eNotApplicable = 2,
    eInvalidInput = 3,
    eNullObjectId = 100,
    eNullObjectPointer,
    eKeyNotFound,
    eDuplicateKey,
    eInvalidIndex,
    eWrongObjectType,
    eNotOpenForRead,
    eNotOpenForWrite,
    eWasErased,
    eWasOpenedForRead,
    eWasOpenedForWrite,
    eNotInDatabase,
    eAlreadyInDb,
    eWrongDatabase,
    eNoDatabase,
    eInvalidSymbolTableName,
    eUndefinedLineType,
    eFileNotFound,
    eFileAccessErr,
    eInvalidLinetypeFile,
    eFileWriteError,
    eNotClosedLoop,
    eUnknownHatchPattern,
    eDegenerateGeometry,
    eAppLocked,
};

}  // namespace Acad

// The status code's name ("eOk", "eKeyNotFound", ...), the host's text for it.
const char* acadErrorStatusText(Acad::ErrorStatus status);
