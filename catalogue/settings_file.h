// The settings file MORVEK.INI: drawing options, drawing angle and the five layer settings.
//
// The add-in ships a MORVEK.INI beside its library; each user's own settings live in the user's
// configuration folder ($XDG_CONFIG_HOME/morvek/MORVEK.INI, else ~/.config/morvek/MORVEK.INI),
// because the program's folder of an installed system is not writable by its users. The shipped
// file is the first content of the user's file. The file is read once at load and written back
// at unload, whole, and only when its text changed; a value the user did not change keeps its
// line exactly as it was.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/win/private_profile.h"
#include "platform/win/types.h"

class ZTKazGlobal;

// The text of one settings file in memory, converting between the program's UTF-8 and the
// Korean code page the file is kept in. The file is read at the first query after SetPath and
// written only by Save.
class ZTProfile {
public:
    // path: the file read and written. firstContent: the file whose text stands in while path
    // does not exist (the shipped settings); empty for none.
    void SetPath(const std::string& path, const std::string& firstContent = {});
    const std::string& GetPath() const { return path_; }

    // True when the section exists and holds at least one key.
    bool HasSection(const char* section);
    bool HasKey(const char* section, const char* key);
    // The value (at most 255 bytes of the file), empty when the key is missing. A value that is
    // not text of the code page reads as empty, and LastError says so.
    std::string GetValue(const char* section, const char* key);
    // The last GetValue gave the first 255 bytes of a longer value.
    bool ValueWasCut() const { return lastCut_; }
    // Notes that value stands in memory for what the key held when the file was read, so that a
    // later SetValue of the same value leaves the key's line exactly as it is.
    void KeepAsRead(const char* section, const char* key, const std::string& value);
    // Sets the value in memory, adding the section or the key when missing. 0 when the value
    // cannot be kept (LastError says why).
    BOOL SetValue(const char* section, const char* key, const std::string& value);
    // Writes the file whole when its text differs from what the file held (a file that did not
    // exist is created, with its folder). Nothing is written for a file that was refused at
    // read. False, with LastError, when the file could not be written or was refused.
    bool Save();

    // Why the file was not read (it exists but cannot be used: a folder, too large, in an
    // encoding not read); empty when it was read or is missing. Such a file is left as it is.
    const std::string& ReadProblem();
    // The result of the last call (the count or flag of the underlying operation).
    long LastResult() const { return lastResult_; }
    const std::string& LastError() const { return lastError_; }

private:
    void load();
    static std::string slot(const char* section, const char* key);

    std::string path_;
    std::string firstContent_;
    bool loaded_ = false;
    bool refused_ = false;
    bool existed_ = false;
    std::string diskText_;  // the file's bytes when it was read
    mvk::PrivateProfile text_;
    std::map<std::string, std::string> asRead_;  // slot -> value standing for the file's text
    std::string readProblem_;
    long lastResult_ = 0;
    std::string lastError_;
    bool lastCut_ = false;
};

// Folder of the add-in (ending in a separator) + "MORVEK.INI": the shipped settings.
std::string SettingsPath(const std::string& moduleFolder);
// The settings file of the user running the program: $XDG_CONFIG_HOME/morvek/MORVEK.INI, else
// $HOME/.config/morvek/MORVEK.INI (only absolute folders count); the shipped file itself when
// neither is set.
std::string UserSettingsPath(const std::string& moduleFolder);
// Points the accessor at the user's settings file, with the shipped one as its first content.
void OpenSettings(ZTProfile& profile, const std::string& moduleFolder);

// Sets options, drawAngle and the layer settings from the file; what the file lacks keeps the
// constructor values or gets the factory layers. A value out of its range (an options word
// outside 0 to 1023, an angle that is not a number from -360 to 360, a colour outside 1 to 255,
// a layer or linetype name that breaks the name rules) is reported with its key and replaced by
// the default in memory only.
void ReadSettings(ZTKazGlobal& global);
// The same from the settings file shipped beside the add-in alone, never the user's: for a server,
// which draws the same for every user and writes no settings.
void ReadShippedSettings(ZTKazGlobal& global);
// Writes every setting back: once, whole, and only when the text changed. Failures are reported
// on the command line once; the previous file stays.
void WriteSettings(ZTKazGlobal& global);
