// Ansistring: AnsiString, the VCL text type of the windowed layers.
//
// An AnsiString holds Windows-1252 bytes (any byte, NUL included) with an
// explicit length. Invariants:
//   1. Positions are 1-based, as in the VCL: characters are S[1] .. S[Length()].
//      operator[] outside that range throws ERangeError; the searching and
//      cutting members clamp instead, as the VCL's do.
//   2. c_str() is never null: an empty string gives "".
//   3. Case folding is ASCII a-z only; bytes 128..255 have no case, and no
//      member consults the C locale.
//   4. Conversion to and from QString goes through the Windows-1252 table of
//      platform/win (never Latin-1): a character Windows-1252 cannot hold
//      becomes '?'.
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

class QString;

class AnsiString {
public:
    AnsiString() = default;
    AnsiString(const char* text) : data_(text ? text : "") {}
    AnsiString(const char* text, int length);
    AnsiString(const std::string& text) : data_(text) {}
    AnsiString(std::string&& text) : data_(std::move(text)) {}
    explicit AnsiString(std::string_view text) : data_(text) {}
    explicit AnsiString(char c) : data_(1, c) {}
    explicit AnsiString(int value);
    explicit AnsiString(std::int64_t value);

    const char* c_str() const { return data_.c_str(); }
    std::string_view View() const { return data_; }
    const std::string& Str() const { return data_; }
    int Length() const { return static_cast<int>(data_.size()); }
    bool IsEmpty() const { return data_.empty(); }

    // 1-based; ERangeError outside 1 .. Length().
    char& operator[](int index);
    char operator[](int index) const;

    // count characters from index (1-based); index below 1 counts as 1; empty
    // when index is past the end or count is not positive.
    AnsiString SubString(int index, int count) const;
    // 1-based position of the first occurrence; 0 when absent or sub is empty.
    int Pos(const AnsiString& sub) const;
    // Inserts before index (below 1: at the start; past the end: appended).
    AnsiString& Insert(const AnsiString& text, int index);
    // Removes count characters from index; nothing when index is out of range.
    AnsiString& Delete(int index, int count);
    AnsiString& SetLength(int length);

    // Copies without the control characters and blanks (bytes <= 32) at the ends.
    AnsiString Trim() const;
    AnsiString TrimLeft() const;
    AnsiString TrimRight() const;
    AnsiString UpperCase() const;
    AnsiString LowerCase() const;

    // Decimal integer (leading and trailing blanks allowed, "$"/"0x" for
    // hexadecimal); EConvertError when the text is not one.
    int ToInt() const;
    int ToIntDef(int defaultValue) const;
    // Number with the decimal separator of FormatSettings; EConvertError.
    double ToDouble() const;

    // 1-based position of the last character that is one of delimiters; 0 when none.
    int LastDelimiter(const AnsiString& delimiters) const;
    bool IsDelimiter(const AnsiString& delimiters, int index) const;

    // Three-way comparisons: bytes, or ASCII case folded.
    int AnsiCompare(const AnsiString& other) const;
    int AnsiCompareIC(const AnsiString& other) const;

    static AnsiString StringOfChar(char c, int count);

    AnsiString& operator+=(const AnsiString& other) {
        data_ += other.data_;
        return *this;
    }
    AnsiString& operator+=(const char* text) {
        if (text) data_ += text;
        return *this;
    }
    AnsiString& operator+=(char c) {
        data_ += c;
        return *this;
    }

    friend bool operator==(const AnsiString& a, const AnsiString& b) { return a.data_ == b.data_; }
    friend bool operator==(const AnsiString& a, const char* b) { return a.data_ == (b ? b : ""); }
    friend std::strong_ordering operator<=>(const AnsiString& a, const AnsiString& b) {
        return a.data_ <=> b.data_;
    }

private:
    std::string data_;
};

inline AnsiString operator+(AnsiString a, const AnsiString& b) {
    return a += b;
}
inline AnsiString operator+(AnsiString a, const char* b) {
    return a += b;
}
inline AnsiString operator+(AnsiString a, char b) {
    return a += b;
}
inline AnsiString operator+(const char* a, const AnsiString& b) {
    return AnsiString(a) += b;
}

// Free forms the VCL also offers.
AnsiString IntToStr(int value);
AnsiString IntToStr(std::int64_t value);
// At least digits hexadecimal digits, upper case.
AnsiString IntToHex(std::int64_t value, int digits);
int StrToInt(const AnsiString& text);
int StrToIntDef(const AnsiString& text, int defaultValue);
AnsiString Trim(const AnsiString& text);
AnsiString UpperCase(const AnsiString& text);
AnsiString LowerCase(const AnsiString& text);
// ASCII case-insensitive comparison: 0 when equal.
int CompareText(const AnsiString& a, const AnsiString& b);
bool SameText(const AnsiString& a, const AnsiString& b);

// The Windows-1252 table conversion of invariant 4.
QString ToQString(const AnsiString& text);
AnsiString FromQString(const QString& text);
// The characters of text that Windows-1252 cannot hold, each once, in the
// order they first occur, named by code point ("U+0416, U+0438"); at most
// eight, then ", ...". Empty when every character fits.
AnsiString UnheldCharacters(const QString& text);
