// Clsrecord: byte records built field by field (clsRecord) and the bank
// coordinate kept as such a record (clsIBAN).
//
// A clsRecord is a clsString whose text is its content: each field is
// appended at a fixed width (texts padded or cut on the right, numbers filled
// with zeros on the left). The file layer also uses one as a scratch buffer.
//
// A clsIBAN holds a coordinate in normalised form: upper case, ASCII letters
// and digits only. An Italian one is built at these positions:
//
//   positions  width  field          written as
//   0-1        2      country "IT"   text
//   2-3        2      check digits   text, blank-padded to 2
//   4          1      CIN            text, blank-padded or cut to 1
//   5-9        5      ABI            number, zero-filled to 5 digits
//   10-14      5      CAB            number, zero-filled to 5 digits
//   15-26      12     account        text, blank-padded or cut to 12
//
// Invariants:
//   1. The blanks that padding brings in are removed again by the
//      normalisation, so a short field shortens the text and moves the fields
//      after it (a short account gives a text below 27 characters).
//   2. Abi, Cab and Account read the fixed positions whatever the text holds;
//      positions past the end read as nothing (0 or empty).
//   3. IbanFault judges a coordinate as a bank takes it, with no parsing:
//      blanks between its groups aside, letters and digits only; a country
//      of the IBAN registry, as long as that country's IBANs; check digits
//      that the ISO 7064 mod 97-10 check confirms. An empty text (or one
//      of blanks) is no coordinate, and no fault.
#pragma once

#include "QuilBase/Clsstring.h"

#include <cstdint>

namespace quilbase {

class clsRecord : public clsString {
public:
    clsRecord() = default;

    // A copy of text made exactly width bytes long (filled with fill, or cut)
    // is appended; answers the new length. The C-text form fills with blanks.
    int AddField(int width, const clsString& text, char fill = ' ');
    int AddField(int width, const char* text);
    // Appends text as it is, then one zero byte when zeroEnd; the new length.
    int AddText(const clsString& text, bool zeroEnd = false);
    // Appends the decimal text of value zero-filled on the left to width (a
    // longer text loses its leading characters); the new length.
    int AddNumber(int width, std::int32_t value);

    // Kept for the record's users; no operation here reads it.
    std::int32_t Tag = 1;
};

class clsIBAN : public clsRecord {
public:
    clsIBAN() = default;
    explicit clsIBAN(const clsString& text) { Parse(text); }

    // Takes a coordinate from free text: blanks and punctuation are dropped
    // and letters upper-cased; one beginning "IT" is split by position and
    // rebuilt with SetItalian, any other with SetGeneric.
    void Parse(const clsString& text);
    void SetItalian(const clsString& check, const clsString& cin, std::int32_t abi,
                    std::int32_t cab, const clsString& account);
    void SetGeneric(const clsString& country, const clsString& check, const clsString& rest);

    std::int32_t Abi() const;
    std::int32_t Cab() const;
    clsString Account() const;

private:
    void Normalise();
};

// What is wrong with text as an IBAN (invariant 3), as the words that follow
// "questo IBAN" in a person's message: "ha 28 caratteri, e un IBAN che
// comincia con IT ne ha 27"; empty when text is one, or holds none.
clsString IbanFault(const clsString& text);
// The same as the words a field's refusal says after "vi si scrive" ("un
// IBAN valido, e questo ha 28 caratteri, ..."); empty when text is one, or
// holds none.
clsString IbanRefusal(const clsString& text);
// The length of the IBANs of a country of the registry (two capital
// letters); 0 for a code the registry does not hold.
int IbanLength(const char country[2]);

} // namespace quilbase
