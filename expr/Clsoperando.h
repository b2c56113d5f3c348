// Clsoperando: clsOperando, the value of the formula language.
//
// An operand is a text, a number (double), an unsigned 64-bit integer, a range
// name (a sheet cell range such as "A1:B3") or an error that remembers the
// formula position of the function that failed. Operators and built-in
// functions combine operands in place, the receiver being the left operand;
// every result leaves the engine as its text form.
//
// Invariants:
//   1. Text and range operands have number and integer 0.
//   2. Number and integer operands have an empty text; a number keeps its
//      value truncated toward zero as integer, an integer its value as number.
//   3. An error operand has an empty text and number and integer 0.
//   4. Errors never fail an operation: they propagate through arithmetic,
//      make every predicate false and read as 0 or the empty text.
//   5. The left operand's kind decides how two operands compare: a text
//      compares texts (so the text "10" sorts before the number 9), a number
//      or range compares numbers, an integer compares unsigned integers.
//
// Doubles become integers as the library's typed values cut them: toward
// zero, negatives as the bits of the signed cut; out of range and NaN give the
// lowest signed value (its bits, for the unsigned integer).
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace zorvan {

// The kinds; there is no kind 3.
enum OperandKind : std::int32_t {
    okText = 0,
    okNumber = 1,
    okInteger = 2,
    okRange = 4,
    okError = 5,
};

class clsOperando {
public:
    clsOperando() = default; // the empty text
    explicit clsOperando(double value);
    explicit clsOperando(const char* text);
    explicit clsOperando(const quilbase::clsString& text);

    OperandKind Kind() const { return kind_; }
    bool IsError() const { return kind_ == okError; }
    // The formula position carried by an error; 0 for the other kinds.
    std::int32_t ErrorPosition() const { return errorPosition_; }

    // --- Setters (each makes the operand of its kind) ---------------------
    void SetText(const char* text);
    void SetText(const quilbase::clsString& text);
    void SetNumber(double value);
    void SetUInt64(std::uint64_t value);
    // Number kind; the integer field holds the value sign-extended.
    void SetInt(std::int32_t value);
    void SetRange(const quilbase::clsString& text);
    void SetError(std::int32_t position);
    void Assign(const clsOperando& other);

    // --- Readings ---------------------------------------------------------
    // Numbers with up to ten decimals, '.' and no trailing zeros; integers in
    // decimal; texts and ranges as they are; errors empty.
    quilbase::clsString GetText() const;
    // Texts through the library's number reader (commaDecimal passed on);
    // empty or blank text reads 0.
    double GetNumber(bool commaDecimal = false) const;
    // Texts through the library's unsigned reader: a leading '-' is skipped,
    // "0x" and "0b" select hexadecimal and binary.
    std::uint64_t GetUInt64() const;
    // The number reading truncated to 32 bits.
    std::int32_t GetInt() const;
    int GetLength() const;

    // --- Arithmetic in place (this is the left operand) -------------------
    // Two integers work on unsigned 64-bit values with wrap-around, and
    // divide as integers; anything else works on doubles. A zero divisor
    // makes an error at position 0.
    clsOperando& Add(const clsOperando& right);
    clsOperando& Subtract(const clsOperando& right);
    clsOperando& Multiply(const clsOperando& right);
    clsOperando& Divide(const clsOperando& right);
    // left - right as a new operand.
    static clsOperando Difference(const clsOperando& left, const clsOperando& right);
    // Unless this is an error: the text of this followed by the text of right.
    clsOperando& Concat(const clsOperando& right);
    // Unless this is an error or an integer: the floor of the number reading.
    clsOperando& Floor();

    // --- Comparison and logic ---------------------------------------------
    // Negative, 0 or positive, decided by this operand's kind; -1 for an error.
    int Compare(const clsOperando& right) const;
    // Each false when either side is an error.
    bool IsEqual(const clsOperando& right) const;
    bool IsNotEqual(const clsOperando& right) const;
    bool IsGreater(const clsOperando& right) const;
    bool IsGreaterOrEqual(const clsOperando& right) const;
    bool IsLess(const clsOperando& right) const;
    bool IsLessOrEqual(const clsOperando& right) const;
    // False when either side is an error; an integer on the left tests the
    // unsigned readings, any other kind the number readings.
    bool And(const clsOperando& right) const;
    bool Or(const clsOperando& right) const;

private:
    // The error to keep when either side is one; true when this became or
    // stayed an error.
    bool TakeError(const clsOperando& right);
    bool EitherIsError(const clsOperando& right) const {
        return kind_ == okError || right.kind_ == okError;
    }
    bool BothIntegers(const clsOperando& right) const {
        return kind_ == okInteger && right.kind_ == okInteger;
    }

    // The two 4-byte members side by side: an operand takes 88 bytes, not
    // 96 (a scope keeps one per variable).
    OperandKind kind_ = okText;
    std::int32_t errorPosition_ = 0;
    quilbase::clsString text_;
    double number_ = 0;
    std::uint64_t integer_ = 0;
};

} // namespace zorvan
