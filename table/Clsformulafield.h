// Clsformulafield: clsTFormulaField, the cell of a formula column (letter
// '='). It is a text cell that also keeps its row, the formula text and the
// result text.
//
// The table stores the formula text (the file form carries it); every getter
// reads the result, which is computed again on each read: the row's fields
// are published as variables "Table.Field" (formula columns excepted, so a
// formula never reads another formula cell) and the formula is evaluated by
// the archive's current session. A failed evaluation reads as empty text.
//
// Invariants:
//   1. The numeric setters (SetInt, SetInt64, SetDouble and those built on
//      them) change nothing; SetString, SetCurrency and SetText change only
//      the base text, which Clone and the buffer forms carry.
//   2. A read publishes its variables in a scope of its own and evaluates in
//      an evaluation level of its own, so the caller's variables and stacks
//      stay as they were; beyond the parser's nesting limit a read gives
//      empty text instead of recursing.
//
//   form     content
//   file     the formula text, as a text cell's file form
//   buffer   the base text, as a text cell's buffer form
#pragma once

#include "QuilBase/Clsstring.h"
#include "table/Clsfield.h"

#include <memory>

namespace zorvan {

class clsRowData;

template <class T> class clsTFormulaField : public clsTField<T> {
public:
    clsTFormulaField(clsRowData* row, const T& formula);
    ~clsTFormulaField() override;

    int ReadFromFile(int keyA, int keyB, clsFile& file) override;
    bool WriteToFile(int keyA, int keyB, clsFile& file) const override;
    // Publishes the row's variables, evaluates the formula and answers the
    // result text.
    const T* GetValueAddress() const override;
    void SetValue(const T& value) override;

    // A formula cell of the row with this cell's formula and base text: a
    // copied row keeps its formulas this way (Clone gives a plain text cell).
    clsTFormulaField* CopyFor(clsRowData* row) const;

    const T& GetFormula() const { return formula_; }
    clsRowData* GetRowData() const { return row_; }

private:
    clsRowData* row_;
    T formula_;
    std::unique_ptr<T> result_;
};

extern template class clsTFormulaField<clsString>;

} // namespace zorvan
