/*
 * Maps a tree of keys and values onto folders and INI files, with QSettings reading and storing
 * the values. A key path goes through Resolve, which takes it relative to the open key, and
 * KeyBase, which turns it into a file path; value names are found through FindValue. OpenKey sets
 * up the state the value methods share: the current path, the QSettings object and the two flags
 * that bar writing. CloseKey clears all of it, so a key must be opened again before a value can be
 * written.
 */
#include "platform/vcl/core/Registry.h"

#include "platform/vcl/core/Lists.h"
#include "platform/vcl/core/Sysutils.h"
#include "win/Winenv.h"
#include "win/Winpath.h"

#include <QSettings>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// HKEY_CURRENT_USER and any value outside the enumeration land in the default branch, HKCU.
const char* RootName(HKEY root) {
    switch (root) {
    case HKEY_CLASSES_ROOT:
        return "HKCR";
    case HKEY_LOCAL_MACHINE:
        return "HKLM";
    case HKEY_USERS:
        return "HKU";
    default:
        return "HKCU";
    }
}

// Splits at backslashes and drops empty parts, so "\Software\\Maker\" gives Software and Maker.
// The views point into path, which must outlive them.
std::vector<std::string_view> Parts(const AnsiString& path) {
    std::vector<std::string_view> parts;
    std::string_view s = path.View();
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find('\\', start);
        if (end == std::string_view::npos) end = s.size();
        if (end > start) parts.push_back(s.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

const char kHex[] = "0123456789ABCDEF";

// Writes two upper-case digits, the only form Unescape reads back: "/" is 0x2F and becomes "%2F".
// The unsigned parameter keeps c >> 4 within 0..15 for bytes from 0x80 up.
void AppendEscaped(std::string& out, unsigned char c) {
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 15];
}

// One key part as a file name: "%", "/" and NUL escaped, "." and ".." made harmless.
std::string EncodePart(std::string_view part) {
    std::string out;
    for (unsigned char c : part) {
        // Dots are escaped only when they are the whole part: ".." becomes "%2E%2E", while "a.b"
        // stays as it is.
        if (c == '%' || c == '/' || c == '\0' || (c == '.' && (part == "." || part == "..")))
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return Cp1252ToUtf8(out);
}

// Reverses AppendEscaped. Because "%" is itself escaped, a literal "%2F" is stored as "%252F" and
// comes back unchanged. A "%" without two upper-case hex digits after it is kept as plain text.
std::string Unescape(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto hex = [](char c) {
            return c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        };
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 &&
            hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The key's file without ".ini" (its subkeys are in the folder of that name).
std::string KeyBase(HKEY root, const AnsiString& path) {
    std::string base = OsPath(GetConfigFolder()) + "nimbra/registry/" + RootName(root);
    for (std::string_view part : Parts(path)) {
        base += '/';
        base += EncodePart(part);
    }
    return base;
}

// Value names go through QSettings untouched: its separators "/" and "\" are escaped.
QString EncodeName(const AnsiString& name) {
    std::string out;
    for (unsigned char c : name.View()) {
        if (c == '%' || c == '/' || c == '\\')
            AppendEscaped(out, c);
        else
            out += static_cast<char>(c);
    }
    return ToQString(AnsiString(std::move(out)));
}

AnsiString DecodeName(const QString& key) {
    return AnsiString(Unescape(FromQString(key).View()));
}

// Whether every line of the INI file reads as QSettings reads it: blank, a
// comment, a section "[...]" or a "name=value" (its "=" outside quotes). A ";"
// outside quotes starts a comment that runs to the end of its line, where a
// backslash continues nothing; elsewhere a line ending in a backslash goes on
// in the next. "#" starts no comment. QSettings keeps a file it has read
// once, with no word of what did not read, so the file itself is looked at.
// A file that is missing or cannot be opened reads as empty.
bool IniFileReads(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string line, logical;
    // Both flags belong to the logical line: they survive a continued line and are reset only when
    // the logical line has been judged.
    bool quoted = false;
    bool equals = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The part before a comment; a comment ends the logical line.
        bool comment = false;
        std::size_t end = 0;
        for (; end < line.size(); ++end) {
            const char c = line[end];
            // Skipping the escaped character keeps \" from closing the quotes. A backslash at the
            // very end of the line is not skipped, so the continuation test below still sees it.
            if (quoted && c == '\\' && end + 1 < line.size()) {
                ++end; // an escaped character inside quotes
                continue;
            }
            if (c == '"') quoted = !quoted;
            if (c == '=' && !quoted) equals = true;
            if (c == ';' && !quoted) {
                comment = true;
                break;
            }
        }
        logical += line.substr(0, end);
        if (!comment && !logical.empty() && logical.back() == '\\') {
            logical.pop_back();
            continue;
        }
        const auto first = logical.find_first_not_of(" \t");
        // A blank or comment-only line passes, a section needs its "]", and anything else needs an
        // "=" outside quotes: [Sec fails, and so does "a=b" when the quotes enclose it all.
        const bool reads = first == std::string::npos ||
                           (logical[first] == '[' ? logical.find(']', first) != std::string::npos
                                                  : equals);
        if (!reads) return false;
        logical.clear();
        quoted = false;
        equals = false;
    }
    return true;
}

// Answers the key as the file spells it, or an empty string when there is no such value or no open
// key. The exact spelling is tried first, so it wins over a name that differs only in case.
QString FindValue(QSettings* settings, const AnsiString& name) {
    if (!settings) return QString();
    QString exact = EncodeName(name);
    if (settings->contains(exact)) return exact;
    for (const QString& key : settings->childKeys())
        if (SameText(DecodeName(key), name)) return key;
    return QString();
}

} // namespace

TRegistry::TRegistry() = default;

TRegistry::TRegistry(unsigned access) : access_(access) {}

TRegistry::~TRegistry() = default;

// The current path only has meaning under its own root, so the key is closed before the root
// changes.
void TRegistry::SetRootKey(HKEY root) {
    CloseKey();
    root_ = root;
}

// With Software\Maker open, "App" gives Software\Maker\App, "\App" gives App, and an empty key
// gives the open key itself. SubString counts from 1, so 2 drops the leading separator.
AnsiString TRegistry::Resolve(const AnsiString& key) const {
    if (!key.IsEmpty() && key.View()[0] == '\\') return key.SubString(2, key.Length());
    if (currentPath_.IsEmpty()) return key;
    if (key.IsEmpty()) return currentPath_;
    return currentPath_ + "\\" + key;
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate) {
    // Must come before CloseKey, which clears the path a relative key builds on. A failure up to
    // that call leaves the key that was open as it was.
    AnsiString path = Resolve(key);
    std::string base = KeyBase(root_, path);
    std::error_code ec;
    // A key that has only subkeys is a folder without an INI file, so either one makes the key
    // exist.
    if (!fs::exists(base + ".ini", ec) && !fs::is_directory(base, ec)) {
        // The whole mask is compared because KEY_READ and KEY_WRITE share bit 0x20000: 0x20019 &
        // 0x20006 is 0x20000, which is not zero and yet grants no writing.
        if (!canCreate || (access_ & KEY_WRITE) != KEY_WRITE) return false;
        fs::create_directories(fs::path(base).parent_path(), ec);
        // Append mode creates an empty file without cutting one that has appeared in the meantime.
        std::ofstream touch(base + ".ini", std::ios::app);
        if (!touch) return false;
    }
    CloseKey();
    // Keep the path in one form: no leading, trailing or doubled separators.
    AnsiString clean;
    for (std::string_view part : Parts(path)) {
        if (!clean.IsEmpty()) clean += "\\";
        clean += AnsiString(part);
    }
    currentPath_ = clean;
    readOnly_ = (access_ & KEY_WRITE) != KEY_WRITE;
    settings_ = std::make_unique<QSettings>(QString::fromUtf8(base + ".ini"), QSettings::IniFormat);
    // Invariant 5: the file as it lies, and what QSettings said when it read
    // it afresh (it reads at the first look into it).
    settings_->allKeys();
    unreadable_ =
        !IniFileReads(base + ".ini") || settings_->status() == QSettings::FormatError;
    return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
    unsigned saved = access_;
    // With KEY_READ in place OpenKey marks the key read-only; the caller's access is put back
    // whether or not the key opened.
    access_ = KEY_READ;
    bool ok = OpenKey(key, false);
    access_ = saved;
    if (ok) readOnly_ = true;
    return ok;
}

void TRegistry::CloseKey() {
    if (settings_) settings_->sync();
    settings_.reset();
    currentPath_ = AnsiString();
    readOnly_ = false;
    unreadable_ = false;
}

// The error_code overloads make a path that cannot be examined count as missing instead of
// throwing.
bool TRegistry::KeyExists(const AnsiString& key) const {
    std::string base = KeyBase(root_, Resolve(key));
    std::error_code ec;
    return fs::exists(base + ".ini", ec) || fs::is_directory(base, ec);
}

bool TRegistry::CreateKey(const AnsiString& key) {
    if (KeyExists(key)) return true;
    // A second object does the creating, so the key open here stays open. It takes over access_,
    // so without write access the creation fails.
    TRegistry other(access_);
    other.SetRootKey(root_);
    return other.OpenKey("\\" + Resolve(key), true);
}

bool TRegistry::DeleteKey(const AnsiString& key) {
    AnsiString path = Resolve(key);
    // A path without parts is the root itself, which is never deleted. The added "\" makes the
    // resolved path absolute, so KeyExists does not put the open key in front of it again.
    if (Parts(path).empty() || !KeyExists("\\" + path)) return false;
    // Closes the open key if it is the deleted one or lies below it, before the files go, so that
    // its QSettings has nothing left to sync afterwards. The trailing "\" makes A\B match A\B\C
    // but not A\BC.
    if (SameText(currentPath_, path) || currentPath_.Pos(path + "\\") == 1) CloseKey();
    std::string base = KeyBase(root_, path);
    std::error_code ec;
    fs::remove(base + ".ini", ec);
    fs::remove_all(base, ec);
    return !KeyExists("\\" + path);
}

bool TRegistry::HasSubKeys() const {
    TStringList names;
    GetKeyNames(&names);
    return names.Count() > 0;
}

void TRegistry::GetKeyNames(TStrings* names) const {
    if (!names) return;
    names->Clear();
    if (!settings_) return;
    // A key with both values and subkeys shows up as App.ini and as the folder App; the set makes
    // them one name and sorts the result.
    std::set<std::string> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(KeyBase(root_, currentPath_), ec)) {
        std::string name = entry.path().filename().string();
        if (entry.is_directory(ec))
            found.insert(name);
        else if (name.size() > 4 && name.compare(name.size() - 4, 4, ".ini") == 0)
            found.insert(name.substr(0, name.size() - 4));
    }
    for (const std::string& name : found)
        names->Add(AnsiString(Unescape(FromOsPath(name))));
}

