// Settingsfile: the settings file's keys (Settingsfile.def) read into and
// written from the settings of every area, by the file's line rules
// (Settingstext.h). The program's settings store and the package library
// find the file and read it through these, so both take one value alike.
//
// Invariants:
//   1. A key that is missing, empty where a name is needed, or not a number
//      in range keeps its default; nothing here throws.
//   2. Texts are read and handed out as the system's Windows-1252 text and
//      written as UTF-8; FileSettingsText read back gives the same settings.
//   3. The file is written in the table's order, one group per area.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Settingstext.h"

#include <string>
#include <string_view>

namespace quilbase {

// The settings of every area the file sets.
struct FileSettings {
    WebSettings web;
    PackageSettings package;
    SpeechSettings speech;
    RemoteSettings remote;
    PrintSettings print;
};

// The compiled-in values.
FileSettings DefaultFileSettings();
// The defaults with every key the file sets.
FileSettings ReadFileSettings(const SettingsText& file);
FileSettings ReadFileSettings(std::string_view text);
// The file's text for the settings: every key, in the table's order.
std::string FileSettingsText(const FileSettings& settings);
// This user's settings file, GetConfigFolder() + "nimbra/settings.ini", as an
// operating-system path: the program and the package library read this one.
std::string SettingsFilePath();

} // namespace quilbase
