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
//      closing quote is missing is a damaged line and costs only its key
//      (an earlier line of the key keeps its value).
//   3. SettingsValueText(v) read back as a value gives v byte for byte.
//   4. Values are the file's bytes (UTF-8 as written): no conversion here.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quilbase {

// One settings file's text, parsed.
class SettingsText {
public:
    // A key of the file, as its last line writes it.
    struct Entry {
        std::string group; // as written
        std::string key;   // as written
        std::string text;  // the value as written, quotes included
        bool damaged = false; // a quoted text without its closing quote
    };

    explicit SettingsText(std::string_view text);
    // The key's value in group; nullptr when the key is missing or damaged.
    const std::string* Value(std::string_view group, std::string_view key) const;
    // The key as its last line writes it; nullptr when it is missing.
    const Entry* Written(std::string_view group, std::string_view key) const;
    // Every key of the file, one entry each, by group and key.
    std::vector<const Entry*> Entries() const;
    // Every group the file names, as first written, once each, in the
    // file's order.
    const std::vector<std::string>& Groups() const { return groups_; }

private:
    struct Read {
        Entry written;
        std::string value; // unquoted; unused when damaged
    };
    std::map<std::pair<std::string, std::string>, Read> values_;
    std::vector<std::string> groups_;
};

// The two group or key names are the same, ASCII letter case aside
// (invariant 1).
bool SameSettingsName(std::string_view a, std::string_view b);

// The text as a value line writes it: plain when plain text reads back as it
// is, else quoted with escapes.
std::string SettingsValueText(std::string_view value);

// A value read as an unsigned number in decimal or "0x" hexadecimal (blanks
// and TABs at either end ignored), at most max; none when it is anything else.
std::optional<std::uint64_t> SettingsNumber(std::string_view value, std::uint64_t max);

} // namespace quilbase
