// Clsvariant: clsVariant, the library's typed single value, and its eight kinds.
//
// A variant holds one value of a fixed kind (32-bit integer, truth value,
// signed or unsigned 64-bit integer, double, money amount, date-time or text)
// behind one interface that reads and writes it as any scalar type of the
// library, compares it with a variant of any kind, renders it as text or as a
// literal, and stores it in a byte buffer. The table engine hands out one
// new variant per cell value; whoever receives a variant owns it.
//
// Invariants:
//   1. A variant never changes its kind: setters, assignments and Read convert
//      into the kind's own type; a stored value of another kind is refused.
//   2. The left-hand variant decides how a pair compares: numbers as numbers
//      (in extended precision, so 64-bit integers compare exactly), money as
//      money, date-times as their eight bytes, texts as texts without regard
//      to case. a < b and b > a need not agree across kinds.
//   3. A floating value becomes an integer by cutting toward zero to 64 bits
//      (out of range and NaN give -2^63); a narrower result keeps the low bits.
//   4. Nothing throws of its own; readers of stored values answer false for
//      damaged input, clear the variant and leave the position where the value
//      began. Money values with 19 decimals still raise the money type's error
//      where it scales them.
//
// Stored form (Write / Read): the kind code as a varint (one byte), then the
// kind's value:
//
//   kind                      value bytes
//   bool, int, int64, uint64  TAB, then the decimal text ("-42")
//   double                    TAB, then the text of up to ten decimals ("2.5")
//   text                      varint length n, then n bytes (empty: 00)
//   money                     varint mantissa (two's complement), varint decimals
//   date-time                 varint of the eight packed bytes as one integer
//
// A numeric text ends at the first byte that cannot belong to it, and one TAB
// standing there is passed over; so values written one after another read back
// one by one. 64-bit integers read back exactly, never through a double.
#pragma once

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

class clsFile;

// Cuts toward zero to a signed 64-bit integer; values out of range and NaN
// give -2^63.
std::int64_t TowardZero(long double value);
// Cuts toward zero to an unsigned 64-bit integer: exact from 0 up to 2^64;
// below 0, and beyond, the bits of the signed cut.
std::uint64_t TowardZeroUnsigned(long double value);

// The kind codes, one per kind: the character codes of the letters that
// GetKind answers and that Write stores ahead of a value.
enum VariantKind : int {
    kVariantBool = 'B',     // 66
    kVariantInt = 'C',      // 67
    kVariantInt64 = 'D',    // 68
    kVariantUInt64 = 'E',   // 69
    kVariantDouble = 'L',   // 76
    kVariantString = 'M',   // 77
    kVariantCurrency = 'N', // 78
    kVariantDateTime = 'O', // 79
};

class clsVariant {
public:
    clsVariant() = default;
    clsVariant(const clsVariant&) = delete;
    clsVariant& operator=(const clsVariant&) = delete;

