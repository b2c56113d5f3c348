// Clsvariabili: clsVariabili, one variable scope of the formula language.
//
// A scope maps names to operands. The parser keeps a stack of scopes (the
// global one at the bottom); callers that evaluate for one row or one request
// push a scope, define their variables there and pop it.
//
// Invariants:
//   1. Names are unique without regard to letter case (ASCII folding): Total
//      and TOTAL are one variable, stored under the spelling first given.
//   2. Variables stay in name order (the library's case-insensitive order);
//      a variable's index is its position in that order, 0 to count - 1.
//   3. The scope owns copies of its operands.
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"

#include <vector>

namespace zorvan {

class clsVariabili {
public:
    // Stores a copy under the name, or assigns it to the variable already so
    // named; answers the variable's index.
    int Set(const quilbase::clsString& name, const clsOperando& value);
    // The index of the name; -1 when there is no such variable.
    int IndexOf(const quilbase::clsString& name) const;
    // A copy of the value at index; the empty text outside the scope.
    clsOperando GetValue(int index) const;
    // The name at index; empty outside the scope.
    quilbase::clsString GetName(int index) const;
    int GetCount() const { return static_cast<int>(variables_.size()); }
    // The names in index order joined by separator, each followed by "=" and
    // its value's text when withValues; empty names are skipped, and unless
    // all only names containing filter (letter case ignored) are kept.
    quilbase::clsString List(const quilbase::clsString& separator,
                             const quilbase::clsString& filter, bool withValues, bool all) const;
    void Clear() { variables_.clear(); }

private:
    struct Variable {
        quilbase::clsString name;
        clsOperando value;
    };

    // The first position whose name does not sort before name.
    std::vector<Variable>::const_iterator LowerBound(const quilbase::clsString& name) const;

    std::vector<Variable> variables_;
};

} // namespace zorvan
