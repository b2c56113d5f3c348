// Variablescope: clsVariableScope, a variable scope of its own in a parser (a
// session) for the length of one block, so that the variables a block
// publishes never overwrite the caller's.
//
// Invariants:
//   1. The scope closes exactly what it opened, once: a null parser stands
//      for nothing and is never popped.
//   2. A scope whose opening raised holds nothing (its destructor does not
//      run), so a refused scope is never popped.
//   3. Scopes are neither copied nor moved: each belongs to one block.
#pragma once

#include "expr/Clsparser.h"

namespace zorvan {

class clsVariableScope {
public:
    // Nothing without a parser.
    explicit clsVariableScope(clsParser* parser) : parser_(parser) {
        if (parser_) parser_->PushVariables();
    }
    ~clsVariableScope() {
        if (parser_) parser_->PopVariables();
    }
    clsVariableScope(const clsVariableScope&) = delete;
    clsVariableScope& operator=(const clsVariableScope&) = delete;

private:
    clsParser* parser_;
};

} // namespace zorvan
