// Shots: where tests put the pictures they make (screenshots, pages as PNG),
// one folder under the build tree, so a person can look at them afterwards.
#pragma once

#include <string>

namespace testsupport {

// build/<config>/shots/<name>; the folder is created when missing.
std::string ShotPath(const std::string& name);

} // namespace testsupport
