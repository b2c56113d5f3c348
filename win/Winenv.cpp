/*
 * Answers each question by asking the C library or the kernel at the time of the call; no answer
 * is cached, so a change made through SetEnvironmentVariable shows in the next lookup. The folder
 * functions share XdgFolder, which chooses between variable and fallback. ReadEnvironment does the
 * variable lookup and turns to those folder functions for the mapped names, while
 * GetEnvironmentVariable only fits its result to a caller's buffer. The environment belongs to the
 * whole process and no lock is taken here, so a variable must not be set while another thread
 * reads one.
 */
#include "win/Winenv.h"

#include "win/Winpath.h"

#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    // The strings of entry point into buffer, so pw_dir must be copied into the returned string
    // before buffer goes.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir)
        return found->pw_dir;
    return "/";
}

// An absolute folder from the variable, or the fallback; always with "/" at the end.
std::string XdgFolder(const char* variable, const std::string& fallback) {
    const char* value = std::getenv(variable);
    std::string folder = value && value[0] == '/' ? std::string(value) : fallback;
    if (folder.empty() || folder.back() != '/') folder += '/';
    return FromOsPath(folder);
}

// Keeps a lone "/" whole, since without it the root would become an empty path: "/tmp/" gives
// "/tmp", "/" stays "/".
std::string WithoutSlash(std::string folder) {
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool EqualsAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Unsigned, so that bytes above 127 compare by their exact value; only a to z are folded
        // ('a' 97 - 32 = 'A' 65).
        unsigned char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x -= 32;
        if (y >= 'a' && y <= 'z') y -= 32;
        if (x != y) return false;
    }
    return true;
}

bool ValidName(const char* name) {
    return name && name[0] != '\0' && std::strchr(name, '=') == nullptr;
}

} // namespace

std::string GetTempFolder() {
    return XdgFolder("TMPDIR", "/tmp/");
}

std::string GetAppDataFolder() {
    return XdgFolder("XDG_DATA_HOME", HomeFolder() + "/.local/share/");
}

std::string GetConfigFolder() {
    return XdgFolder("XDG_CONFIG_HOME", HomeFolder() + "/.config/");
}

std::string UserName() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name && found->pw_name[0] != '\0')
        return Utf8ToCp1252(found->pw_name);
    const char* user = std::getenv("USER");
    return user ? Utf8ToCp1252(user) : std::string();
}

std::string ProgramName() {
    char buffer[4096];
    // readlink writes no NUL, so the text's length comes from n alone.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return std::string();
    const std::string path(buffer, static_cast<std::size_t>(n));
    return FromOsPath(path.substr(path.rfind('/') + 1));
}

std::string ComputerName() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0) return std::string();
    return Utf8ToCp1252(name);
}

bool ReadEnvironment(std::string_view name, std::string& value) {
    value.clear();
    std::string osName = Cp1252ToUtf8(name);
    if (osName.empty() || osName.find('=') != std::string::npos) return false;
    // A variable that is really set wins over the mapping below, even when its value is empty.
    if (const char* found = std::getenv(osName.c_str())) {
        value = Utf8ToCp1252(found);
        return true;
    }
    // Windows names are not case-sensitive; the mapped ones are matched that way.
    if (EqualsAscii(name, "APPDATA") || EqualsAscii(name, "LOCALAPPDATA")) {
        value = WithoutSlash(GetAppDataFolder());
        return true;
    }
    if (EqualsAscii(name, "TEMP") || EqualsAscii(name, "TMP")) {
        value = WithoutSlash(GetTempFolder());
        return true;
    }
    return false;
}

DWORD GetEnvironmentVariable(const char* name, char* buffer, DWORD size) {
    if (!name) return 0;
    std::string value;
    if (!ReadEnvironment(name, value)) return 0;
    // For "abc", a size of 3 answers 4 and copies nothing; a size of 4 copies four bytes and
    // answers 3.
    if (!buffer || value.size() + 1 > size) return static_cast<DWORD>(value.size() + 1);
    std::memcpy(buffer, value.c_str(), value.size() + 1);
    return static_cast<DWORD>(value.size());
}

BOOL SetEnvironmentVariable(const char* name, const char* value) {
    if (!ValidName(name)) return 0;
    std::string osName = Cp1252ToUtf8(name);
    // Removing a variable that is not set also counts as success.
    if (!value) return unsetenv(osName.c_str()) == 0;
    return setenv(osName.c_str(), Cp1252ToUtf8(value).c_str(), 1) == 0;
}

std::string FileVersionString(std::string_view name) {
    struct Entry {
        std::string_view name, value;
    };
    static constexpr Entry kVersion[] = {
        {"FileVersion", NIMBRA_FILE_VERSION},
        {"ProductVersion", NIMBRA_FILE_VERSION},
        {"ProductName", NIMBRA_PRODUCT_NAME},
    };
    // Names must match in case here, and an entry configured empty is treated as unknown.
    for (const Entry& e : kVersion)
        if (e.name == name && !e.value.empty()) return std::string(e.value);
    return "__uncknown__";
}
