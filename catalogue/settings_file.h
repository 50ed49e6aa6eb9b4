// The settings file MORVEK.INI beside the add-in: drawing options, drawing angle and the five
// layer settings. Read once at load, written back whole at unload.
#pragma once

#include <string>

#include "platform/win/types.h"

class ZTKazGlobal;

// Reads and writes one private-profile file, converting between the program's UTF-8 and the
// Korean code page the file is kept in.
class ZTProfile {
public:
    void SetPath(const std::string& path) { path_ = path; }
    const std::string& GetPath() const { return path_; }

    // True when the section exists and holds at least one key.
    bool HasSection(const char* section);
    // The value (at most 255 bytes in the file), empty when the key is missing. A value that is
    // not text of the code page reads as empty, and LastError says so.
    std::string GetValue(const char* section, const char* key);
    // Creates the file, section or key when missing. 0 when nothing was written; LastError then
    // says why.
    BOOL SetValue(const char* section, const char* key, const std::string& value);

    // The result of the last call (the count or flag the underlying function returned).
    long LastResult() const { return lastResult_; }
    const std::string& LastError() const { return lastError_; }

private:
    std::string path_;
    long lastResult_ = 0;
    std::string lastError_;
};

// Folder of the add-in (ending in a separator) + "MORVEK.INI".
std::string SettingsPath(const std::string& moduleFolder);

// Sets options, drawAngle and the layer settings from the file; what the file lacks keeps the
// constructor values or gets the factory layers.
void ReadSettings(ZTKazGlobal& global);
// Writes every setting. Failures are reported on the command line once; the previous file stays.
void WriteSettings(ZTKazGlobal& global);
