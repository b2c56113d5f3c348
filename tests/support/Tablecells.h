// Tablecells: small helpers of the table engine's tests.
#pragma once

#include "QuilBase/Clsdatetime.h"
#include "table/Clsfield.h"
#include "table/Fieldtypes.h"

#include <memory>
#include <string>

namespace testsupport {

// The empty cell of a column letter.
inline std::unique_ptr<zorvan::clsField> Cell(char letter) {
    return std::unique_ptr<zorvan::clsField>(zorvan::NewFieldForLetter(letter));
}

inline std::string Str(const quilbase::clsString& text) {
    return text.ToStd();
}

// 5 March 2021, 14:07:09.250: a date with every part of the time set.
inline quilbase::clsDateTime TheDate() {
    quilbase::clsDateTime d;
    d.Set(2021, 3, 5, 14, 7, 9250);
    return d;
}

} // namespace testsupport
