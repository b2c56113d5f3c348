// Printers: how GoogleTest shows the layer's values in failure messages.
#pragma once

#include "platform/vcl/core/Ansistring.h"

#include <ostream>

inline void PrintTo(const AnsiString& s, std::ostream* os) {
    *os << '"' << s.Str() << '"';
}
