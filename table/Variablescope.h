// Variablescope: a variable scope of its own in a session's parser for the
// length of one block, so the variables a row set publishes for its rows
// never overwrite the caller's. The scope is closed on every way out.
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
