// Formulacases: a fixture that evaluates tables of formulas with the current
// session of an archive, for the tests of the built-in function families.
#pragma once

#include "QuilBase/Clsstring.h"
#include "archive/Clsarchivio.h"
#include "archive/Clsuser.h"
#include "expr/Clsparser.h"

#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace testsupport {

// One formula: the result text when code is 0, else the error code.
struct FormulaCase {
    const char* formula;
    const char* text;
    int code;
};

class FormulaTest : public ::testing::Test {
protected:
    zorvan::clsArchivio archive;
    zorvan::clsParser& parser = *archive.GetCurrentUser();

    void Check(const FormulaCase* cases, int count) {
        for (int i = 0; i < count; ++i) {
            const FormulaCase& c = cases[i];
            SCOPED_TRACE(c.formula);
            quilbase::clsString result("stale");
            const int code = parser.Compute(c.formula, result, false);
            EXPECT_EQ(code, c.code) << Error();
            if (c.code == 0) {
                EXPECT_EQ(result.ToStd(), c.text);
            }
        }
    }

    std::string Error() const {
        quilbase::clsString text;
        parser.GetError(text);
        return text.ToStd();
    }

    // The result text, or "error N".
    std::string Compute(const char* formula, bool substitutions = false) {
        quilbase::clsString result;
        const int code = parser.Compute(formula, result, substitutions);
        return code == 0 ? result.ToStd() : "error " + std::to_string(code);
    }
};

} // namespace testsupport

#define CHECK_FORMULAS(cases) Check(cases, static_cast<int>(std::size(cases)))
