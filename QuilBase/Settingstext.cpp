/*
 * Parses a settings text into a map once and then answers lookups from it. The SettingsText
 * constructor cuts the text into lines, keeps track of the current group and stores each key under
 * its lower-cased group and key, with the spelling of the file kept beside the value. Unquoted and
 * SettingsValueText are the two directions of one quoting scheme and share the kEscapes table, so
 * a change to one side must suit the other. SettingsNumber works apart from the map, on a value
 * the caller already has.
 */
#include "QuilBase/Settingstext.h"

#include <charconv>
#include <optional>

namespace quilbase {

namespace {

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

// Only A to Z change, so the bytes of UTF-8 letters pass through untouched and no locale plays a
// part.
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
// Searched from both sides: by `written` when reading, by `byte` when writing. An entry written as
// 'x' would hide the "\xHH" form, because Unquoted looks here first.
constexpr Escape kEscapes[] = {{'"', '"'}, {'\\', '\\'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};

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
    for (std::size_t i = 1; i < quoted.size(); ++i) {
        const char c = quoted[i];
        // The first unescaped quote decides: "a" gives a, while "a" b comes back whole with its
        // quotes.
        if (c == '"') return i + 1 == quoted.size() ? out : std::string(quoted);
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
        // Both digits must be there: \x41 gives 4 * 16 + 1 = 65, the letter A, while \x4 before
        // the closing quote stays as typed.
        if (e == 'x' && i + 3 < quoted.size() && HexDigit(quoted[i + 2]) >= 0 &&
            HexDigit(quoted[i + 3]) >= 0) {
            out += static_cast<char>(HexDigit(quoted[i + 2]) * 16 + HexDigit(quoted[i + 3]));
            i += 3;
            continue;
        }
        out += c;
    }
    return std::nullopt;
}

} // namespace

bool SameSettingsName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && Lower(a) == Lower(b);
}

std::string SettingsValueText(std::string_view value) {
    // Backslashes alone do not force quotes, since the reader looks for escapes only in a value
    // that begins with a quote: C:\new is written plain and keeps its \n as two characters.
    bool plain = value.empty() ||
                 (!IsBlank(value.front()) && !IsBlank(value.back()) && value.front() != '"');
    // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative and pass
    // for control characters.
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) plain = false;
    if (plain) return std::string(value);
    std::string out = "\"";
    for (char c : value) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (const Escape* escape = EscapeOf(c, &Escape::byte)) {
            out += '\\';
            out += escape->written;
        } else if (u < 0x20 || u == 0x7F) {
            const char* hex = "0123456789ABCDEF";
            out += "\\x";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::optional<std::uint64_t> SettingsNumber(std::string_view value, std::uint64_t max) {
    std::string_view text = Trimmed(value);
    // from_chars takes no "0x" prefix, so it is cut here. A bare "0x" is too short for this and
    // fails as decimal, because reading stops at the x.
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hex) text.remove_prefix(2);
    std::uint64_t number = 0;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), last, number, hex ? 16 : 10);
    // Requiring `end` to reach `last` rejects trailing text such as "12a"; a number too big for 64
    // bits arrives as an error.
    if (text.empty() || error != std::errc() || end != last || number > max) return std::nullopt;
    return number;
}

SettingsText::SettingsText(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    bool inGroup = false;
    std::string group;
    std::string writtenGroup;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a line feed; npos + 1 would wrap to 0 and the loop would never
        // end.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // A carriage return is no blank to Trimmed; left in place, it would hide a closing "]" or
        // quote.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        line = Trimmed(line);
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        if (line.front() == '[') {
            // A header without its "]" ends the current group, so the keys below it are skipped
            // until the next good header instead of landing in the group before.
            inGroup = line.size() > 1 && line.back() == ']';
            if (!inGroup) continue;
            writtenGroup = std::string(Trimmed(line.substr(1, line.size() - 2)));
            group = Lower(writtenGroup);
            bool named = false;
            for (const std::string& seen : groups_)
                named = named || SameSettingsName(seen, group);
            if (!named) groups_.push_back(writtenGroup);
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) continue;
        const std::string_view writtenKey = Trimmed(line.substr(0, equals));
        const std::string_view raw = Trimmed(line.substr(equals + 1));
        Read read{{writtenGroup, std::string(writtenKey), std::string(raw), false}, {}};
        if (raw.empty() || raw.front() != '"') {
            read.value = std::string(raw);
        } else if (std::optional<std::string> value = Unquoted(raw)) {
            read.value = std::move(*value);
        } else {
            // A damaged line takes no earlier line's place.
            read.written.damaged = true;
            // With no earlier line the damaged one is stored, so Written can report it while Value
            // answers null; a later good line replaces it.
            if (values_.count({group, Lower(writtenKey)})) continue;
        }
        values_[{group, Lower(writtenKey)}] = std::move(read);
    }
}

// The pointer leads into the map, so it must not outlive this object.
const std::string* SettingsText::Value(std::string_view group, std::string_view key) const {
    const auto found = values_.find({Lower(group), Lower(key)});
    if (found == values_.end() || found->second.written.damaged) return nullptr;
    return &found->second.value;
}

const SettingsText::Entry* SettingsText::Written(std::string_view group,
                                                 std::string_view key) const {
    const auto found = values_.find({Lower(group), Lower(key)});
    return found == values_.end() ? nullptr : &found->second.written;
}

// Damaged keys are included, and the order is that of the lower-cased names, not of the file.
std::vector<const SettingsText::Entry*> SettingsText::Entries() const {
    std::vector<const Entry*> entries;
    entries.reserve(values_.size());
    for (const auto& [name, read] : values_)
        entries.push_back(&read.written);
    return entries;
}

} // namespace quilbase
