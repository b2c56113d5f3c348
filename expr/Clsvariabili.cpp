/*
 * Keeps variables in a vector sorted by name, with a bound row set's columns numbered after them.
 * Set and IndexOf find names by the same byte comparison, and the insertion point that comparison
 * gives is what keeps the vector sorted. Adding a name moves up the index of each variable sorting
 * after it, and of the columns too, so an index held across such a Set may name something else.
 */
#include "expr/Clsvariabili.h"

#include "QuilBase/Clscollection.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>

using quilbase::clsString;
using quilbase::CompareKeyBytes;

namespace zorvan {

std::vector<clsVariabili::Variable>::const_iterator
clsVariabili::LowerBound(std::string_view name) const {
    // The binary search holds only while variables_ is sorted by CompareKeyBytes; an insertion may
    // invalidate the iterator it answers.
    return std::lower_bound(variables_.begin(), variables_.end(), name,
                            [this](const Variable& v, std::string_view key) {
                                return CompareKeyBytes(NameOf(v), key) < 0;
                            });
}

int clsVariabili::Set(const clsString& name, const clsOperando& value) {
    // A name spelt byte for byte as one stored is that variable, names being
    // unique whatever their case; any other spelling takes the search.
    const std::string_view key = name.View();
    // With A, B, C stored and next_ at 0, setting A hits slot 0, and setting C then misses B at
    // slot 1 and hits slot 2. That leaves next_ at 3, so the next row's A falls through to the
    // search, which puts next_ back to 1.
    for (std::size_t slot = next_; slot < next_ + 2 && slot < variables_.size(); ++slot) {
        if (NameOf(variables_[slot]) == key) {
            variables_[slot].value.Assign(value);
            next_ = slot + 1;
            return static_cast<int>(slot);
        }
    }
    // Names set in their order (a document's variables, sorted) each sort
    // right after the one set before: the place is found there, by two
    // comparisons, instead of by a search.
    const std::size_t after = std::min(next_, variables_.size());
    // When the name before sorts lower and the one at the place does not, the place equals
    // LowerBound's answer. The >= lets a name differing only in case land on its stored twin,
    // which the test below then assigns.
    auto at =
        (after == 0 || CompareKeyBytes(NameOf(variables_[after - 1]), key) < 0) &&
                (after == variables_.size() || CompareKeyBytes(NameOf(variables_[after]), key) >= 0)
            ? variables_.cbegin() + static_cast<std::ptrdiff_t>(after)
            : LowerBound(key);
    const int index = static_cast<int>(at - variables_.begin());
    if (at != variables_.end() && CompareKeyBytes(NameOf(*at), key) == 0) {
        next_ = static_cast<std::size_t>(index) + 1;
        variables_[index].value.Assign(value);
        return index;
    }
    // The new name's bytes go after those given before (invariant 3); a
    // refused allocation leaves the scope as it was.
    if (key.size() > UINT32_MAX - names_.size())
        throw std::length_error("clsVariabili: too many bytes of names");
    // The value is copied before names_ grows, so a copy that throws leaves nothing to undo.
    Variable made{static_cast<std::uint32_t>(names_.size()), static_cast<std::uint32_t>(key.size()),
                  value};
    const std::size_t before = names_.size();
    names_.append(key);
    try {
        variables_.insert(at, std::move(made));
    } catch (...) {
        // Takes back the bytes just appended, which no variable refers to; next_ has not moved
        // yet.
        names_.resize(before);
        throw;
    }
    next_ = static_cast<std::size_t>(index) + 1;
    return index;
}

void clsVariabili::Reserve(std::size_t count) {
    const std::size_t wanted = variables_.size() + count;
    if (wanted <= variables_.capacity()) return;
    // Full at 100, a call for 1 more asks for 150, not 101.
    variables_.reserve(std::max(wanted, variables_.capacity() + variables_.capacity() / 2));
}

void clsVariabili::Bind(clsScopeColumns* rowSet, int row) {
    rowSet_ = rowSet;
    // The row is only kept for GetRow; column texts are read at the row set's own current row.
    row_ = row;
    prefix_ = rowSet ? rowSet->ScopeName() + "." : clsString();
}

void clsVariabili::Clear() {
    variables_.clear();
    names_.clear();
    // The cursor restarts with the emptied vector, so the next Set begins at slot 0.
    next_ = 0;
    rowSet_ = nullptr;
    row_ = -1;
    prefix_ = clsString();
}

int clsVariabili::GetCount() const {
    return MapCount() + (rowSet_ ? rowSet_->ScopeColumnCount() : 0);
}

int clsVariabili::IndexOf(const clsString& name) const {
    const int length = prefix_.Length();
    // At least one character must follow the prefix. A matching column wins over a variable of the
    // same full name; an unknown field falls through to the variables.
    if (rowSet_ && name.Length() > length &&
        quilbase::Left(name, length).Compare(prefix_, false) == 0) {
        const int col = rowSet_->ScopeFindColumn(quilbase::Rest(name, length));
        if (col >= 0) return MapCount() + col;
    }
    const std::string_view key = name.View();
    auto at = LowerBound(key);
    if (at == variables_.end() || CompareKeyBytes(NameOf(*at), key) != 0) return -1;
    return static_cast<int>(at - variables_.begin());
}

clsOperando clsVariabili::GetValue(int index) const {
    if (index < 0 || index >= GetCount()) return clsOperando();
    // With 3 variables and 2 columns, index 4 reads column 1. Passing the range check at or above
    // MapCount means columns were counted, so rowSet_ is not null here.
    if (index >= MapCount()) return clsOperando(rowSet_->ScopeColumnText(index - MapCount()));
    return variables_[index].value;
}

clsString clsVariabili::GetName(int index) const {
    if (index < 0 || index >= GetCount()) return clsString();
    if (index >= MapCount()) return rowSet_->ScopeColumnName(index - MapCount());
    return clsString(NameOf(variables_[index]));
}

clsString clsVariabili::List(const clsString& separator, const clsString& filter, bool withValues,
                             bool all) const {
    clsString text;
    bool first = true;
    for (int i = 0; i < GetCount(); ++i) {
        const clsString name = GetName(i);
        if (name.IsEmpty()) continue;
        if (!all && !name.Contains(filter, false)) continue;
        if (!first) text += separator;
        // Cleared only once a name is kept, so skipped names leave no stray separator.
        first = false;
        text += name;
        if (withValues) {
            text += '=';
            text += GetValue(i).GetText();
        }
    }
    return text;
}

} // namespace zorvan
