// Settingsfile: the settings file's keys (Settingsfile.def) read into and
// written from the settings of every area, by the file's line rules
// (Settingstext.h). The program's settings store and the package library
// find the file and read it through these, so both take one value alike.
//
// Invariants:
//   1. A key that is missing, empty where a name is needed, or not a number
//      in range keeps its default; nothing here throws. What the file holds
//      that could not be used (a group or key no setting has, a value out of
//      its range, not a number, empty where a name is needed, a quoted text
//      without its closing quote) is listed with the value used instead, so
//      that whoever reads the file can say so.
//   2. Texts are read and handed out as the system's Windows-1252 text and
//      written as UTF-8; FileSettingsText read back gives the same settings.
//   3. The file is written in the table's order, one group per area.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Settingstext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quilbase {

// A line of the settings file that could not be used, or a setting whose
// value is outside its range.
struct UnusableSetting {
    enum class Fault {
        UnknownGroup, // no setting is in the group: none of its lines is read
        UnknownKey,   // no setting has the key in its group
        Damaged,      // a quoted text without its closing quote
        Empty,        // empty where a name is needed
        OutOfRange,   // not a whole number from `from` to `to`
    };
    Fault fault = Fault::UnknownKey;
    std::string group; // as the file writes it
    std::string key;   // as the file writes it; empty for a group
    std::string value; // as the file writes it
    std::uint64_t from = 0;
    std::uint64_t to = 0;
    // The setting whose value is the top of the range, when one is.
    std::string bound;
    // What is used instead, as the file would write it.
    std::string used;
};

// The settings of every area the file sets.
struct FileSettings {
    WebSettings web;
    PackageSettings package;
    SpeechSettings speech;
    RemoteSettings remote;
    PrintSettings print;
    // What the file held that could not be used (invariant 1), in the
    // table's order, then a share above the connection cap, then the groups
    // and keys no setting has.
    std::vector<UnusableSetting> unusable;
};

// The compiled-in values.
FileSettings DefaultFileSettings();
// The defaults with every key the file sets.
FileSettings ReadFileSettings(const SettingsText& file);
FileSettings ReadFileSettings(std::string_view text);
// The file's text for the settings: every key, in the table's order.
std::string FileSettingsText(const FileSettings& settings);
// The shares of the places (loginShare, userShare) above the connection
// cap, however they were set, each with its default (or the cap, when that
// is lower) as the value to use. ReadFileSettings lists a share above the
// cap only where the file sets it: a line it does not hold is not named to a
// person as the file's.
std::vector<UnusableSetting> SharesBeyondTheCap(const RemoteSettings& settings);
// In words, for a log: "[remote] userShare=300 is not a whole number from 0
// to connectionCap (256)".
std::string UnusableText(const UnusableSetting& unusable);
// What the settings file read last held that could not be used, as the
// program's settings hand it over at start-up (the main thread's, as the
// setters of Basesettings.h); empty until then.
void SetUnusableSettings(std::vector<UnusableSetting> unusable);
const std::vector<UnusableSetting>& GetUnusableSettings();
// This user's settings file, GetConfigFolder() + "nimbra/settings.ini", as an
// operating-system path: the program and the package library read this one.
std::string SettingsFilePath();

} // namespace quilbase
