// Settings: the program's one settings file, read into the base library's
// compiled-in values (keys and rules in QuilBase/Settingsfile.h).
//
// The file is $XDG_CONFIG_HOME/nimbra/settings.ini (UTF-8), one group per
// area:
//
//   | group     | key                 | value                                |
//   |-----------|---------------------|--------------------------------------|
//   | [web]     | host, site          | addresses; empty: nothing requested  |
//   |           | tariffService       | address of the tariff service        |
//   |           | startupRequestPath  | path of the start-up request         |
//   |           | connectTimeoutMs    | > 0, milliseconds                    |
//   |           | stallTimeoutMs      | > 0, milliseconds                    |
//   | [package] | library             | file name of the package library     |
//   |           | diagnosticLibrary   | the library of diagnostic mode       |
//   |           | diagnosticDumpFile  | where diagnostic mode writes requests|
//   |           | requestKey          | 64-bit key of the library's requests |
//   |           | chunkKeyConstant    | 32-bit constants of package files    |
//   |           | positionCheckXor    |                                      |
//   |           | unscrambleMask      | 8-bit                                |
//   |           | assistanceSha256    | 64 hex digits; empty: nothing runs   |
//   |           | assistanceTool      | name of the remote-assistance tool   |
//   | [speech]  | program             | speech program, found on the PATH    |
//   | [remote]  | frameCap            | > 0, bytes of a frame's block        |
//   |           | receiveTimeoutMs    | > 0, a client's wait for a reply     |
//   |           | loginFrameCap       | > 0, bytes of a frame (and of what   |
//   |           |                     | it unpacks to) before login          |
//   |           | loginTimeoutMs      | > 0, the server's wait for a login   |
//   |           | frameTimeoutMs      | > 0, the server's wait for the rest  |
//   |           |                     | of a frame that has begun            |
//   |           | connectionCap       | > 0, connections a server keeps      |
//   |           | loginShare          | > 0, of those not logged in, how     |
//   |           |                     | many one peer address may hold; at   |
//   |           |                     | most connectionCap                   |
//   |           | userShare           | of those logged in, how many one     |
//   |           |                     | user name may hold, at most          |
//   |           |                     | connectionCap; 0: no share           |
//   |           | loginFreeAttempts   | > 0, refused logins of a count (the  |
//   |           |                     | user's name, or an address) before   |
//   |           |                     | each further attempt waits           |
//   |           | loginWaitStepMs     | > 0, how much longer each waits      |
//   |           | loginWaitCapMs      | > 0, the longest wait                |
//   |           | acceptedUser        | the one remote login; empty: none    |
//   |           | passwordSalt        | salt in front of the password        |
//   |           | passwordDigest      | SHA-256 of salt + password, 64 hex   |
//   | [print]   | pdfResolution       | > 0, dots per inch of PDF pages      |
//
// Numbers are decimal or "0x" hexadecimal.
//
// Lines end with LF or CR LF; group and key names ignore ASCII letter case,
// and the last line of a key wins:
//
//   line                        reads
//   [web]                       starts the group web ("[" and "]" on one line)
//   ; text   or   # text        nothing (a comment: only as a line's first
//                               character, never after a value)
//   host = http://h/a,b;c#d     "http://h/a,b;c#d": everything after the
//                               first "=", blanks and TABs cut at both ends,
//                               taken as typed ("\" included)
//   host="  a \"b\"\\\n"        a quoted text: the quotes go; inside,
//                               \" \\ \n \r \t and \xHH stand for their
//                               byte, any other backslash stays
//   host="a                     nothing: a quote not closed is a damaged line
//   host="a" b                  the text as typed, quotes included: they are
//                               not one quoted text
//
// WriteSettingsFile writes a text plain when it reads back as it is, else
// quoted (blanks at an end, a quote first, a byte below 0x20 or 0x7F), so
// every value reads back byte for byte.
//
// Invariants:
//   1. Every key that is missing, empty where a value is needed, or not a
//      number in range keeps its compiled-in default; a missing or unreadable
//      file gives the defaults. Nothing here throws. What the file holds that
//      could not be used is listed in the settings' `unusable`, which
//      ApplySettings hands on (quilbase::SetUnusableSettings): the program
//      says it at start, a server component will not start over it.
//   2. Reading needs neither a Qt application nor a display, so objects built
//      before main can read settings. This unit uses the folders of
//      win/ and the base library only.
//   3. Texts are handed out as the system's Windows-1252 text.
//   4. LoadSettings is meant for the main thread at start-up, before other
//      threads read settings (the base library's setters are not locked).
//   5. A damaged line (a cut file's last one among them) costs only its own
//      key; every other line is read as if it were alone.
#pragma once

#include "QuilBase/Basesettings.h"
#include "QuilBase/Settingsfile.h"

#include <string>
#include <string_view>

// The settings of every area the file sets; the keys and how each is read
// are one table, QuilBase/Settingsfile.def, which the package library reads
// the file by as well.
using NimbraSettings = quilbase::FileSettings;

// The compiled-in values (the base library's defaults).
NimbraSettings DefaultSettings();
// GetConfigFolder() + "nimbra/settings.ini", as an operating-system path.
using quilbase::SettingsFilePath;
// The values of one settings file over the defaults (invariant 1); changes
// nothing in the process.
NimbraSettings ReadSettingsFile(const std::string& osPath);
// The same over the file's text.
NimbraSettings ReadSettingsText(std::string_view text);
// The text of a settings file holding every key with these values.
std::string SettingsFileText(const NimbraSettings& settings);
// Replaces the file with SettingsFileText (Filereplace.h: on false the old
// file stays as it was).
bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings);
// The same; after a true answer folderSyncError is 0, or what the system
// answered when the file's folder could not be synced (the file is written
// but a power cut may still lose it).
bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings,
                       int& folderSyncError);
// Hands the values, and what could not be used, to the base library's
// setters.
void ApplySettings(const NimbraSettings& settings);
// Reads the settings file, applies it and keeps it for Settings().
const NimbraSettings& LoadSettings();
// The values loaded last; the first call without an earlier LoadSettings
// loads them.
const NimbraSettings& Settings();
