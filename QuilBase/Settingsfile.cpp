#include "QuilBase/Settingsfile.h"

#include "win/Winenv.h"
#include "win/Winpath.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>

namespace quilbase {

namespace {

// The key's value as the system's text; none when the key is missing.
std::optional<clsString> Text(const SettingsText& file, const char* group, const char* key) {
    const std::string* value = file.Value(group, key);
    if (!value) return std::nullopt;
    return clsString(Utf8ToCp1252(*value));
}

std::optional<std::uint64_t> Number(const SettingsText& file, const char* group, const char* key,
                                    std::uint64_t max) {
    const std::string* value = file.Value(group, key);
    return value ? SettingsNumber(*value, max) : std::nullopt;
}

void ReadTEXT(const SettingsText& file, const char* group, const char* key, clsString& target) {
    if (std::optional<clsString> value = Text(file, group, key)) target = *value;
}

void ReadNAME(const SettingsText& file, const char* group, const char* key, clsString& target) {
    std::optional<clsString> value = Text(file, group, key);
    if (value && value->Length() > 0) target = *value;
}

template <class T>
void ReadUNSIGNED(const SettingsText& file, const char* group, const char* key, T& target) {
    if (auto value = Number(file, group, key, std::numeric_limits<T>::max()))
        target = static_cast<T>(*value);
}

template <class T>
void ReadPOSITIVE(const SettingsText& file, const char* group, const char* key, T& target) {
    auto value = Number(file, group, key, std::numeric_limits<T>::max());
    if (value && *value > 0) target = static_cast<T>(*value);
}

// Writes the table's rows, a group line before the first key of each area.
class Writer {
public:
    void Group(const char* name) {
        if (group_ == name) return;
        group_ = name;
        out_ << "[" << name << "]\n";
    }
    void Text(const char* key, const clsString& value) {
        out_ << key << "=" << SettingsValueText(Cp1252ToUtf8(value.View())) << "\n";
    }
    void Number(const char* key, std::uint64_t value) { out_ << key << "=" << value << "\n"; }
    std::string Result() const { return out_.str(); }

private:
    std::ostringstream out_;
    std::string group_;
};

// A key is written by its value's type: a text, or a number.
void Write(Writer& w, const char* key, const clsString& value) {
    w.Text(key, value);
}
template <class T> void Write(Writer& w, const char* key, T value) {
    w.Number(key, static_cast<std::uint64_t>(value));
}

} // namespace

FileSettings DefaultFileSettings() {
    return FileSettings{DefaultWebSettings(), DefaultPackageSettings(), DefaultSpeechSettings(),
                        DefaultRemoteSettings(), DefaultPrintSettings()};
}

FileSettings ReadFileSettings(const SettingsText& file) {
    FileSettings s = DefaultFileSettings();
#define SETTINGS_KEY(area, key, kind, member) Read##kind(file, #area, #key, s.area.member);
#define SETTINGS_KEY64(area, key, low, high)                                                       \
    if (auto value = Number(file, #area, #key, std::numeric_limits<std::uint64_t>::max())) {       \
        s.area.low = static_cast<std::uint32_t>(*value);                                           \
        s.area.high = static_cast<std::uint32_t>(*value >> 32);                                    \
    }
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    return s;
}

FileSettings ReadFileSettings(std::string_view text) {
    return ReadFileSettings(SettingsText(text));
}

std::string FileSettingsText(const FileSettings& s) {
    Writer w;
#define SETTINGS_KEY(area, key, kind, member)                                                      \
    w.Group(#area);                                                                                \
    Write(w, #key, s.area.member);
#define SETTINGS_KEY64(area, key, low, high)                                                       \
    w.Group(#area);                                                                                \
    w.Number(#key, (std::uint64_t{s.area.high} << 32) | s.area.low);
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    return w.Result();
}

std::string SettingsFilePath() {
    return OsPath(GetConfigFolder()) + "nimbra/settings.ini";
}

} // namespace quilbase
