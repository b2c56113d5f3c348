// Settingstext: the line rules of the program's settings file (the table in
// platform/vcl/core/Settings.h), in one place for every reader of the file: the
// program's settings and the package library, which reads its few keys on
// its own.
//
// Invariants:
//   1. Group and key names ignore ASCII letter case; the last line of a key
//      wins; comments are whole lines starting with ";" or "#".
//   2. A value is everything after the first "=", blanks and TABs cut at
//      both ends; a value that begins with a quote and ends at its closing
//      quote is a quoted text (escapes \" \\ \n \r \t \xHH); one whose
//      closing quote is missing is a damaged line and costs only its key.
//   3. SettingsValueText(v) read back as a value gives v byte for byte.
//   4. Values are the file's bytes (UTF-8 as written): no conversion here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quilbase {

// One settings file's text, parsed.
class SettingsText {
public:
    explicit SettingsText(std::string_view text);
    // The key's value in group; nullptr when the key is missing or damaged.
    const std::string* Value(std::string_view group, std::string_view key) const;

private:
    std::map<std::pair<std::string, std::string>, std::string> values_;
};

// The text as a value line writes it: plain when plain text reads back as it
// is, else quoted with escapes.
std::string SettingsValueText(std::string_view value);

// A value read as an unsigned number in decimal or "0x" hexadecimal (blanks
// and TABs at either end ignored), at most max; none when it is anything else.
std::optional<std::uint64_t> SettingsNumber(std::string_view value, std::uint64_t max);

} // namespace quilbase
