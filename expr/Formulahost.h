// Formulahost: clsFormulaHost, what the formula language asks of the archive
// it runs in. The formula language is the engine's ground floor: it knows no
// table and no archive, only this face, which the archive implements
// (archive/Clsarchivio.h). A parser without a host evaluates nothing.
//
// Invariants:
//   1. A host outlives every parser made with it.
//   2. None of these members evaluates a formula in the parser that asks.
#pragma once

#include "QuilBase/Clsstring.h"

namespace zorvan {

class clsParser;

class clsFormulaHost {
public:
    // Defines the host's global variables (built-in and stored) in scope 0
    // of the parser; a parser clearing its variables asks for its own.
    virtual void InitUserVariables(clsParser& parser) = 0;
    // Keeps the formula in the host's debug log when formulas are logged.
    virtual void LogFormula(const quilbase::clsString& formula) = 0;
    // Whether the session now current came from a remote login: its
    // formulas may not read the files of the machine they run on.
    virtual bool CurrentSessionIsRemote() const = 0;

protected:
    // Hosts are not destroyed through this face.
    ~clsFormulaHost() = default;
};

} // namespace zorvan