    // Virtual operations, in slot order. Setters answer the variant itself;
    // `other` may be of any kind.
    virtual ~clsVariant();                                   // 0
    virtual int GetKind() const = 0;                         // 1
    virtual void Clear() = 0;                                // 2
    virtual clsVariant* Clone() const = 0;                   // 3: the caller owns it
    virtual clsVariant& Assign(const clsVariant& other) = 0; // 4
    // -1, 0 or 1; every kind answers 1 when there is no other.
    virtual int Compare(const clsVariant* other) const = 0;        // 5
    virtual clsString GetText() const = 0;                         // 6
    virtual std::int32_t GetInt() const = 0;                       // 7
    virtual bool GetBool() const = 0;                              // 8
    virtual std::int64_t GetInt64() const = 0;                     // 9
    virtual std::uint64_t GetUInt64() const = 0;                   // 10
    virtual std::int32_t GetLong() const = 0;                      // 11
    virtual std::uint32_t GetULong() const = 0;                    // 12
    virtual std::int16_t GetShort() const = 0;                     // 13
    virtual std::uint16_t GetUShort() const = 0;                   // 14
    virtual std::int8_t GetChar() const = 0;                       // 15
    virtual std::uint8_t GetUChar() const = 0;                     // 16
    virtual long double GetDouble() const = 0;                     // 17
    virtual clsDateTime GetDateTime() const = 0;                   // 18
    virtual clsCurrency GetCurrency() const = 0;                   // 19
    virtual clsVariant& SetText(const clsString& text) = 0;        // 20
    virtual clsVariant& SetInt(std::int32_t value) = 0;            // 21
    virtual clsVariant& SetBool(bool value) = 0;                   // 22
    virtual clsVariant& SetInt64(std::int64_t value) = 0;          // 23
    virtual clsVariant& SetUInt64(std::uint64_t value) = 0;        // 24
    virtual clsVariant& SetLong(std::int32_t value) = 0;           // 25
    virtual clsVariant& SetULong(std::uint32_t value) = 0;         // 26
    virtual clsVariant& SetShort(std::int16_t value) = 0;          // 27
    virtual clsVariant& SetUShort(std::uint16_t value) = 0;        // 28
    virtual clsVariant& SetChar(std::int8_t value) = 0;            // 29
    virtual clsVariant& SetUChar(std::uint8_t value) = 0;          // 30
    virtual clsVariant& SetDouble(double value) = 0;               // 31
    virtual clsVariant& SetDateTime(const clsDateTime& value) = 0; // 32
    virtual clsVariant& SetCurrency(const clsCurrency& value) = 0; // 33
    // Appends the kind code as a varint; always true.
    virtual bool WriteKind(clsString& buffer) const; // 34
    // Reads a varint at pos (moving pos past it): is it this kind's code?
    virtual bool ReadKind(const clsString& buffer, int& pos) const; // 35
    virtual bool Write(clsString& buffer) const;                    // 36
    // Another kind's code: the variant is cleared, pos left behind the code.
    virtual bool Read(const clsString& buffer, int& pos); // 37
    virtual bool WriteValue(clsString& buffer) const = 0; // 38
    // Numeric kinds leave pos at -1 when their text ends the buffer.
    virtual bool ReadValue(const clsString& buffer, int& pos) = 0; // 39
    // Numbers plain, truth values as words, texts and date-times quoted.
    virtual clsString GetLiteral() const = 0; // 40
    // With no other: Clear.
    virtual clsVariant& Assign(const clsVariant* other);            // 41
    virtual bool EqualTo(const clsVariant& other) const = 0;        // 42
    virtual bool GreaterThan(const clsVariant& other) const = 0;    // 43
    virtual bool LessThan(const clsVariant& other) const = 0;       // 44
    virtual bool GreaterOrEqual(const clsVariant& other) const = 0; // 45
    virtual bool LessOrEqual(const clsVariant& other) const = 0;    // 46
    // Write into the emptied buffer, then its bytes to the file when one is
    // open. The buffer's length, or 0 when a write failed.
    virtual int WriteToFile(clsFile& file, clsString& buffer) const; // 47
    // The value stored at the file's position: the bytes it took, with the
    // file left behind them; 0 (file not moved) when none could be read.
    virtual int ReadFromFile(clsFile& file, clsString& buffer); // 48
};

