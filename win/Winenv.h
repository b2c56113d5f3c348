// Winenv: the process's surroundings as the system's code asks for them: the
// temporary, application-data and configuration folders, environment variables,
// the user's and the computer's names and the program's version text.
//
// Invariants:
//   1. Every text handed out is Windows-1252 (the system's own text); the
//      environment and the file system are UTF-8 and are converted here.
//   2. Folders follow the XDG base-directory rules: a variable that is unset,
//      empty or not an absolute path is ignored and the default under $HOME is
//      used. Folder texts end with "/".
//   3. Windows variables with no Linux counterpart answer their Linux meaning
//      when they are unset: APPDATA and LOCALAPPDATA the XDG data folder, TEMP
//      and TMP the temporary folder (both without the trailing "/").
//   4. The version strings are fixed when the build is configured; a name that
//      was not configured answers "__uncknown__".
#pragma once

#include "win/Winkernel.h"

#include <string>
#include <string_view>

// $TMPDIR, else /tmp.
std::string GetTempFolder();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string GetAppDataFolder();
// $XDG_CONFIG_HOME, else $HOME/.config.
std::string GetConfigFolder();

// The value of a variable, with the mapped Windows names of invariant 3; false
// (and an empty value) when it is missing.
bool ReadEnvironment(std::string_view name, std::string& value);
// Windows shape: copies the value and its NUL into buffer and answers its
// length; when size is too small, answers the size needed (NUL included) and
// copies nothing; 0 when the variable is missing.
DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size);
// Sets (value not null) or removes (null) a variable; false on a bad name.
BOOL SetEnvironmentVariable(const char* name, const char* value);

// The name of the user the process runs as (the account's, else $USER),
// empty when neither is known; the name of this computer, empty when the
// system gives none.
std::string UserName();
std::string ComputerName();
// The running program's file name, without its folder; empty when unknown.
std::string ProgramName();

// A string of the program's version information ("FileVersion",
// "ProductVersion", "ProductName"); see invariant 4.
std::string FileVersionString(std::string_view name);
