// Schermo: the platform of a program started by a test, Qt's offscreen one
// with a single screen of a chosen size (its own default screen is 800 x 800,
// smaller than the main window, which then opens maximized).
#pragma once

#include "tests/support/TempDir.h"

#include <string>

namespace apptest {

// The value of QT_QPA_PLATFORM for a process whose one screen is width x
// height: the offscreen platform reads its screens from the JSON file its
// options name, written into dir.
inline std::string Schermo(const testsupport::TempDir& dir, int width, int height) {
    const std::string file = dir.File("schermo.json");
    testsupport::WriteWholeFile(
        file, "{\"screens\": [{\"name\": \"schermo\", \"x\": 0, \"y\": 0, \"width\": " +
                  std::to_string(width) + ", \"height\": " + std::to_string(height) +
                  ", \"logicalDpi\": 96}]}");
    return "offscreen:configfile=" + file;
}

} // namespace apptest
