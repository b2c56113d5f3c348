// Printers: how GoogleTest shows the base library's text in failure messages.
#pragma once

#include "QuilBase/Clsstring.h"
#include "tests/support/Printers.h"

#include <ostream>

namespace quilbase {

inline void PrintTo(const clsString& s, std::ostream* os) {
    *os << '"' << s.c_str() << '"';
}

} // namespace quilbase
