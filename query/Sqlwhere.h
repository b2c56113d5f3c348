// Sqlwhere: the where program of a select, compiled once from the where text
// and run against each row of the target table.
//
// The text is cut at the delimiters " =#%<>!/:;^{}|"; operator characters
// gather into one flags word per condition, connectors join conditions
// strictly left to right (no precedence, no brackets), and the ":", ";" and
// "^" repeat forms start a new condition on the previous left operand and
// operator. Invariants of a compiled program:
//   1. operands holds exactly two entries per operator: a column of the
//      target, or ~i for constant i;
//   2. connectors has one entry fewer than operators (2 and, 4 or, 8 xor);
//   3. a constant takes the type letter of the last field named before it,
//      so the comparison uses that field's own ordering.
//   4. The text and, for each field it names, the column the target finds
//      by that name and the column's type letter decide the program whole:
//      a program compiled once is the program of any target that finds
//      every name at the same column with the same letter (ReadsAlike).
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Clsrow.h"

#include <vector>

namespace zorvan {

class clsRowSet;

class clsSqlWhere {
public:
    static constexpr int kAnd = 2;
    static constexpr int kOr = 4;
    static constexpr int kXor = 8;

    // False when the text is no valid where over target's fields.
    bool Parse(const quilbase::clsString& text, const clsRowSet& target);
    // Whether the target finds every field the text names at the column,
    // and with the type letter, this program was compiled with (invariant
    // 4): then Parse of the same text over it compiles this program again.
    bool ReadsAlike(const clsRowSet& target) const;
    // The where result for one row, conditions taken left to right.
    bool Test(const clsRow& row) const;
    bool HasFormulaConstant() const { return !formulas_.empty(); }
    // Sets every formula constant from its formula, solved by the current
    // session's parser with the row's fields published.
    void SolveFormulas(clsRowSet& target, int row);
    int GetConditionCount() const { return static_cast<int>(operators_.size()); }
    // For a where that only rows passing "column = constant" can pass (that
    // condition first, every connector "and", no formula): the column and
    // the constant; false for any other where.
    bool GetLeadingEquality(int& col, const clsField*& value) const;

private:
    struct Formula {
        int constant;
        quilbase::clsString text;
    };
    // A field the text names, where the target found it.
    struct Named {
        quilbase::clsString name;
        int col;
        char letter;
    };
    bool AddConstant(char letter, const quilbase::clsString& text);

    std::vector<int> operands_;
    std::vector<int> operators_;
    std::vector<int> connectors_;
    std::vector<Formula> formulas_;
    std::vector<Named> named_;
    FieldList constants_{1};
};

} // namespace zorvan
