/*
 * Keeps one process-wide copy of the settings and moves it between the file, the base library's
 * parser and formatter, and that library's setters. LoadSettings reads the file, stores the values
 * and applies them; Settings does this on first use and afterwards hands out the stored copy.
 * Reading or writing a file through the other functions leaves that copy alone.
 */
#include "platform/vcl/core/Settings.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Filereplace.h"
#include "win/Winpath.h"

#include <fstream>
#include <iterator>

namespace {

using quilbase::clsString;

// Built on first call, so it can be used before main. LoadSettings assigns to this same object, so
// references handed out earlier show the new values.
NimbraSettings& Stored() {
    static NimbraSettings settings = DefaultSettings();
    return settings;
}

bool gLoaded = false;

} // namespace

NimbraSettings DefaultSettings() {
    return quilbase::DefaultFileSettings();
}

NimbraSettings ReadSettingsText(std::string_view text) {
    return quilbase::ReadFileSettings(text);
}

NimbraSettings ReadSettingsFile(const std::string& osPath) {
    std::ifstream in(osPath, std::ios::binary);
    if (!in) return DefaultSettings();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadSettingsText(text);
}

std::string SettingsFileText(const NimbraSettings& settings) {
    return quilbase::FileSettingsText(settings);
}

bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings) {
    int folderSyncError = 0;
    return WriteSettingsFile(osPath, settings, folderSyncError);
}

bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings,
                       int& folderSyncError) {
    // The text is complete before the replacement begins; the callback only writes its bytes.
    const std::string text = SettingsFileText(settings);
    return quilbase::ReplaceFileSafely(
        clsString(FromOsPath(osPath)),
        [&](quilbase::clsFile& file) {
            return file.WriteBytes(text.data(), static_cast<int>(text.size()));
        },
        {}, folderSyncError);
}

void ApplySettings(const NimbraSettings& settings) {
    quilbase::SetWebSettings(settings.web);
    quilbase::SetPackageSettings(settings.package);
    quilbase::SetSpeechSettings(settings.speech);
    quilbase::SetRemoteSettings(settings.remote);
    quilbase::SetPrintSettings(settings.print);
    quilbase::SetUnusableSettings(settings.unusable);
}

const NimbraSettings& LoadSettings() {
    Stored() = ReadSettingsFile(SettingsFilePath());
    // Set before ApplySettings, so a call to Settings from within it would get the stored values
    // and not start another load.
    gLoaded = true;
    ApplySettings(Stored());
    return Stored();
}

const NimbraSettings& Settings() {
    if (!gLoaded) return LoadSettings();
    return Stored();
}
