// Odbc: the SQLite ODBC driver for the tests that reach a real database.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The SQLite ODBC driver library, named by path so that the tests need no
// driver registration; empty when it is not installed.
inline std::string SqliteDriverPath() {
    namespace fs = std::filesystem;
    std::error_code ec;
    for (const char* root : {"/usr/lib", "/usr/lib64", "/usr/local/lib"}) {
        for (const auto& entry : fs::directory_iterator(root, ec)) {
            fs::path candidate = entry.path() / "odbc" / "libsqlite3odbc.so";
            if (fs::exists(candidate, ec)) return candidate.string();
        }
        fs::path direct = fs::path(root) / "odbc" / "libsqlite3odbc.so";
        if (fs::exists(direct, ec)) return direct.string();
    }
    return {};
}

} // namespace testsupport
