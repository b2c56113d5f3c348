/*
 * Turns the settings file into a NimbraSettings and back, and hands the parts to quilbase.
 * LoadSettings reads the file, SettingsText parses it into a map, and ReadSettingsText lays the
 * values it can use over the defaults, so a missing file or a bad value costs no more than the
 * defaults. Settings loads on first use and afterwards answers the stored copy. Text is UTF-8 in
 * the file and Windows-1252 in memory.
 */
#include "platform/vcl/Settings.h"

#include "QuilBase/Clsfile.h"
#include "QuilBase/Filereplace.h"
#include "platform/win/Winenv.h"
#include "platform/win/Winpath.h"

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

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only; the bytes of UTF-8 characters stay as they are, whatever the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The escapes of a quoted text besides "\xHH": the byte after the backslash
// and the byte it stands for.
struct Escape {
    char written;
    char byte;
};
// Used in both directions: Unquoted looks up the written side and Written the byte side, so an
// entry added here is both read and produced.
constexpr Escape kEscapes[] = {{'"', '"'}, {'\\', '\\'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};

// The member pointer selects which column of the table is compared with c.
const Escape* EscapeOf(char c, char Escape::*side) {
    for (const Escape& escape : kEscapes)
        if (escape.*side == c) return &escape;
    return nullptr;
}

// The value of a text that begins with a quote (the quotes and escapes of
// the header); none when its closing quote is missing (a damaged line). Text
// after the closing quote makes it no quoted text: it is taken as typed. A
// backslash before any other character stays, as typed.
std::optional<std::string> Unquoted(std::string_view quoted) {
    std::string out;
    // Starts at 1 to pass over the opening quote, which the caller has checked.
    for (std::size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // A quote that is not the last character returns the raw text with its quotes: "a" b stays
        // "a" b.
        if (c == '"') return i + 1 == quoted.size() ? out : std::string(quoted);
        // A backslash as the last character has nothing to escape; it is added, the loop ends, and
        // the missing closing quote gives none.
        if (c != '\\' || i + 1 == quoted.size()) {
            out += c;
            continue;
        }
        const char e = quoted[i + 1];
        if (const Escape* escape = EscapeOf(e, &Escape::written)) {
            out += escape->byte;
            ++i;
            continue;
        }
        // Needs two hex digits after the x: \x1F gives 1 * 16 + 15 = 31. With fewer, the backslash
        // is kept and the rest is read as ordinary characters.
        if (e == 'x' && i + 3 < quoted.size() && HexDigit(quoted[i + 2]) >= 0 &&
            HexDigit(quoted[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(quoted[i + 2]) * 16 + HexDigit(quoted[i + 3]));
            // Skips x and both digits; the loop's own step passes the backslash.
            i += 3;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

// The text as a value line writes it: plain when plain text reads back as
// it is, else quoted with escapes.
std::string Written(std::string_view value) {
    // Quotes are needed where reading would change the value: blanks at the ends would be trimmed
    // and a leading quote taken as the start of quoted text. A backslash alone needs none, since
    // plain text is read without escapes, so C:\new is written as it is.
    bool plain = value.empty() ||
                 (!IsBlank(value.front()) && !IsBlank(value.back()) && value.front() != '"');
    // Control characters force quotes too; a line feed would otherwise end the line in the middle
    // of the value.
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) plain = false;
    if (plain) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Tried before the hex form, so a tab is written as \t and not as \x09. The backslash
        // itself is doubled here, or the reader would take it for an escape.
        if (const Escape* escape = EscapeOf(c, &Escape::byte)) {
            out += '\\';
            out += escape->written;
        } else if (u < 0x20 || u == 0x7F) {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            // High half first: byte 0x1F gives hex[1] and hex[15], written as \x1F.
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// One settings file's text, parsed (the header's form): each group's keys
// with their values, ASCII letter case ignored, the last line of a key
// winning. A damaged line costs only its own key.
class SettingsText {
public:
    explicit SettingsText(std::string_view text) {
        // Some editors put a UTF-8 byte order mark first; left in place, it would hide a group
        // heading on the first line.
        if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        bool inGroup = false;
        std::string group;
        while (!text.empty()) {
            const std::size_t end = text.find('\n');
            std::string_view line = text.substr(0, end);
            // The last line may lack its line feed; the rest is then emptied, which ends the loop.
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            // Files with Windows line ends leave a CR here, which Trimmed does not count as a
            // blank.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            line = Trimmed(line);
            if (line.empty() || line.front() == ';' || line.front() == '#') continue;
            if (line.front() == '[') {
                // A heading without its closing bracket switches inGroup off, so the lines below
                // it are skipped until the next good heading instead of landing in the group
                // before.
                inGroup = line.back() == ']';
                if (inGroup) group = Lower(Trimmed(line.substr(1, line.size() - 2)));
                continue;
            }
            // The first equals sign divides the line, so a value may itself contain more of them.
            const std::size_t equals = line.find('=');
            if (!inGroup || equals == std::string_view::npos) continue;
            const std::string key = Lower(Trimmed(line.substr(0, equals)));
            const std::string_view raw = Trimmed(line.substr(equals + 1));
            if (raw.empty() || raw.front() != '"') {
                values_[{group, key}] = std::string(raw);
            } else if (std::optional<std::string> value = Unquoted(raw)) {
                values_[{group, key}] = std::move(*value);
            }
        }
    }

    // Must be called before Text, which looks up keys in the group named last.
    void Group(const char* name) { group_ = Lower(name); }
    // The key's value in the current group as the system's text; none when
    // the key is missing.
    std::optional<clsString> Text(const char* key) const {
        const auto found = values_.find({group_, Lower(key)});
        if (found == values_.end()) return std::nullopt;
        return clsString(Utf8ToCp1252(found->second));
    }

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
    std::string group_;
};

// An unsigned number in decimal or "0x" hexadecimal, at most max; none when
// the text is anything else.
std::optional<std::uint64_t> ReadNumber(const SettingsText& ini, const char* key,
                                        std::uint64_t max) {
    // Kept in a local because text below is a view into it.
    const std::optional<clsString> value = ini.Text(key);
    if (!value) return std::nullopt;
    std::string_view text = Trimmed(value->View());
    // "0x" with no digits is not taken as hexadecimal; it is then read as decimal, stops at the x
    // and is refused.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    std::uint64_t number = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, number, hex ? 16 : 10);
    // The whole text must be used up, so "10 ms" is refused, as are "-1", which from_chars does
    // not accept for an unsigned type, and numbers too large for 64 bits or for max.
    if (text.empty() || error != std::errc() || end != last || number > max) return std::nullopt;
    return number;
}

template <class T> void ReadUnsigned(const SettingsText& ini, const char* key, T& target) {
    // A missing, malformed or too large number leaves target with the value it came with, here the
    // default.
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
    // Reads into a copy, so that an empty value in the file does not wipe out the name already in
    // target.
    clsString value = target;
    ReadText(ini, key, value);
    if (value.Length() > 0) target = value;
}

// The one stored copy, made on first call; LoadSettings assigns to it in place, so references
// handed out earlier see the new values.
NimbraSettings& Stored() {
    static NimbraSettings settings = DefaultSettings();
    return settings;
}

bool gLoaded = false;

} // namespace

NimbraSettings DefaultSettings() {
    // The values are matched by position, so their order must follow the order of the members in
    // NimbraSettings.
    return NimbraSettings{quilbase::DefaultWebSettings(), quilbase::DefaultPackageSettings(),
                          quilbase::DefaultSpeechSettings(), quilbase::DefaultRemoteSettings(),
                          quilbase::DefaultPrintSettings()};
}

std::string SettingsFilePath() {
    return OsPath(GetConfigFolder()) + "nimbra/settings.ini";
}

// Group and key names here must match those in SettingsFileText; a key known to one side alone is
// lost when the settings are saved and read again.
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
    // One 64-bit number in the file, two 32-bit halves in memory: 0x200000001 gives low 1 and high
    // 2.
    if (auto key = ReadNumber(ini, "requestKey", std::numeric_limits<std::uint64_t>::max())) {
        s.package.requestKeyLow = static_cast<std::uint32_t>(*key);
        s.package.requestKeyHigh = static_cast<std::uint32_t>(*key >> 32);
    }
    ReadUnsigned(ini, "chunkKeyConstant", s.package.chunkKeyConstant);
    ReadUnsigned(ini, "positionCheckXor", s.package.positionCheckXor);
    ReadUnsigned(ini, "unscrambleMask", s.package.unscrambleMask);
    // ReadText where an empty value is accepted, ReadName where it must not replace the default.
    ReadText(ini, "assistanceSha256", s.package.assistanceSha256);
    ReadName(ini, "assistanceTool", s.package.assistanceTool);

    ini.Group("speech");
    ReadName(ini, "program", s.speech.program);

    ini.Group("remote");
    ReadPositive(ini, "frameCap", s.remote.frameCap);
    ReadPositive(ini, "receiveTimeoutMs", s.remote.receiveTimeoutMs);
    ReadText(ini, "acceptedUser", s.remote.acceptedUser);
    ReadText(ini, "passwordSalt", s.remote.passwordSalt);
    ReadText(ini, "passwordDigest", s.remote.passwordDigest);

    ini.Group("print");
    ReadPositive(ini, "pdfResolution", s.print.pdfResolution);
    return s;
}

NimbraSettings ReadSettingsFile(const std::string& osPath) {
    std::ifstream in(osPath, std::ios::binary);
    // A file that cannot be opened, as when none has been saved yet, is no error.
    if (!in) return DefaultSettings();
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ReadSettingsText(text);
}

std::string SettingsFileText(const NimbraSettings& s) {
    std::ostringstream out;
    const auto group = [&](const char* name) { out << "[" << name << "]\n"; };
    const auto text = [&](const char* key, const clsString& value) {
        // Converted to UTF-8 first and then quoted if needed, the reverse of the order in which
        // reading does it.
        out << key << "=" << Written(Cp1252ToUtf8(value.View())) << "\n";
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
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 2 and low 1 are written as 8589934593, which ReadNumber takes as decimal.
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
    text("acceptedUser", s.remote.acceptedUser);
    text("passwordSalt", s.remote.passwordSalt);
    text("passwordDigest", s.remote.passwordDigest);
    group("print");
    number("pdfResolution", static_cast<std::uint64_t>(s.print.pdfResolution));
    return out.str();
}

bool WriteSettingsFile(const std::string& osPath, const NimbraSettings& settings) {
    // The full text is built before the file is touched. Writing changes neither the stored
    // settings nor those in use; LoadSettings or ApplySettings does that.
    const std::string text = SettingsFileText(settings);
    return quilbase::ReplaceFileSafely(clsString(FromOsPath(osPath)), [&](quilbase::clsFile& file) {
        return file.WriteBytes(text.data(), static_cast<int>(text.size()));
    });
}

// Leaves Stored alone, so after a direct call Settings still answers what was last loaded.
void ApplySettings(const NimbraSettings& settings) {
    quilbase::SetWebSettings(settings.web);
    quilbase::SetPackageSettings(settings.package);
    quilbase::SetSpeechSettings(settings.speech);
    quilbase::SetRemoteSettings(settings.remote);
    quilbase::SetPrintSettings(settings.print);
}

// Reads the file again on each call, while Settings does so just once.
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
