/*
 * Turns settings text into typed settings and back, driven by the rows of Settingsfile.def, which
 * is included several times with its two row macros defined differently. Reading starts from the
 * defaults, and the Reader overwrites a member only when the file holds a usable value for it;
 * what it rejects is listed with the value used instead. A second pass holds the shares to the
 * connection cap, and a third lists unknown groups and keys. The share pass must follow the table
 * pass, because it needs the final cap and the faults already listed. Writing walks the same table
 * through the Writer.
 */
#include "QuilBase/Settingsfile.h"

#include "win/Winenv.h"
#include "win/Winpath.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <type_traits>

namespace quilbase {

namespace {

using Fault = UnusableSetting::Fault;

// A value as the settings file writes it.
std::string FileText(const clsString& value) {
    return Cp1252ToUtf8(value.View());
}
template <class T> std::string FileText(T value) {
    // Widening first keeps a negative number's sign and makes a one-byte type print as a number.
    if constexpr (std::is_signed_v<T>)
        return std::to_string(static_cast<std::int64_t>(value));
    else
        return std::to_string(static_cast<std::uint64_t>(value));
}

// The lowest value of each kind of number.
constexpr std::uint64_t kLowestUNSIGNED = 0;
constexpr std::uint64_t kLowestPOSITIVE = 1;

// Reads the table's rows from the file into the settings, listing what it
// could not use.
class Reader {
public:
    // Both arguments are kept as references, so the file and the list must outlive the Reader.
    Reader(const SettingsText& file, std::vector<UnusableSetting>& unusable)
        : file_(file), unusable_(unusable) {}

    void ReadTEXT(const char* group, const char* key, clsString& target) {
        // The target still holds its default here, so its text is what a damaged line reports as
        // used. On null the default simply stays.
        if (const std::string* value = Usable(group, key, FileText(target)))
            target = clsString(Utf8ToCp1252(*value));
    }
    void ReadNAME(const char* group, const char* key, clsString& target) {
        const std::string* value = Usable(group, key, FileText(target));
        if (!value) return;
        // Usable gave a value, so Written cannot be null here. An empty name is listed and the
        // default kept, whereas ReadTEXT accepts an empty text.
        if (value->empty())
            Add(Fault::Empty, *file_.Written(group, key), FileText(target));
        else
            target = clsString(Utf8ToCp1252(*value));
    }
    template <class T> void ReadUNSIGNED(const char* group, const char* key, T& target) {
        ReadNumber(group, key, target, kLowestUNSIGNED);
    }
    template <class T> void ReadPOSITIVE(const char* group, const char* key, T& target) {
        ReadNumber(group, key, target, kLowestPOSITIVE);
    }
    // The two halves are read as one 64-bit number: low 2 and high 1 make 4294967298. An absent or
    // rejected key leaves the joined default unchanged, so the split below restores the same
    // halves.
    void ReadKEY64(const char* group, const char* key, std::uint32_t& low, std::uint32_t& high) {
        std::uint64_t value = (std::uint64_t{high} << 32) | low;
        ReadNumber(group, key, value, 0);
        low = static_cast<std::uint32_t>(value);
        high = static_cast<std::uint32_t>(value >> 32);
    }

private:
    // The key's value when the file has one that reads; a damaged line is
    // listed.
    const std::string* Usable(const char* group, const char* key, const std::string& used) {
        const SettingsText::Entry* entry = file_.Written(group, key);
        if (!entry) return nullptr;
        // An absent key and a damaged line both give null, but only the damaged one is listed, so
        // callers need no further check.
        if (entry->damaged) {
            Add(Fault::Damaged, *entry, used);
            return nullptr;
        }
        return file_.Value(group, key);
    }
    template <class T>
    void ReadNumber(const char* group, const char* key, T& target, std::uint64_t from) {
        const std::string* value = Usable(group, key, FileText(target));
        if (!value) return;
        // The top is the largest value the target's own type holds, 2147483647 for a 32-bit int,
        // which is why the cast below cannot lose digits.
        const std::uint64_t to = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        const std::optional<std::uint64_t> number = SettingsNumber(*value, to);
        // Text that gives no number and a number below the lowest allowed share one fault; a 0 for
        // a POSITIVE key ends up here too.
        if (number && *number >= from) {
            target = static_cast<T>(*number);
            return;
        }
        UnusableSetting& added = Add(Fault::OutOfRange, *file_.Written(group, key), FileText(target));
        added.from = from;
        added.to = to;
    }
    // Copies the entry's texts, so the listing does not depend on the file object. The reference
    // returned points into the vector and holds only until the next Add; ReadNumber uses it at
    // once to fill in the range.
    UnusableSetting& Add(Fault fault, const SettingsText::Entry& entry, const std::string& used) {
        UnusableSetting unusable;
        unusable.fault = fault;
        unusable.group = entry.group;
        unusable.key = entry.key;
        unusable.value = entry.text;
        unusable.used = used;
        unusable_.push_back(std::move(unusable));
        return unusable_.back();
    }

