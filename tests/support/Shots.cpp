/*
 * Joins a picture name to the shots folder, which is made on demand.
 */
#include "tests/support/Shots.h"

#include <filesystem>

namespace testsupport {

std::string ShotPath(const std::string& name) {
    std::filesystem::path folder(NIMBRA_SHOTS_DIR);
    std::error_code ec;
    // The path is returned even when this fails.
    std::filesystem::create_directories(folder, ec);
    return (folder / name).string();
}

} // namespace testsupport
