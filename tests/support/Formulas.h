// Formulas: a fixture for table-driven tests of the formula language. Each
// case is a formula with the text it gives, or the error code it fails with.
// FormulaTest runs them in a parser of the formula language's own floor
// (tests/support/Formulahost.h); tests/support/Archiveformulas.h runs them in
// the current session of an archive, for the database functions.
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsparser.h"
#include "tests/support/Formulahost.h"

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

// The checks over the parser of a Session (a type with Parser()).
template <class Session> class FormulaTestOn : public ::testing::Test {
protected:
    Session session;
    zorvan::clsParser& parser = session.Parser();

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

    // The message of the last evaluation.
    std::string Error() const {
        quilbase::clsString text;
        parser.GetError(text);
        return text.ToStd();
    }

    // The result text, or "error " and the code.
    std::string Compute(const char* formula, bool substitutions = false) {
        quilbase::clsString result;
        const int code = parser.Compute(formula, result, substitutions);
        return code == 0 ? result.ToStd() : "error " + std::to_string(code);
    }
};

using FormulaTest = FormulaTestOn<FormulaSession>;

} // namespace testsupport

#define CHECK_FORMULAS(cases) Check(cases, static_cast<int>(std::size(cases)))