// The numeric kinds share one implementation over the type they hold
// (int32_t, int64_t, uint64_t or double); it is made for those four only.
template <typename T> class clsVariantNumeric : public clsVariant {
public:
    using clsVariant::Assign;

    void Clear() override;
    // Through the getter of T's type.
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant* other) const override;
    clsString GetText() const override;
    std::int32_t GetInt() const override;
    bool GetBool() const override;
    std::int64_t GetInt64() const override;
    std::uint64_t GetUInt64() const override;
    std::int32_t GetLong() const override;
    std::uint32_t GetULong() const override;
    std::int16_t GetShort() const override;
    std::uint16_t GetUShort() const override;
    std::int8_t GetChar() const override;
    std::uint8_t GetUChar() const override;
    long double GetDouble() const override;
    // The value as a day count.
    clsDateTime GetDateTime() const override;
    // The value with 2 decimals.
    clsCurrency GetCurrency() const override;
    // The number the text reads as (blanks skipped, separators guessed).
    clsVariant& SetText(const clsString& text) override;
    clsVariant& SetInt(std::int32_t value) override;
    clsVariant& SetBool(bool value) override;
    clsVariant& SetInt64(std::int64_t value) override;
    clsVariant& SetUInt64(std::uint64_t value) override;
    clsVariant& SetLong(std::int32_t value) override;
    clsVariant& SetULong(std::uint32_t value) override;
    clsVariant& SetShort(std::int16_t value) override;
    clsVariant& SetUShort(std::uint16_t value) override;
    clsVariant& SetChar(std::int8_t value) override;
    clsVariant& SetUChar(std::uint8_t value) override;
    clsVariant& SetDouble(double value) override;
    // The packed integer of the date-time, not its day number.
    clsVariant& SetDateTime(const clsDateTime& value) override;
    clsVariant& SetCurrency(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    // A text that is no whole number of T's range is damage.
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString GetLiteral() const override;
    bool EqualTo(const clsVariant& other) const override;
    bool GreaterThan(const clsVariant& other) const override;
    bool LessThan(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

protected:
    T value_{};
};

extern template class clsVariantNumeric<std::int32_t>;
extern template class clsVariantNumeric<std::int64_t>;
extern template class clsVariantNumeric<std::uint64_t>;
extern template class clsVariantNumeric<double>;

class clsVariantInt : public clsVariantNumeric<std::int32_t> {
public:
    int GetKind() const override { return kVariantInt; }
    clsVariant* Clone() const override;
};

// Holds the truth value as an int: 0 or 1 through SetBool, the assignments and
// Clone; any int through the other setters. Its text is that int's decimal.
class clsVariantBool : public clsVariantNumeric<std::int32_t> {
public:
    using clsVariant::Assign;

    int GetKind() const override { return kVariantBool; }
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    // "true" or "false".
    clsString GetLiteral() const override;
};

class clsVariantInt64 : public clsVariantNumeric<std::int64_t> {
public:
    int GetKind() const override { return kVariantInt64; }
    clsVariant* Clone() const override;
};

class clsVariantUInt64 : public clsVariantNumeric<std::uint64_t> {
public:
    int GetKind() const override { return kVariantUInt64; }
    clsVariant* Clone() const override;
};

class clsVariantDouble : public clsVariantNumeric<double> {
public:
    int GetKind() const override { return kVariantDouble; }
    clsVariant* Clone() const override;
};

// A money amount. Its amount as a number is clsCurrency::AsDouble (0 for a
// decimal count outside 0..18); Compare is exact across decimal counts, the
// five tests compare amounts as numbers.
class clsVariantCurrency : public clsVariant {
public:
    using clsVariant::Assign;

    int GetKind() const override { return kVariantCurrency; }
    // Amount 0, decimal count kept.
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant* other) const override;
    clsString GetText() const override;
    std::int32_t GetInt() const override;
    bool GetBool() const override;
    std::int64_t GetInt64() const override;
    std::uint64_t GetUInt64() const override;
    std::int32_t GetLong() const override;
    std::uint32_t GetULong() const override;
    std::int16_t GetShort() const override;
    std::uint16_t GetUShort() const override;
    std::int8_t GetChar() const override;
    std::uint8_t GetUChar() const override;
    long double GetDouble() const override;
    // The amount as a day count.
    clsDateTime GetDateTime() const override;
    clsCurrency GetCurrency() const override;
    // The number the text reads as, with 2 decimals.
    clsVariant& SetText(const clsString& text) override;
    // The number setters keep the decimal count.
    clsVariant& SetInt(std::int32_t value) override;
    clsVariant& SetBool(bool value) override;
    clsVariant& SetInt64(std::int64_t value) override;
    clsVariant& SetUInt64(std::uint64_t value) override;
    clsVariant& SetLong(std::int32_t value) override;
    clsVariant& SetULong(std::uint32_t value) override;
    clsVariant& SetShort(std::int16_t value) override;
    clsVariant& SetUShort(std::uint16_t value) override;
    clsVariant& SetChar(std::int8_t value) override;
    clsVariant& SetUChar(std::uint8_t value) override;
    clsVariant& SetDouble(double value) override;
    // The day number; the time of day is not taken.
    clsVariant& SetDateTime(const clsDateTime& value) override;
    clsVariant& SetCurrency(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    // A decimal count beyond 19 is damage.
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString GetLiteral() const override;
    bool EqualTo(const clsVariant& other) const override;
    bool GreaterThan(const clsVariant& other) const override;
    bool LessThan(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    clsCurrency value_;
};

// A date-time, or no date. It compares with another variant by asking it for
// a date-time: numbers and money are day counts, texts are parsed. As a
// number it is its packed integer, which is not in time order.
class clsVariantDateTime : public clsVariant {
public:
    using clsVariant::Assign;

    int GetKind() const override { return kVariantDateTime; }
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant* other) const override;
    // dd/mm/yyyy, with the time unless it is midnight; empty for no date.
    clsString GetText() const override;
    std::int32_t GetInt() const override;
    // Whether there is a date.
    bool GetBool() const override;
    std::int64_t GetInt64() const override;
    std::uint64_t GetUInt64() const override;
    std::int32_t GetLong() const override;
    std::uint32_t GetULong() const override;
    std::int16_t GetShort() const override;
    std::uint16_t GetUShort() const override;
    std::int8_t GetChar() const override;
    std::uint8_t GetUChar() const override;
    long double GetDouble() const override;
    clsDateTime GetDateTime() const override;
    clsCurrency GetCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    // The number setters take a packed integer: only a valid one gives a date.
    clsVariant& SetInt(std::int32_t value) override;
    // False clears the date; true leaves it as it is.
    clsVariant& SetBool(bool value) override;
    clsVariant& SetInt64(std::int64_t value) override;
    clsVariant& SetUInt64(std::uint64_t value) override;
    clsVariant& SetLong(std::int32_t value) override;
    clsVariant& SetULong(std::uint32_t value) override;
    clsVariant& SetShort(std::int16_t value) override;
    clsVariant& SetUShort(std::uint16_t value) override;
    clsVariant& SetChar(std::int8_t value) override;
    clsVariant& SetUChar(std::uint8_t value) override;
    clsVariant& SetDouble(double value) override;
    clsVariant& SetDateTime(const clsDateTime& value) override;
    clsVariant& SetCurrency(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    // A packed integer that is neither 0 nor a valid date-time is damage.
    bool ReadValue(const clsString& buffer, int& pos) override;
    // 'yyyy-mm-dd hh:mm:ss'.
    clsString GetLiteral() const override;
    bool EqualTo(const clsVariant& other) const override;
    bool GreaterThan(const clsVariant& other) const override;
    bool LessThan(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    clsDateTime value_;
};

// A text. It compares with another variant by asking it for its text, without
// regard to case: the text "10" is below the integer 9.
class clsVariantString : public clsVariant {
public:
    using clsVariant::Assign;

    int GetKind() const override { return kVariantString; }
    // Frees the text.
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant* other) const override;
    clsString GetText() const override;
    // The narrow getters read the text as the C library's atol does.
    std::int32_t GetInt() const override;
    bool GetBool() const override;
    std::int64_t GetInt64() const override;
    std::uint64_t GetUInt64() const override;
    std::int32_t GetLong() const override;
    std::uint32_t GetULong() const override;
    std::int16_t GetShort() const override;
    std::uint16_t GetUShort() const override;
    std::int8_t GetChar() const override;
    std::uint8_t GetUChar() const override;
    long double GetDouble() const override;
    clsDateTime GetDateTime() const override;
    clsCurrency GetCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    // Number setters write the decimal text of the value.
    clsVariant& SetInt(std::int32_t value) override;
    clsVariant& SetBool(bool value) override;
    clsVariant& SetInt64(std::int64_t value) override;
    clsVariant& SetUInt64(std::uint64_t value) override;
    clsVariant& SetLong(std::int32_t value) override;
    clsVariant& SetULong(std::uint32_t value) override;
    clsVariant& SetShort(std::int16_t value) override;
    clsVariant& SetUShort(std::uint16_t value) override;
    clsVariant& SetChar(std::int8_t value) override;
    clsVariant& SetUChar(std::uint8_t value) override;
    clsVariant& SetDouble(double value) override;
    // The date-time's double form (day number and fraction of a day).
    clsVariant& SetDateTime(const clsDateTime& value) override;
    clsVariant& SetCurrency(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    // A length beyond the bytes that remain is damage.
    bool ReadValue(const clsString& buffer, int& pos) override;
    // In single quotes, quotes inside doubled.
    clsString GetLiteral() const override;
    bool EqualTo(const clsVariant& other) const override;
    bool GreaterThan(const clsVariant& other) const override;
    bool LessThan(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    clsString value_;
};

} // namespace quilbase
