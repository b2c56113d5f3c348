// Brokensettings: the program's settings file under a test's config folder,
// and the two ways its writes are refused: the registry's folder cannot be
// made (a file stands in its place), or the settings file does not read (it
// is then left as it is).
#pragma once

#include "tests/support/TempDir.h"

#include <filesystem>
#include <string>

namespace testsupport {

// Where the program keeps its settings under configDir (XDG_CONFIG_HOME).
inline std::string SettingsFileUnder(const std::string& configDir) {
    return configDir + "/nimbra/registry/HKCU/Software/Quil/Nimbra.ini";
}

// The settings file under configDir holds bytes, its folders made.
inline void WriteSettingsFile(const std::string& configDir, const std::string& bytes) {
    const std::string file = SettingsFileUnder(configDir);
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    WriteWholeFile(file, bytes);
}

struct BrokenSettings {
    const char* what;
    const char* settingsFile; // null: the registry's folder is a file
    const char* reason;       // why a write is refused, as the person reads it
};

inline constexpr BrokenSettings kBrokenSettings[] = {
    {"the registry cannot be made", nullptr, "la chiave non si apre"},
    {"a settings file that does not read", "[General\nArchivio=a.dat\n",
     "il file delle impostazioni non si legge e resta com'era"},
};

// Breaks the settings under configDir as broken says, over whatever was there.
inline void BreakSettings(const std::string& configDir, const BrokenSettings& broken) {
    std::filesystem::remove_all(configDir + "/nimbra");
    if (broken.settingsFile)
        WriteSettingsFile(configDir, broken.settingsFile);
    else
        WriteWholeFile(configDir + "/nimbra", "x");
}

} // namespace testsupport
