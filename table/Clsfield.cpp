#include "table/Clsfield.h"

#include "QuilBase/Baseutils.h"
#include "QuilBase/Clsfile.h"
#include "QuilBase/Clsstring.h"
#include "table/Fieldbytes.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

namespace zorvan {

clsField::~clsField() = default;

int clsField::GetCount() const {
    return 1;
}

template <class T> clsTField<T>::~clsTField() = default;

template <class T> clsField* clsTField<T>::Clone() const {
    if constexpr (std::is_same_v<T, clsString>) {
        auto* copy = new clsTField<T>;
        copy->value_ = value_;
        return copy;
    } else {
        return new clsTField<T>(value_);
    }
}

// --- Setters -----------------------------------------------------------------------

template <class T> void clsTField<T>::SetString(const clsString& text, int) {
    if constexpr (std::is_same_v<T, clsString>)
        value_.Assign(text.View());
    else
        FieldValue<T>::Parse(text, value_);
}

template <class T> void clsTField<T>::SetInt(int value, int) {
    SetValue(FieldValue<T>::FromInt(value));
}

template <class T> void clsTField<T>::SetChar(char value, int) {
    SetInt(static_cast<signed char>(value), 0);
}

template <class T> void clsTField<T>::SetBool(bool value, int) {
    SetInt(value ? 1 : 0, 0);
}

template <class T> void clsTField<T>::SetInt64(std::uint64_t value, int) {
    SetValue(FieldValue<T>::FromUInt64(value));
}

template <class T> void clsTField<T>::SetDouble(double value, int) {
    SetValue(FieldValue<T>::FromDouble(value));
}

// Through the amount's fixed-decimal text, so a text cell keeps every decimal
// and a money cell ends with 2.
template <class T> void clsTField<T>::SetCurrency(const clsCurrency& value, int idx) {
    SetString(value.Format(false, false), idx);
}

template <class T> void clsTField<T>::SetDateTime(const clsDateTime& value, int idx) {
    SetInt64(static_cast<std::uint64_t>(value.Packed()), idx);
}

template <class T> void clsTField<T>::SetValue(const T& value) {
    if constexpr (std::is_same_v<T, clsString>)
        value_.Assign(value.View());
    else
        value_ = value; // a date-time validates itself when copied
}

// --- Import and export forms ---------------------------------------------------------
//
// A text cell travels as one piece of a line: between double quotes with
// inner ones doubled, and its CR LF pairs written as lineBreak; every other
// type travels as its text form. What the quotes cannot carry on a line (a
// CR, an LF, a TAB, and the lineBreak text itself standing for no line break)
// goes between the quoted stretches as the byte's decimal code after "#":
//
//   value               lineBreak   piece
//   say "hi"            "|"         "say ""hi"""
//   a CR LF b           "|"         "a|b"
//   a CR LF b           LF          "a"#13#10"b"    (a lineBreak a line can
//                                                    not hold is not used)
//   a TAB b             any         "a"#9"b"
//   TAB                 any         ""#9""
//   a|b                 "|"         "a"#124"b"
//
// The coded form is read only when the whole piece is quoted stretches with
// codes between them, each code "#" and 1 to 3 digits of a byte from 1 to
// 255, at least one code. A writer of this form before the codes never made
// such a piece (it doubled every quote inside, so a quote never met a "#"),
// so every piece it wrote reads as it did: its quotes removed (Unquote) and
// lineBreak turned into CR LF.

namespace {

// A lineBreak that can stand inside a quoted stretch of one line.
bool UsableLineBreak(const clsString& lineBreak) {
    if (lineBreak.IsEmpty()) return false;
    for (int i = 0; i < lineBreak.Length(); ++i) {
        const char c = lineBreak[i];
        if (c == '\r' || c == '\n' || c == '\t' || c == '"' || c == '\0') return false;
    }
    return true;
}

// Whether lineBreak begins at text[at], letter case ignored as the import
// has always found it.
bool LineBreakAt(const clsString& text, int at, const clsString& lineBreak) {
    return at + lineBreak.Length() <= text.Length() &&
           quilbase::CompareText(text.c_str() + at, lineBreak.c_str(), lineBreak.Length(), false) ==
               0;
}

clsString ExportText(const clsString& value, const clsString& lineBreak) {
    const bool usable = UsableLineBreak(lineBreak);
    clsString out;
    out.Reserve(value.Length() + 2, false);
    out += '"';
    bool quoted = true;
    const auto literal = [&](char c) {
        if (!quoted) out += '"';
        quoted = true;
        out += c;
        if (c == '"') out += '"';
    };
    const auto code = [&](char c) {
        if (quoted) out += '"';
        quoted = false;
        out += '#';
        out += clsString().SetInt(static_cast<unsigned char>(c));
    };
    const int n = value.Length();
    for (int i = 0; i < n;) {
        if (value[i] == '\r' && i + 1 < n && value[i + 1] == '\n' && usable) {
            if (!quoted) out += '"';
            quoted = true;
            out += lineBreak;
            i += 2;
        } else if (usable && LineBreakAt(value, i, lineBreak)) {
            for (int k = 0; k < lineBreak.Length(); ++k)
                code(value[i + k]);
            i += lineBreak.Length();
        } else if (value[i] == '\r' || value[i] == '\n' || value[i] == '\t') {
            code(value[i++]);
        } else {
            literal(value[i++]);
        }
    }
    if (!quoted) out += '"';
    out += '"';
    return out;
}

// Reads the coded form into value; false when text is not in it (no code,
// or anything outside the grammar).
bool ImportCodedText(const clsString& text, const clsString& lineBreak, clsString& value) {
    const bool usable = UsableLineBreak(lineBreak);
    const int n = text.Length();
    value.Clear();
    int codes = 0;
    int i = 0;
    for (;;) {
        // A quoted stretch.
        if (i >= n || text[i] != '"') return false;
        for (++i;;) {
            if (i >= n) return false;
            if (text[i] == '"') {
                if (i + 1 < n && text[i + 1] == '"') {
                    value += '"';
                    i += 2;
                    continue;
                }
                ++i;
                break;
            }
            if (usable && LineBreakAt(text, i, lineBreak)) {
                value += "\r\n";
                i += lineBreak.Length();
            } else {
                value += text[i++];
            }
        }
        if (i == n) return codes > 0;
        // One or more codes, then the next stretch.
        if (text[i] != '#') return false;
        while (i < n && text[i] == '#') {
            int byte = 0;
            int digits = 0;
            for (++i; i < n && digits < 3 && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
                byte = byte * 10 + (text[i] - '0');
            if (digits == 0 || byte < 1 || byte > 255) return false;
            value += static_cast<char>(byte);
            ++codes;
        }
    }
}

} // namespace

clsString TextFromLinePiece(const clsString& piece, const clsString& lineBreak) {
    clsString value;
    if (!ImportCodedText(piece, lineBreak, value)) {
        value = piece;
        value.Unquote(true, 0);
        value.Replace(lineBreak, "\r\n", {.caseSensitive = false});
    }
    return value;
}

template <class T> void clsTField<T>::SetText(const clsString& text, const clsString& lineBreak) {
    if constexpr (std::is_same_v<T, clsString>) {
        SetString(TextFromLinePiece(text, lineBreak), 0);
    } else {
        (void)lineBreak;
        SetString(text, 0);
    }
}

template <class T> clsString clsTField<T>::GetText(const clsString& lineBreak) const {
    if constexpr (std::is_same_v<T, clsString>) {
        return ExportText(GetString(0), lineBreak);
    } else {
        (void)lineBreak;
        return GetString(0);
    }
}

template <class T> clsVariant* clsTField<T>::GetVariant(int idx) const {
    return FieldValue<T>::NewVariant(*this, idx);
}

// --- Getters: the text form, parsed --------------------------------------------------

template <class T> const T* clsTField<T>::GetValueAddress() const {
    if constexpr (std::is_same_v<T, clsString>)
        return &value_.String();
    else
        return &value_;
}

template <class T>
std::string_view clsTField<T>::ShownText() const
    requires std::is_same_v<T, clsString>
{
    if (typeid(*this) == typeid(clsTField<clsString>)) return value_.View();
    return GetValueAddress()->View();
}

template <class T> clsString clsTField<T>::GetString(int) const {
    if constexpr (std::is_same_v<T, clsString>)
        return clsString(ShownText());
    else
        return FieldValue<T>::Text(*GetValueAddress());
}

template <class T> int clsTField<T>::GetInt(int idx) const {
    // An integer's text reads back as itself: it is not made.
    if constexpr (std::is_same_v<T, int>)
        if (typeid(*this) == typeid(clsTField<int>)) return value_;
    return quilbase::Atol32(GetString(idx).c_str());
}

template <class T> char clsTField<T>::GetChar(int idx) const {
    const clsString text = GetString(idx); // const: reading [0] of an empty text is its NUL
    return text[0];
}

template <class T> bool clsTField<T>::GetBool(int idx) const {
    return GetString(idx).ToBool(false);
}

template <class T> std::uint64_t clsTField<T>::GetUInt64(int idx) const {
    return GetString(idx).ToUInt64(10);
}

template <class T> long double clsTField<T>::GetDouble(int idx) const {
    if constexpr (std::is_same_v<T, double>) {
        // A whole number a double holds exactly is what its text reads back
        // as, so the text is not made for it; a cell of a subclass shows
        // what its own value address says.
        if (typeid(*this) == typeid(clsTField<double>) && std::fabs(value_) < 0x1p53 &&
            value_ == std::trunc(value_))
            return value_;
    }
    return GetString(idx).ToDouble(0);
}

template <class T> clsCurrency clsTField<T>::GetCurrency(int idx) const {
    return GetString(idx).ToCurrency();
}

template <class T> clsDateTime clsTField<T>::GetDateTime(int idx) const {
    return GetString(idx).ToDateTime();
}

template <class T> std::int64_t clsTField<T>::GetInt64(int idx) const {
    return GetString(idx).ToInt64Or(0);
}

// --- Comparison ------------------------------------------------------------------------

template <class T> int clsTField<T>::Compare(const clsField* other) const {
    if (!dynamic_cast<const clsTField<T>*>(other)) return 1;
    return CompareSameType(other);
}

template <class T> int clsTField<T>::CompareSameType(const clsField* other) const {
    // The usual partner is a cell of exactly this class: no cast search.
    const auto* same = other && typeid(*other) == typeid(clsTField<T>)
                           ? static_cast<const clsTField<T>*>(other)
                           : dynamic_cast<const clsTField<T>*>(other);
    if (!same) return 1;
    if constexpr (std::is_same_v<T, clsString>) {
        return CompareCellTexts(ShownText(), same->ShownText());
    } else {
        // Single values: a NaN on either side is equal to anything.
        return FieldValue<T>::Compare(*GetValueAddress(), *same->GetValueAddress(), 0);
    }
}

// --- Stored forms --------------------------------------------------------------------

// A text cell reads its stored forms into its own bytes (ReadTextFile,
// ReadTextBuffer) and writes its file form from its own bytes as the same
// record; its buffer form goes through a clsString, so the forms are those
// of every other clsString value.

template <class T> int clsTField<T>::ReadFromFile(int keyA, int keyB, clsFile& file) {
    if constexpr (std::is_same_v<T, clsString>) {
        return ReadTextFile(keyA, keyB, file, value_) ? 1 : -1;
    } else {
        return FieldValue<T>::ReadFile(keyA, keyB, file, value_) ? 1 : -1;
    }
}

template <class T>
int clsTField<T>::ReadFromBuffer(int keyA, int keyB, const char* src, int length) {
    if constexpr (std::is_same_v<T, clsString>) {
        return ReadTextBuffer(keyA, keyB, src, length, value_);
    } else {
        return FieldValue<T>::ReadBuffer(keyA, keyB, src, length, value_);
    }
}

template <class T> bool clsTField<T>::WriteToFile(int keyA, int keyB, clsFile& file) const {
    // A text goes out from the cell's own bytes, the record FieldValue's
    // WriteFile writes for a clsString.
    if constexpr (std::is_same_v<T, clsString>)
        return file.WriteStringBytes(static_cast<std::uint32_t>(keyA),
                                     static_cast<std::uint32_t>(keyB), value_.View());
    else
        return FieldValue<T>::WriteFile(keyA, keyB, file, value_);
}

template <class T> int clsTField<T>::WriteToBuffer(int keyA, int keyB, clsString& dst) const {
    if constexpr (std::is_same_v<T, clsString>)
        FieldValue<T>::WriteBuffer(keyA, keyB, dst, clsString(value_.View()));
    else
        FieldValue<T>::WriteBuffer(keyA, keyB, dst, value_);
    return 1;
}

template class clsTField<clsString>;
template class clsTField<bool>;
template class clsTField<clsCurrency>;
template class clsTField<clsDateTime>;
template class clsTField<double>;
template class clsTField<char>;
template class clsTField<short>;
template class clsTField<int>;
template class clsTField<float>;
template class clsTField<std::uint64_t>;

} // namespace zorvan
