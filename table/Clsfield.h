// Clsfield: clsField, the value of one table cell, and clsTField<T>, the cell
// that holds a single value of one of the ten column types (Fieldtypes).
//
// A row owns one field per column. Every getter renders the value as its text
// form and parses that text into the kind asked for, so any cell reads as any
// kind: a double 3.99 reads as the int 3, an int 65 as the char '6'. The
// numeric setters convert directly (Fieldvalue); SetString parses the text,
// SetCurrency goes through the amount's fixed-decimal text (so a money cell
// keeps 2 decimals), SetChar and SetBool go through SetInt, SetDateTime
// through SetInt64 of the packed value.
//
// Invariants:
//   1. No null flag: an empty cell holds what its type's parser makes of the
//      empty text (empty text, 0, false, money 0 with 2 decimals, no date).
//   2. Getters, comparisons and variants read the value through
//      GetValueAddress(); SetInt, SetInt64 and SetDouble store through
//      SetValue(), which a subclass may override. Clone and the stored forms
//      use the held value itself. A cell of exactly clsTField<clsString>
//      reads its held text directly (ShownText), which is what its
//      GetValueAddress() shows, so that reading it makes no clsString.
//   3. Nothing throws on bad input: text that does not parse gives the
//      parser's default, an invalid date-time becomes no date, and a stored
//      form that is cut short or lies about a length is reported (-1) with
//      the value left as it was.
//   4. Compare() only compares with a cell of the same class or a subclass of
//      it (a text cell with a formula cell); anything else is 1, also null.
//
// The virtual operations keep this order:
//   clsField      0 ~clsField  1 Clone  2 SetString  3 SetInt  4 SetChar
//                 5 SetBool  6 SetInt64  7 SetDouble  8 SetCurrency
//                 9 SetDateTime  10 SetText  11 GetText  12 GetVariant
//                 13 GetString  14 GetInt  15 GetChar  16 GetBool
//                 17 GetUInt64  18 GetDouble  19 GetCurrency  20 GetDateTime
//                 21 Compare  22 CompareSameType  23 ReadFromFile
//                 24 ReadFromBuffer  25 WriteToFile  26 WriteToBuffer
//                 27 GetCount
//   clsTField<T>  28 GetValueAddress  29 SetValue  30 GetInt64
//
// The stored forms of the values are drawn in Fieldtypes.h and Fieldvalue.h;
// keyA and keyB are the low and high halves of the 64-bit key, 0 = plain.
#pragma once

#include "QuilBase/Clscurrency.h"
#include "QuilBase/Clsdatetime.h"
#include "QuilBase/Clsstring.h"
#include "table/Cellheap.h"
#include "table/Celltext.h"
#include "table/Fieldvalue.h"

#include <cstdint>
#include <string_view>
#include <type_traits>
#include <typeinfo>

namespace zorvan {

class clsField {
public:
    // Cells live in the cell heap (Cellheap.h).
    ZORVAN_CELLHEAP_OPERATORS

    clsField() = default;
    clsField(const clsField&) = delete;
    clsField& operator=(const clsField&) = delete;

    virtual ~clsField();
    // A new cell of the same class holding a copy of the value; the caller
    // owns it.
    virtual clsField* Clone() const = 0;

    // idx picks the element of an array cell; single values ignore it.
    virtual void SetString(const clsString& text, int idx) = 0;
    virtual void SetInt(int value, int idx) = 0;
    virtual void SetChar(char value, int idx) = 0;
    virtual void SetBool(bool value, int idx) = 0;
    // The argument is unsigned for every type.
    virtual void SetInt64(std::uint64_t value, int idx) = 0;
    virtual void SetDouble(double value, int idx) = 0;
    virtual void SetCurrency(const clsCurrency& value, int idx) = 0;
    virtual void SetDateTime(const clsDateTime& value, int idx) = 0;

    // Import and export forms of the row's line form. A single text cell
    // quotes itself and writes line breaks as lineBreak; an array cell joins
    // its elements with it.
    virtual void SetText(const clsString& text, const clsString& lineBreak) = 0;
    virtual clsString GetText(const clsString& lineBreak) const = 0;

    // A new variant of the cell's kind, or null (char, short and float cells,
    // an element out of range). The caller owns it.
    virtual clsVariant* GetVariant(int idx) const = 0;

    virtual clsString GetString(int idx) const = 0;
    virtual int GetInt(int idx) const = 0;
    virtual char GetChar(int idx) const = 0;
    virtual bool GetBool(int idx) const = 0;
    virtual std::uint64_t GetUInt64(int idx) const = 0;
    virtual long double GetDouble(int idx) const = 0;
    virtual clsCurrency GetCurrency(int idx) const = 0;
    virtual clsDateTime GetDateTime(int idx) const = 0;

    // -1, 0 or 1; 1 when other is null or of another class.
    virtual int Compare(const clsField* other) const = 0;
    virtual int CompareSameType(const clsField* other) const = 0;

    // Stored forms. The readers answer the number of values read (1 for a
    // single value, the element count for an array; bytes used for the buffer
    // form), or -1 when the form is damaged. WriteToFile is false when a byte
    // was not written; WriteToBuffer answers the number of values appended.
    virtual int ReadFromFile(int keyA, int keyB, clsFile& file) = 0;
    virtual int ReadFromBuffer(int keyA, int keyB, const char* src, int length) = 0;
    virtual bool WriteToFile(int keyA, int keyB, clsFile& file) const = 0;
    virtual int WriteToBuffer(int keyA, int keyB, clsString& dst) const = 0;

