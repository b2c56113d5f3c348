#include "platform/vcl/Settings.h"

#include "platform/win/Winenv.h"
#include "platform/win/Winpath.h"

#include <QSettings>
#include <QString>
#include <limits>
#include <optional>

namespace {

using quilbase::clsString;

// An unsigned number in decimal or "0x" hexadecimal, at most max; none when
// the text is anything else.
std::optional<std::uint64_t> ReadNumber(const QSettings& ini, const char* key, std::uint64_t max) {
    QString text = ini.value(QString::fromLatin1(key)).toString().trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    std::uint64_t value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toULongLong(&ok, 16);
    else
        value = text.toULongLong(&ok, 10);
    if (!ok || value > max) return std::nullopt;
    return value;
}

template <class T> void ReadUnsigned(const QSettings& ini, const char* key, T& target) {
    if (auto value = ReadNumber(ini, key, std::numeric_limits<T>::max()))
        target = static_cast<T>(*value);
}

// A number above 0 (a time-out or a cap).
template <class T> void ReadPositive(const QSettings& ini, const char* key, T& target) {
    auto value = ReadNumber(ini, key, std::numeric_limits<T>::max());
    if (value && *value > 0) target = static_cast<T>(*value);
}

// A text may be set to empty on purpose (an address turns its feature off).
void ReadText(const QSettings& ini, const char* key, clsString& target) {
    const QString name = QString::fromLatin1(key);
    if (!ini.contains(name)) return;
    target = clsString(Utf8ToCp1252(ini.value(name).toString().toStdString()));
}

// A text that must not be empty (a program or file name).
void ReadName(const QSettings& ini, const char* key, clsString& target) {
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

NimbraSettings ReadSettingsFile(const std::string& osPath) {
    NimbraSettings s = DefaultSettings();
    QSettings ini(QString::fromStdString(osPath), QSettings::IniFormat);
    if (ini.status() != QSettings::NoError) return s;

    ini.beginGroup(QStringLiteral("web"));
    ReadText(ini, "host", s.web.host);
    ReadText(ini, "site", s.web.site);
    ReadText(ini, "tariffService", s.web.tariffService);
    ReadText(ini, "startupRequestPath", s.web.startupRequestPath);
    ReadPositive(ini, "connectTimeoutMs", s.web.connectTimeoutMs);
    ReadPositive(ini, "stallTimeoutMs", s.web.stallTimeoutMs);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("package"));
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
    ini.endGroup();

    ini.beginGroup(QStringLiteral("speech"));
    ReadName(ini, "program", s.speech.program);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("remote"));
    ReadPositive(ini, "frameCap", s.remote.frameCap);
    ReadPositive(ini, "receiveTimeoutMs", s.remote.receiveTimeoutMs);
    ReadText(ini, "acceptedUser", s.remote.acceptedUser);
    ReadText(ini, "passwordSalt", s.remote.passwordSalt);
    ReadText(ini, "passwordDigest", s.remote.passwordDigest);
    ini.endGroup();

    ini.beginGroup(QStringLiteral("print"));
    ReadPositive(ini, "pdfResolution", s.print.pdfResolution);
    ini.endGroup();
    return s;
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
