// Formulahost: a formula host of the formula language's own floor, for the
// tests of expr/ (and the table tests whose rows compute formulas). It gives
// every parser the built-in texts an archive gives its sessions (CR, LF,
// CRLF, TAB, NULL), keeps no log and reads no stored variables: no archive,
// no table and no SQL are linked to run a formula.
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsparser.h"
#include "expr/Formulahost.h"

namespace testsupport {

class FormulaHost final : public zorvan::clsFormulaHost {
public:
    void InitUserVariables(zorvan::clsParser& parser) override {
        static constexpr const char* kBuiltIns[][2] = {
            {"CR", "\r"}, {"LF", "\n"}, {"CRLF", "\r\n"}, {"TAB", "\t"}, {"NULL", ""},
        };
        for (const auto& variable : kBuiltIns)
            parser.SetGlobalVariable(variable[0], variable[1]);
    }
    void LogFormula(const quilbase::clsString& /*formula*/) override {}
    bool CurrentSessionIsRemote() const override { return remote; }

    // Whether the session counts as one of a remote login.
    bool remote = false;
};

// A parser with its host: one session of the formula language.
struct FormulaSession {
    FormulaHost host;
    zorvan::clsParser parser{&host};

    zorvan::clsParser& Parser() { return parser; }
};

} // namespace testsupport