    // 1 for a single value, the element count for an array.
    virtual int GetCount() const;
};

// How a cell holds its value: as it is, except a text, which a CellText
// keeps in fewer bytes than a clsString.
template <class T> struct FieldStorage {
    using type = T;
};
template <> struct FieldStorage<clsString> {
    using type = CellText;
};

template <class T> class clsTField : public clsField {
public:
    clsTField() = default;
    explicit clsTField(const T& value) { SetValue(value); }
    ~clsTField() override;

    clsField* Clone() const override;

    void SetString(const clsString& text, int idx) override;
    void SetInt(int value, int idx) override;
    void SetChar(char value, int idx) override;
    void SetBool(bool value, int idx) override;
    void SetInt64(std::uint64_t value, int idx) override;
    void SetDouble(double value, int idx) override;
    void SetCurrency(const clsCurrency& value, int idx) override;
    void SetDateTime(const clsDateTime& value, int idx) override;

    void SetText(const clsString& text, const clsString& lineBreak) override;
    clsString GetText(const clsString& lineBreak) const override;

    clsVariant* GetVariant(int idx) const override;

    clsString GetString(int idx) const override;
    int GetInt(int idx) const override;
    char GetChar(int idx) const override;
    bool GetBool(int idx) const override;
    std::uint64_t GetUInt64(int idx) const override;
    long double GetDouble(int idx) const override;
    clsCurrency GetCurrency(int idx) const override;
    clsDateTime GetDateTime(int idx) const override;

    int Compare(const clsField* other) const override;
    // Another value type gives 1, as Compare does.
    int CompareSameType(const clsField* other) const override;

    int ReadFromFile(int keyA, int keyB, clsFile& file) override;
    int ReadFromBuffer(int keyA, int keyB, const char* src, int length) override;
    bool WriteToFile(int keyA, int keyB, clsFile& file) const override;
    int WriteToBuffer(int keyA, int keyB, clsString& dst) const override;
    // ReadFromFile under the key 0 of a record held in memory (Fieldbytes.h;
    // not for a date-time in the older form): at moves past what that read
    // takes; false where it answers -1.
    bool TakeFileForm(const unsigned char*& at, const unsigned char* end);

    // The value every getter reads. A plain text cell makes the clsString
    // on the first call and keeps it until its text changes.
    virtual const T* GetValueAddress() const;
    // Stores the value as it is (money keeps its decimals); a date-time is
    // validated.
    virtual void SetValue(const T& value);
    virtual std::int64_t GetInt64(int idx) const;

    // Takes other's value as it is held, as Clone copies it.
    void AssignFrom(const clsTField& other) { value_ = other.value_; }
    // The same from a value read before out of a cell of this class (Held),
    // for a copy that does not read that cell again.
    void AssignHeld(const T& value)
        requires(!std::is_same_v<T, clsString>)
    {
        value_ = value;
    }
    void AssignHeld(std::string_view text)
        requires std::is_same_v<T, clsString>
    {
        value_.Assign(text);
    }
    // The value as it is held, which the stored forms write.
    const typename FieldStorage<T>::type& Held() const { return value_; }

    // The text every getter of a text cell reads: a plain text cell's own
    // bytes, without making the clsString of GetValueAddress(); for a
    // subclass, what its GetValueAddress() shows. Valid while the cell and
    // its value are unchanged.
    std::string_view ShownText() const
        requires std::is_same_v<T, clsString>;

protected:
    typename FieldStorage<T>::type value_{};
};

// The value of cell when it is exactly a clsTField<T> (a text as a view of
// the cell's bytes, which lasts until the cell changes); false for a missing
// cell or one of another class.
template <class T, class Value> bool PlainCellValue(const clsField* cell, Value& value) {
    if (!cell || typeid(*cell) != typeid(clsTField<T>)) return false;
    if constexpr (std::is_same_v<T, clsString>)
        value = static_cast<const clsTField<T>*>(cell)->Held().View();
    else
        value = static_cast<const clsTField<T>*>(cell)->Held();
    return true;
}

using clsTStringField = clsTField<clsString>;
using clsTBoolField = clsTField<bool>;
using clsTCharField = clsTField<char>;
using clsTIntField = clsTField<int>;

extern template class clsTField<clsString>;
extern template class clsTField<bool>;
extern template class clsTField<clsCurrency>;
extern template class clsTField<clsDateTime>;
extern template class clsTField<double>;
extern template class clsTField<char>;
extern template class clsTField<short>;
extern template class clsTField<int>;
extern template class clsTField<float>;
extern template class clsTField<std::uint64_t>;

// The text a text cell's piece of a line stands for (the form drawn in
// Clsfield.cpp: quoted stretches, inner quotes doubled, lineBreak for CR LF,
// "#" codes between stretches), as the cell's SetText reads it. A piece not
// in that form comes back as it is, less a pair of outer quotes.
clsString TextFromLinePiece(const clsString& piece, const clsString& lineBreak);

} // namespace zorvan
