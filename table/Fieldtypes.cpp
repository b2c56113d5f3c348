#include "table/Fieldtypes.h"

#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"

namespace zorvan {

namespace {

template <class T> clsField* NewCell(bool array) {
    if (array) return new clsFieldCollection<T>;
    return new clsTField<T>;
}

} // namespace

clsField* NewFieldForLetter(char letter) {
    if (letter == kFormulaLetter) return nullptr;
    const FieldType* type = FindFieldType(letter);
    if (!type) return new clsTField<clsString>;
    const bool array = IsArrayLetter(letter);
    switch (type->kind) {
    case FieldKind::Text:
        return NewCell<clsString>(array);
    case FieldKind::Bool:
        return NewCell<bool>(array);
    case FieldKind::Currency:
        return NewCell<clsCurrency>(array);
    case FieldKind::DateTime:
        return NewCell<clsDateTime>(array);
    case FieldKind::Double:
        return NewCell<double>(array);
    case FieldKind::Char:
        return NewCell<char>(array);
    case FieldKind::Short:
        return NewCell<short>(array);
    case FieldKind::Int:
        return NewCell<int>(array);
    case FieldKind::Float:
        return NewCell<float>(array);
    case FieldKind::UInt64:
        return NewCell<std::uint64_t>(array);
    }
    return new clsTField<clsString>;
}

} // namespace zorvan
