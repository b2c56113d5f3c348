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
//   3. The scope owns copies of its operands. The names' bytes lie one after
//      the other in one text of the scope's own (a scope of an imported
//      document holds 10^5 of them), each variable holding where its name
//      begins and its length; a name once given stays there until Clear.
//   4. A scope may be bound to a row set (through clsScopeColumns, which the
//      table store's row set implements): its columns follow the variables
//      in the index space (index count + c is column c) and read as
//      "table.field" at the row set's current row. The scope never owns the
//      row set.
#pragma once

#include "QuilBase/Clsstring.h"
#include "expr/Clsoperando.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvan {

// The columns a scope may be bound to, read at their current row: the table
// store's row set implements it (table/Clsrowset.h).
class clsScopeColumns {
public:
    // The table name, which prefixes the column names in the scope.
    virtual quilbase::clsString ScopeName() const = 0;
    virtual int ScopeColumnCount() const = 0;
    // The column of the field name; -1 when there is none.
    virtual int ScopeFindColumn(const quilbase::clsString& field) const = 0;
    virtual quilbase::clsString ScopeColumnName(int col) const = 0;
    // The column's text at the current row.
    virtual quilbase::clsString ScopeColumnText(int col) const = 0;

protected:
    ~clsScopeColumns() = default;
};

class clsVariabili {
public:
    // Binds the row set (its fields then read as its table name, ".", field
    // name); a null row set with row -1 removes the binding.
    void Bind(clsScopeColumns* rowSet, int row);
    clsScopeColumns* GetRowSet() const { return rowSet_; }
    int GetRow() const { return row_; }
    const quilbase::clsString& GetPrefix() const { return prefix_; }

    // Stores a copy under the name, or assigns it to the variable already so
    // named; answers the variable's index.
    int Set(const quilbase::clsString& name, const clsOperando& value);
    // Room for count more variables: setting as many moves none of those
    // held. The room grows by half at least, so that calls for a few at a
    // time do not reallocate at each.
    void Reserve(std::size_t count);
    // The index of the name; -1 when there is no such variable.
    int IndexOf(const quilbase::clsString& name) const;
    // A copy of the value at index; the empty text outside the scope.
    clsOperando GetValue(int index) const;
    // The name at index; empty outside the scope.
    quilbase::clsString GetName(int index) const;
    // The variables plus the bound row set's columns.
    int GetCount() const;
    // The names in index order joined by separator, each followed by "=" and
    // its value's text when withValues; empty names are skipped, and unless
    // all only names containing filter (letter case ignored) are kept.
    quilbase::clsString List(const quilbase::clsString& separator,
                             const quilbase::clsString& filter, bool withValues, bool all) const;
    // Removes the binding, every variable and the prefix.
    void Clear();

private:
    struct Variable {
        // The name's place in names_ (invariant 3).
        std::uint32_t nameAt = 0;
        std::uint32_t nameLength = 0;
        clsOperando value;
    };

    std::string_view NameOf(const Variable& variable) const {
        return std::string_view(names_).substr(variable.nameAt, variable.nameLength);
    }
    // The first position whose name does not sort before name.
    std::vector<Variable>::const_iterator LowerBound(std::string_view name) const;

    int MapCount() const { return static_cast<int>(variables_.size()); }

    std::vector<Variable> variables_;
    std::string names_;
    // The slot after the one last set: a caller that sets the same names in
    // the same order, row after row, finds each there or one slot on (past
    // a name of its own sorted between), without a search.
    std::size_t next_ = 0;
    clsScopeColumns* rowSet_ = nullptr;
    int row_ = -1;
    quilbase::clsString prefix_;
};

} // namespace zorvan
