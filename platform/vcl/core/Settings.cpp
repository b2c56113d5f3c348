#include "platform/vcl/core/Settings.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Filereplace.h"
#include "QuilBase/Settingstext.h"
#include "win/Winenv.h"
#include "win/Winpath.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <utility>

namespace {

using quilbase::clsString;

// The settings file's values, read one group at a time as the system's text.
class SettingsText {
public:
    explicit SettingsText(std::string_view text) : text_(text) {}

    void Group(const char* name) { group_ = name; }
    // The key's value in the current group as the system's text; none when
    // the key is missing.
    std::optional<clsString> Text(const char* key) const {
        const std::string* value = text_.Value(group_, key);
        if (!value) return std::nullopt;
        return clsString(Utf8ToCp1252(*value));
    }

private:
    quilbase::SettingsText text_;
    std::string group_;
};

// An unsigned number in decimal or "0x" hexadecimal, at most max; none when
// the text is anything else.
std::optional<std::uint64_t> ReadNumber(const SettingsText& ini, const char* key,
                                        std::uint64_t max) {
    const std::optional<clsString> value = ini.Text(key);
    if (!value) return std::nullopt;
    return quilbase::SettingsNumber(value->View(), max);
}

template <class T> void ReadUnsigned(const SettingsText& ini, const char* key, T& target) {
    if (auto value = ReadNumber(ini, key, std::numeric_limits<T>::max()))
        target = static_cast<T>(*value);
}

// A number above 0 (a time-out or a cap).
template <class T> void ReadPositive(const SettingsText& ini, const char* key, T& target) {
    auto value = ReadNumber(ini, key, std::numeric_limits<T>::max());
    if (value && *value > 0) target = static_cast<T>(*value);
}

// A text may be set to empty on purpose (an address turns its feature off).
void ReadText(const SettingsText& ini, const char* key, clsString& target) {
    if (std::optional<clsString> value = ini.Text(key)) target = *value;
}

// A text that must not be empty (a program or file name).
void ReadName(const SettingsText& ini, const char* key, clsString& target) {
    clsString value = target;
    ReadText(ini, key, value);
    if (value.Length() > 0) target = value;
}

NimbraSettings& Stored() {
    static NimbraSettings settings = DefaultSettings();
    return settings;
}

bool gLoaded = false;

} // namespace

NimbraSettings DefaultSettings() {
    return NimbraSettings{quilbase::DefaultWebSettings(), quilbase::DefaultPackageSettings(),
                          quilbase::DefaultSpeechSettings(), quilbase::DefaultRemoteSettings(),
                          quilbase::DefaultPrintSettings()};
}

std::string SettingsFilePath() {
    return OsPath(GetConfigFolder()) + "nimbra/settings.ini";
}

NimbraSettings ReadSettingsText(std::string_view text) {
    NimbraSettings s = DefaultSettings();
    SettingsText ini(text);

    ini.Group("web");
    ReadText(ini, "host", s.web.host);
    ReadText(ini, "site", s.web.site);
    ReadText(ini, "tariffService", s.web.tariffService);
    ReadText(ini, "startupRequestPath", s.web.startupRequestPath);
    ReadPositive(ini, "connectTimeoutMs", s.web.connectTimeoutMs);
    ReadPositive(ini, "stallTimeoutMs", s.web.stallTimeoutMs);

    ini.Group("package");
    ReadName(ini, "library", s.package.libraryFileName);
    ReadName(ini, "diagnosticLibrary", s.package.diagnosticLibraryFileName);
    ReadName(ini, "diagnosticDumpFile", s.package.diagnosticDumpFile);
    if (auto key = ReadNumber(ini, "requestKey", std::numeric_limits<std::uint64_t>::max())) {
        s.package.requestKeyLow = static_cast<std::uint32_t>(*key);
        s.package.requestKeyHigh = static_cast<std::uint32_t>(*key >> 32);
    }
    ReadUnsigned(ini, "chunkKeyConstant", s.package.chunkKeyConstant);
    ReadUnsigned(ini, "positionCheckXor", s.package.positionCheckXor);
    ReadUnsigned(ini, "unscrambleMask", s.package.unscrambleMask);
    ReadText(ini, "assistanceSha256", s.package.assistanceSha256);
    ReadName(ini, "assistanceTool", s.package.assistanceTool);

    ini.Group("speech");
    ReadName(ini, "program", s.speech.program);

    ini.Group("remote");
    ReadPositive(ini, "frameCap", s.remote.frameCap);
    ReadPositive(ini, "receiveTimeoutMs", s.remote.receiveTimeoutMs);
    ReadPositive(ini, "loginFrameCap", s.remote.loginFrameCap);
    ReadPositive(ini, "loginTimeoutMs", s.remote.loginTimeoutMs);
    ReadPositive(ini, "frameTimeoutMs", s.remote.frameTimeoutMs);
    ReadPositive(ini, "connectionCap", s.remote.connectionCap);
    ReadText(ini, "acceptedUser", s.remote.acceptedUser);
    ReadText(ini, "passwordSalt", s.remote.passwordSalt);
    ReadText(ini, "passwordDigest", s.remote.passwordDigest);

    ini.Group("print");
    ReadPositive(ini, "pdfResolution", s.print.pdfResolution);
    return s;
}

