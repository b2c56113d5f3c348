// Fieldtypes: the type letters of table columns and the cell each one builds.
//
// A table definition gives every column one letter. An upper-case letter of
// the table below is a single value of that kind, the same letter in lower
// case an array of such values; every other letter is a single text value,
// except '=', the formula text, which only a row can build (the formula cell
// points back at its row). kFieldTypes is the one list of letters, kinds and
// stored widths: the field classes take their widths from it and the tests
// walk it.
//
//   letter  value                    file form            buffer form
//   T       text (Windows-1252)      varint n, n bytes    varint n, n bytes
//   B       bool                     1                    1
//   C       money                    16                   16
//   D       date-time                varint n (0|8), n    8
//   F       double                   8                    8
//   H       char                     1                    1
//   I       short                    2                    2
//   L       int                      4                    4
//   S       float                    4                    4
//   U       unsigned 64-bit          8                    8
//
// Width 0 in the table means a counted form (a varint length, then the bytes).
// An array's forms are a varint element count, then each element in the form
// of its single value.
#pragma once

#include "QuilBase/Baseutils.h"

#include <cstddef>
#include <cstdint>

namespace zorvan {

class clsField;

enum class FieldKind : std::uint8_t {
    Text,
    Bool,
    Currency,
    DateTime,
    Double,
    Char,
    Short,
    Int,
    Float,
    UInt64,
};

struct FieldType {
    char letter; // single value; the array letter is its lower case
    FieldKind kind;
    int fileWidth;   // bytes of the fixed file form, 0 for a counted record
    int bufferWidth; // bytes of the fixed buffer form, 0 for a counted entry
    bool hasVariant; // GetVariant answers a variant (char, short and float: none)
};

inline constexpr int kFieldTypeCount = 10;
// clang-format off
inline constexpr FieldType kFieldTypes[kFieldTypeCount] = {
    // letter kind              file buffer variant
    {'T', FieldKind::Text,      0,   0,     true},
    {'B', FieldKind::Bool,      1,   1,     true},
    {'C', FieldKind::Currency,  16,  16,    true},
    {'D', FieldKind::DateTime,  0,   8,     true},
    {'F', FieldKind::Double,    8,   8,     true},
    {'H', FieldKind::Char,      1,   1,     false},
    {'I', FieldKind::Short,     2,   2,     false},
    {'L', FieldKind::Int,       4,   4,     true},
    {'S', FieldKind::Float,     4,   4,     false},
    {'U', FieldKind::UInt64,    8,   8,     true},
};
// clang-format on

inline constexpr char kFormulaLetter = '=';

// The entry of a listed letter in either case; null for any other letter.
inline const FieldType* FindFieldType(char letter) {
    const auto upper = static_cast<char>(quilbase::FoldUpper(static_cast<unsigned char>(letter)));
    for (const FieldType& t : kFieldTypes)
        if (t.letter == upper) return &t;
    return nullptr;
}

constexpr const FieldType& FieldTypeOf(FieldKind kind) {
    return kFieldTypes[static_cast<int>(kind)];
}

// A lower-case letter of the table: an array cell.
inline bool IsArrayLetter(char letter) {
    return letter >= 'a' && letter <= 'z' && FindFieldType(letter) != nullptr;
}

// A letter a table block stores: '=' or a listed letter in either case. The
// reader refuses a block with any other, so no definition takes one.
inline bool IsStoredLetter(char letter) {
    return letter == kFormulaLetter || FindFieldType(letter) != nullptr;
}

// The empty cell for a column letter: a single value of the letter's kind, an
// array for a listed lower-case letter, a text value for unlisted letters.
// Null for '=': formula cells are made by their row. The caller owns the cell.
clsField* NewFieldForLetter(char letter);

// Cells built in place, where a row keeps all of its cells in one block
// (Clsrowcells.h). Every in-place size is a multiple of kFieldAlign, and a
// cell built at an address aligned to it is aligned for its class.
inline constexpr std::size_t kFieldAlign = 8;
// The bytes the cell of NewFieldForLetter takes in place; 0 for '='.
std::size_t FieldBytesForLetter(char letter);
// What builds the cell NewFieldForLetter would make, in place at where
// (FieldBytesForLetter bytes, aligned to kFieldAlign), looked up once: a
// table's rows keep it per column (Clsrowcells.cpp) instead of finding the
// letter's class for every cell. Null for '='. The caller runs the cell's
// destructor and never deletes it.
using FieldBuilder = clsField* (*)(void* where);
FieldBuilder FieldBuilderForLetter(char letter);
// The class of the cell NewFieldForLetter makes, as one byte: the kind of
// its value (FieldKind), with kArrayCell set for an array cell; kNoCell for
// '='. A table's rows keep it per column (Clsrowcells.h), so that a writer
// of many rows reaches each cell as its own class, without a virtual call.
struct CellClass {
    static constexpr std::uint8_t kArrayCell = 0x10;
    static constexpr std::uint8_t kNoCell = 0xFF;
};
inline std::uint8_t CellClassForLetter(char letter) {
    if (letter == kFormulaLetter) return CellClass::kNoCell;
    const FieldType* type = FindFieldType(letter);
    if (!type) return static_cast<std::uint8_t>(FieldKind::Text);
    return static_cast<std::uint8_t>(static_cast<std::uint8_t>(type->kind) |
                                     (IsArrayLetter(letter) ? CellClass::kArrayCell : 0));
}
// Copies from's value into to when both are of the same class, one of those
// NewFieldForLetter makes (a formula or linked cell is not), and answers
// whether it did. The copy holds what from->Clone() would.
bool CopyFieldValue(clsField& to, const clsField& from);

static_assert(
    [] {
        for (int i = 0; i < kFieldTypeCount; ++i)
            if (static_cast<int>(kFieldTypes[i].kind) != i) return false;
        return true;
    }(),
    "kFieldTypes is indexed by FieldKind");

} // namespace zorvan
