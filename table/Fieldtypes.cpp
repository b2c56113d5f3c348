/*
 * Maps a column letter to its concrete cell class at run time, so that making a cell on the heap,
 * sizing it and building it in place agree. All three go through VisitCellClass, after turning '='
 * away, which would otherwise come out as a text cell. Copying starts instead from two existing
 * cells and finds their common class by typeid.
 */
#include "table/Fieldtypes.h"

#include "table/Clsfield.h"
#include "table/Clsfieldcollection.h"

#include <new>
#include <typeinfo>

namespace zorvan {

namespace {

// Calls visit.template operator()<Cell>() with the class of the letter's cell
// (not for '=').
template <class Visit> decltype(auto) VisitCellClass(char letter, Visit&& visit) {
    const FieldType* type = FindFieldType(letter);
    if (!type) return visit.template operator()<clsTField<clsString>>();
    const bool array = IsArrayLetter(letter);
    return VisitValueType(type->kind, [&]<class T>() -> decltype(auto) {
        if (array) return visit.template operator()<clsFieldCollection<T>>();
        return visit.template operator()<clsTField<T>>();
    });
}

constexpr std::size_t RoundedBytes(std::size_t bytes) {
    // With kFieldAlign 8, 20 bytes become 24 and 24 stay 24, so a cell placed right after another
    // starts aligned.
    return (bytes + kFieldAlign - 1) / kFieldAlign * kFieldAlign;
}

// Tests only from's class and casts to unchecked, so the caller must first have found both classes
// equal.
template <class Cell> bool CopyIfClass(clsField& to, const clsField& from) {
    if (typeid(from) != typeid(Cell)) return false;
    static_cast<Cell&>(to).AssignFrom(static_cast<const Cell&>(from));
    return true;
}

template <class... T> bool CopyAnyClass(clsField& to, const clsField& from) {
    // Stops at the first match; a class derived from a listed one matches nothing, as typeid
    // compares exact classes.
    return (CopyIfClass<clsTField<T>>(to, from) || ...) ||
           (CopyIfClass<clsFieldCollection<T>>(to, from) || ...);
}

template <class... T> constexpr bool AlignedForAll() {
    return ((alignof(clsTField<T>) <= kFieldAlign) && ...) &&
           ((alignof(clsFieldCollection<T>) <= kFieldAlign) && ...);
}

static_assert(AlignedForAll<clsString, bool, clsCurrency, clsDateTime, double, char, short, int,
                            float, std::uint64_t>(),
              "every cell class fits kFieldAlign");

} // namespace

clsField* NewFieldForLetter(char letter) {
    if (letter == kFormulaLetter) return nullptr;
    return VisitCellClass(letter, []<class Cell>() -> clsField* { return new Cell; });
}

std::size_t FieldBytesForLetter(char letter) {
    if (letter == kFormulaLetter) return 0;
    return VisitCellClass(letter,
                          []<class Cell>() -> std::size_t { return RoundedBytes(sizeof(Cell)); });
}

FieldBuilder FieldBuilderForLetter(char letter) {
    if (letter == kFormulaLetter) return nullptr;
    return VisitCellClass(letter, []<class Cell>() -> FieldBuilder {
        // Captures nothing, so it converts to a plain function pointer.
        return [](void* where) -> clsField* { return ::new (where) Cell; };
    });
}

bool CopyFieldValue(clsField& to, const clsField& from) {
    if (typeid(to) != typeid(from)) return false;
    return CopyAnyClass<clsString, int, double, clsCurrency, clsDateTime, bool, char, short, float,
                        std::uint64_t>(to, from);
}

} // namespace zorvan
