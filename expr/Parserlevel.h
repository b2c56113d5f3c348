// Parserlevel: an evaluation level of its own in a parser for the length of
// one block, for the functions that evaluate formulas or scripts again from
// inside a formula. The errors and stack of the inner evaluations stay on
// that level, and the level is left on every way out, so an exception that
// an outer Compute answers as -1 leaves the parser at the level it found.
//
// Invariants:
//   1. The level after the block is the level before it.
//   2. Nothing happens without a parser; a level whose opening raised is
//      never left.
#pragma once

#include "expr/Clsparser.h"

namespace zorvan {

class clsParserLevel {
public:
    explicit clsParserLevel(clsParser* parser) : parser_(parser) {
        if (parser_) parser_->PushState();
    }
    ~clsParserLevel() {
        if (parser_) parser_->PopState();
    }
    clsParserLevel(const clsParserLevel&) = delete;
    clsParserLevel& operator=(const clsParserLevel&) = delete;

private:
    clsParser* parser_;
};

} // namespace zorvan
