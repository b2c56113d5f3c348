/*
 * Computes a formula cell's text when it is read, while saving and loading touch only the formula
 * itself. A read climbs from the row to its row set, the archive and the parser, publishes the
 * row's fields and solves the formula into a result buffer. Successive reads of the cell share
 * that one buffer, so an address handed out earlier shows the newest result.
 */
#include "table/Clsformulafield.h"

#include "expr/Clsparser.h"
#include "expr/Variablescope.h"
#include "table/Clsrow.h"
#include "table/Clsrowset.h"
#include "table/Tablehost.h"

namespace zorvan {

namespace {

// The slot of the row in its row set: the cursor when it rests there, else
// a scan; -1 when the row set does not hold it.
int SlotOf(const clsRowSet& rowSet, const clsRow* row) {
    // The cursor is tried first because it spares the scan when the row read is the current one.
    if (rowSet.GetRow(kCurrentRow) == row) return rowSet.GetCurrentRow();
    for (int i = 0; i < rowSet.GetRowCount(); ++i)
        if (rowSet.GetRow(i) == row) return i;
    return -1;
}

} // namespace

template <class T>
clsTFormulaField<T>::clsTFormulaField(clsRowData* row, const T& formula)
    : row_(row), formula_(formula), result_(std::make_unique<T>()) {}

template <class T> clsTFormulaField<T>::~clsTFormulaField() = default;

template <class T> int clsTFormulaField<T>::ReadFromFile(int keyA, int keyB, clsFile& file) {
    return FieldValue<T>::ReadFile(keyA, keyB, file, formula_) ? 1 : -1;
}

template <class T> bool clsTFormulaField<T>::WriteToFile(int keyA, int keyB, clsFile& file) const {
    return FieldValue<T>::WriteFile(keyA, keyB, file, formula_);
}

template <class T> void clsTFormulaField<T>::SetValue(const T& /*value*/) {}

template <class T> clsTFormulaField<T>* clsTFormulaField<T>::CopyFor(clsRowData* row) const {
    auto* copy = new clsTFormulaField<T>(row, formula_);
    // Copied directly, since SetValue does nothing here and would lose the base text.
    copy->value_ = this->value_;
    return copy;
}

template <class T> const T* clsTFormulaField<T>::GetValueAddress() const {
    *result_ = T();
    clsRowSet* rowSet = row_ ? row_->GetOwner() : nullptr;
    clsTableHost* archive = rowSet ? rowSet->GetArchive() : nullptr;
    clsParser* parser = archive ? archive->GetCurrentUser() : nullptr;
    if (!parser || formula_.IsEmpty() || parser->GetLevel() >= clsParser::kMaxNestedLevels)
        return result_.get();
    try {
        clsVariableScope scope(parser);
        const int slot = SlotOf(*rowSet, row_);
        // A row outside the set publishes nothing, yet its formula is still solved.
        if (slot >= 0) rowSet->AddVariables(rowSet->GetName() + ".", slot);
        T value;
        // Solve writes to a local, so text left by a failed call does not reach the result.
        if (parser->Solve(formula_, value, false, true) == 0) *result_ = value;
    } catch (...) {
        *result_ = T(); // a getter never raises: a failed evaluation reads as empty text
    }
    return result_.get();
}

template class clsTFormulaField<clsString>;

} // namespace zorvan