    const SettingsText& file_;
    std::vector<UnusableSetting>& unusable_;
};

// Numbers whose range ends at another setting's value: one user name's and
// one address's share of the places are at most the places there are.
struct Bounded {
    const char* key;
    // A pointer to member lets one loop read and change either share.
    int RemoteSettings::*member;
    // Only reported in listings: the Reader enforces the lowest value by the row's kind, so the
    // two must agree for the message to be true.
    std::uint64_t from;
};
constexpr const char* kBoundGroup = "remote";
constexpr const char* kBoundKey = "connectionCap";
constexpr Bounded kBounded[] = {
    {"loginShare", &RemoteSettings::loginShare, kLowestPOSITIVE},
    {"userShare", &RemoteSettings::userShare, kLowestUNSIGNED},
};

// The value to use instead of one beyond its range's top.
int WithinTop(int fallback, int top) {
    // With a cap of 3, a fallback of 5 becomes 3 and a fallback of 2 stays 2.
    return std::min(fallback, top);
}

// The areas of the table, and whether the key is one of the area's.
bool IsArea(std::string_view group) {
    bool found = false;
#define SETTINGS_KEY(area, key, kind, member) found = found || SameSettingsName(group, #area);
#define SETTINGS_KEY64(area, key, low, high) found = found || SameSettingsName(group, #area);
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    return found;
}

bool IsKey(std::string_view group, std::string_view name) {
    bool found = false;
// Group and key must match in the same row, so a key that belongs to another area does not count.
#define SETTINGS_KEY(area, key, kind, member)                                                      \
    found = found || (SameSettingsName(group, #area) && SameSettingsName(name, #key));
#define SETTINGS_KEY64(area, key, low, high)                                                       \
    found = found || (SameSettingsName(group, #area) && SameSettingsName(name, #key));
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    return found;
}

// Writes the table's rows, a group line before the first key of each area.
class Writer {
public:
    // Writes a header only when the name changes, so the table must keep the rows of one area
    // together or its header would appear again.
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
    // Numbers go out unsigned, in line with the ranges the Reader accepts, which start at 0 or 1.
    w.Number(key, static_cast<std::uint64_t>(value));
}

} // namespace

FileSettings DefaultFileSettings() {
    // The values are matched by position, so their order must follow the members of FileSettings;
    // the last one is the empty list of unusable settings.
    return FileSettings{DefaultWebSettings(),    DefaultPackageSettings(), DefaultSpeechSettings(),
                        DefaultRemoteSettings(), DefaultPrintSettings(),   {}};
}

FileSettings ReadFileSettings(const SettingsText& file) {
    FileSettings s = DefaultFileSettings();
    Reader read(file, s.unusable);
// The row's kind is pasted into the method name, NAME giving ReadNAME, so a new kind in the table
// needs a Reader method to match.
#define SETTINGS_KEY(area, key, kind, member) read.Read##kind(#area, #key, s.area.member);
#define SETTINGS_KEY64(area, key, low, high) read.ReadKEY64(#area, #key, s.area.low, s.area.high);
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    // A share the file sets is at most the places there are.
    const RemoteSettings defaults = DefaultRemoteSettings();
    // Taken after the table pass, so it is the file's cap where that was usable and the default
    // otherwise.
    const int top = s.remote.connectionCap;
    for (const Bounded& bounded : kBounded) {
        const SettingsText::Entry* entry = file.Written(kBoundGroup, bounded.key);
        // A share the file does not mention is left alone here, even if its default exceeds the
        // cap; SharesBeyondTheCap would still report it.
        if (!entry) continue;
        int& value = s.remote.*bounded.member;
        const auto listed = std::find_if(s.unusable.begin(), s.unusable.end(), [&](const auto& u) {
            return SameSettingsName(u.group, kBoundGroup) && SameSettingsName(u.key, bounded.key);
        });
        // The file's value passed the Reader. If it exceeds the cap, the default replaces it, not
        // the cap itself: with a cap of 10 and a default of 4, a written 25 becomes 4.
        if (listed == s.unusable.end()) {
            if (value <= top) continue;
            value = WithinTop(defaults.*bounded.member, top);
            s.unusable.push_back({Fault::OutOfRange, entry->group, entry->key, entry->text,
                                  bounded.from, static_cast<std::uint64_t>(top), kBoundKey,
                                  FileText(value)});
            continue;
        }
        // Listed already: what is used instead, and the range it names, end
        // at the places there are too.
        value = WithinTop(value, top);
        listed->used = FileText(value);
        // A damaged line names no range, so only its used value needed correcting.
        if (listed->fault != Fault::OutOfRange) continue;
        listed->to = static_cast<std::uint64_t>(top);
        listed->bound = kBoundKey;
    }
    // Groups and keys no setting has.
    for (const std::string& group : file.Groups())
        if (!IsArea(group))
            s.unusable.push_back({Fault::UnknownGroup, group, std::string(), std::string(), 0, 0,
                                  std::string(), std::string()});
    for (const SettingsText::Entry* entry : file.Entries())
        if (IsArea(entry->group) && !IsKey(entry->group, entry->key))
            s.unusable.push_back({Fault::UnknownKey, entry->group, entry->key, entry->text, 0, 0,
                                  std::string(), std::string()});
    return s;
}

FileSettings ReadFileSettings(std::string_view text) {
    // The temporary SettingsText lives until the call returns, and the result holds copies of its
    // texts.
    return ReadFileSettings(SettingsText(text));
}

std::string FileSettingsText(const FileSettings& s) {
    Writer w;
#define SETTINGS_KEY(area, key, kind, member)                                                      \
    w.Group(#area);                                                                                \
    Write(w, #key, s.area.member);
// Joins the halves the same way ReadKEY64 splits them, so a written key reads back as the same
// pair.
#define SETTINGS_KEY64(area, key, low, high)                                                       \
    w.Group(#area);                                                                                \
    w.Number(#key, (std::uint64_t{s.area.high} << 32) | s.area.low);
#include "QuilBase/Settingsfile.def"
#undef SETTINGS_KEY
#undef SETTINGS_KEY64
    return w.Result();
}

// Changes nothing in the settings: each entry gives the present value and, as used, the default
// held to the cap. Unlike the reading pass, it looks at every bounded share, whether or not a file
// set it.
std::vector<UnusableSetting> SharesBeyondTheCap(const RemoteSettings& s) {
    std::vector<UnusableSetting> out;
    const RemoteSettings defaults = DefaultRemoteSettings();
    const int top = s.connectionCap;
    for (const Bounded& bounded : kBounded) {
        const int value = s.*bounded.member;
        // A cap of 0 or less, set in code, is no cap.
        if (top <= 0 || value <= top) continue;
        out.push_back({Fault::OutOfRange, kBoundGroup, bounded.key, FileText(value), bounded.from,
                       static_cast<std::uint64_t>(top), kBoundKey,
                       FileText(WithinTop(defaults.*bounded.member, top))});
    }
    return out;
}

std::string UnusableText(const UnusableSetting& u) {
    const std::string group = "[" + u.group + "]";
    const std::string line = group + " " + u.key + "=" + u.value;
    // Every fault but OutOfRange returns its own sentence; that one leaves the switch for the
    // range text below.
    switch (u.fault) {
    case Fault::UnknownGroup:
        return group + " is no group of settings";
    case Fault::UnknownKey:
        return line + " is no setting";
    case Fault::Damaged:
        return line + " is a quoted text without its closing quote";
    case Fault::Empty:
        return group + " " + u.key + " is empty, where a name is needed";
    case Fault::OutOfRange:
        break;
    }
    // A range that ends at another setting names it with its value, as in "[remote] userShare=25
    // is not a whole number from 0 to connectionCap (10)".
    const std::string to = u.bound.empty() ? std::to_string(u.to)
                                           : u.bound + " (" + std::to_string(u.to) + ")";
    return line + " is not a whole number from " + std::to_string(u.from) + " to " + to;
}

namespace {

// One list for the whole process, created on first use.
std::vector<UnusableSetting>& StoredUnusable() {
    static std::vector<UnusableSetting> unusable;
    return unusable;
}

} // namespace

void SetUnusableSettings(std::vector<UnusableSetting> unusable) {
    // Replaces the former list rather than adding to it; a reference obtained earlier from
    // GetUnusableSettings shows the new contents.
    StoredUnusable() = std::move(unusable);
}

const std::vector<UnusableSetting>& GetUnusableSettings() {
    return StoredUnusable();
}

std::string SettingsFilePath() {
    // Joined without a separator, so the folder's path has to end in one.
    return OsPath(GetConfigFolder()) + "nimbra/settings.ini";
}

} // namespace quilbase