bool TRegistry::ValueExists(const AnsiString& name) const {
    return !FindValue(settings_.get(), name).isEmpty();
}

// Answers false for a missing value too; an empty key also covers the case of no open key, so
// settings_ is not null beyond the check.
bool TRegistry::DeleteValue(const AnsiString& name) {
    QString key = FindValue(settings_.get(), name);
    if (key.isEmpty() || readOnly_ || unreadable_) return false;
    settings_->remove(key);
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

void TRegistry::GetValueNames(TStrings* names) const {
    if (!names) return;
    names->Clear();
    if (!settings_) return;
    for (const QString& key : settings_->childKeys())
        names->Add(DecodeName(key));
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
    QString key = FindValue(settings_.get(), name);
    if (key.isEmpty()) return AnsiString();
    QVariant value = settings_->value(key);
    // An INI line edited by hand as a, b reads back as a list.
    if (value.typeId() == QMetaType::QStringList)
        return FromQString(value.toStringList().join(", "));
    return FromQString(value.toString());
}

void TRegistry::Write(const AnsiString& name, const AnsiString& text) {
    if (!settings_ || readOnly_) throw ERegistryException("Failed to set data for '" + name + "'");
    if (unreadable_)
        throw ERegistryException("Failed to set data for '" + name + "': the key's file does not read");
    QString key = FindValue(settings_.get(), name);
    // An existing value keeps its stored spelling: writing "WIDTH" over "Width" updates "Width"
    // and adds no second entry.
    settings_->setValue(key.isEmpty() ? EncodeName(name) : key, ToQString(text));
    settings_->sync();
    if (settings_->status() != QSettings::NoError)
        throw ERegistryException("Failed to set data for '" + name + "'");
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
    Write(name, value);
}

int TRegistry::ReadInteger(const AnsiString& name) const {
    // ReadString answers empty text for a missing value, so absence is checked first to tell it
    // from a value that is not a number.
    if (!ValueExists(name)) throw ERegistryException("Failed to get data for '" + name + "'");
    AnsiString text = ReadString(name).Trim();
    int value = 0;
    try {
        value = text.ToInt();
    } catch (const EConvertError&) {
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    return value;
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
    Write(name, IntToStr(value));
}

// Any number other than 0 reads as true; a missing or non-numeric value throws from ReadInteger.
bool TRegistry::ReadBool(const AnsiString& name) const {
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const AnsiString& name, bool value) {
    WriteInteger(name, value ? 1 : 0);
}