NimbraSettings ReadSettingsFile(const std::string& osPath) {
    std::ifstream in(osPath, std::ios::binary);
    if (!in) return DefaultSettings();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadSettingsText(text);
}

std::string SettingsFileText(const NimbraSettings& s) {
    std::ostringstream out;
    const auto group = [&](const char* name) { out << "[" << name << "]\n"; };
    const auto text = [&](const char* key, const clsString& value) {
        out << key << "=" << quilbase::SettingsValueText(Cp1252ToUtf8(value.View())) << "\n";
    };
    const auto number = [&](const char* key, std::uint64_t value) {
        out << key << "=" << value << "\n";
    };
    group("web");
    text("host", s.web.host);
    text("site", s.web.site);
    text("tariffService", s.web.tariffService);
    text("startupRequestPath", s.web.startupRequestPath);
    number("connectTimeoutMs", static_cast<std::uint64_t>(s.web.connectTimeoutMs));
    number("stallTimeoutMs", static_cast<std::uint64_t>(s.web.stallTimeoutMs));
    group("package");
    text("library", s.package.libraryFileName);
    text("diagnosticLibrary", s.package.diagnosticLibraryFileName);
    text("diagnosticDumpFile", s.package.diagnosticDumpFile);
    number("requestKey", (std::uint64_t{s.package.requestKeyHigh} << 32) | s.package.requestKeyLow);
    number("chunkKeyConstant", s.package.chunkKeyConstant);
    number("positionCheckXor", s.package.positionCheckXor);
    number("unscrambleMask", s.package.unscrambleMask);
    text("assistanceSha256", s.package.assistanceSha256);
    text("assistanceTool", s.package.assistanceTool);
    group("speech");
    text("program", s.speech.program);
    group("remote");
    number("frameCap", s.remote.frameCap);
    number("receiveTimeoutMs", static_cast<std::uint64_t>(s.remote.receiveTimeoutMs));
    number("loginFrameCap", s.remote.loginFrameCap);
    number("loginTimeoutMs", static_cast<std::uint64_t>(s.remote.loginTimeoutMs));
    number("frameTimeoutMs", static_cast<std::uint64_t>(s.remote.frameTimeoutMs));
    number("connectionCap", static_cast<std::uint64_t>(s.remote.connectionCap));
    text("acceptedUser", s.remote.acceptedUser);
    text("passwordSalt", s.remote.passwordSalt);
    text("passwordDigest", s.remote.passwordDigest);
    group("print");
    number("pdfResolution", static_cast<std::uint64_t>(s.print.pdfResolution));
    return out.str();
}

bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings) {
    const std::string text = SettingsFileText(settings);
    return quilbase::ReplaceFileSafely(clsString(FromOsPath(osPath)), [&](quilbase::clsFile& file) {
        return file.WriteBytes(text.data(), static_cast<int>(text.size()));
    });
}

void ApplySettings(const NimbraSettings& settings) {
    quilbase::SetWebSettings(settings.web);
    quilbase::SetPackageSettings(settings.package);
    quilbase::SetSpeechSettings(settings.speech);
    quilbase::SetRemoteSettings(settings.remote);
    quilbase::SetPrintSettings(settings.print);
}

const NimbraSettings& LoadSettings() {
    Stored() = ReadSettingsFile(SettingsFilePath());
    gLoaded = true;
    ApplySettings(Stored());
    return Stored();
}

const NimbraSettings& Settings() {
    if (!gLoaded) return LoadSettings();
    return Stored();
}
