/*
 * Appends fixed-width fields to a byte record, assembles bank coordinates from such fields, and
 * explains in Italian what is wrong with a written IBAN. The record methods pad or cut a copy of
 * each value, append it and answer the new length. The clsIBAN setters build into a separate
 * record, assign its text to themselves and then normalise it; Parse only cuts its input into the
 * pieces they take. IbanFault does not use clsIBAN: it checks the raw text against the country
 * table and the mod 97 rule, and IbanRefusal wraps its words.
 */
#include "QuilBase/Clsrecord.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

namespace quilbase {

namespace {

// The countries of the IBAN registry and the length of their IBANs, by code.
struct Paese {
    // Two letters and the closing NUL; only the two letters are compared.
    char code[3];
    int length;
};
// IbanLength scans this from the start and each code stands here once, so the order has no effect
// on the answer. A code missing here makes IbanFault refuse that country's coordinates.
constexpr Paese kRegistro[] = {
    {"AD", 24}, {"AE", 23}, {"AL", 28}, {"AT", 20}, {"AZ", 28}, {"BA", 20}, {"BE", 16},
    {"BG", 22}, {"BH", 22}, {"BI", 27}, {"BR", 29}, {"BY", 28}, {"CH", 21}, {"CR", 22},
    {"CY", 28}, {"CZ", 24}, {"DE", 22}, {"DJ", 27}, {"DK", 18}, {"DO", 28}, {"EE", 20},
    {"EG", 29}, {"ES", 24}, {"FI", 18}, {"FK", 18}, {"FO", 18}, {"FR", 27}, {"GB", 22},
    {"GE", 22}, {"GI", 23}, {"GL", 18}, {"GR", 27}, {"GT", 28}, {"HN", 28}, {"HR", 21},
    {"HU", 28}, {"IE", 22}, {"IL", 23}, {"IQ", 23}, {"IS", 26}, {"IT", 27}, {"JO", 30},
    {"KW", 30}, {"KZ", 20}, {"LB", 28}, {"LC", 32}, {"LI", 21}, {"LT", 20}, {"LU", 20},
    {"LV", 21}, {"LY", 25}, {"MC", 27}, {"MD", 24}, {"ME", 22}, {"MK", 19}, {"MN", 20},
    {"MR", 27}, {"MT", 31}, {"MU", 30}, {"NI", 28}, {"NL", 18}, {"NO", 15}, {"OM", 23},
    {"PK", 24}, {"PL", 28}, {"PS", 29}, {"PT", 25}, {"QA", 29}, {"RO", 24}, {"RS", 22},
    {"RU", 33}, {"SA", 24}, {"SC", 31}, {"SD", 18}, {"SE", 24}, {"SI", 19}, {"SK", 24},
    {"SM", 27}, {"SO", 23}, {"ST", 25}, {"SV", 28}, {"TL", 23}, {"TN", 24}, {"TR", 26},
    {"UA", 29}, {"VA", 22}, {"VG", 24}, {"XK", 20}, {"YE", 30},
};

// Capitals only: callers must have upper-cased the text first.
bool Lettera(char c) {
    return c >= 'A' && c <= 'Z';
}

bool Cifra(char c) {
    return c >= '0' && c <= '9';
}

// "uno di troppo", "3 in meno": how far a count is from the one wanted.
std::string Scarto(int count, int wanted) {
    // The caller asks only when the two counts differ: 28 against 27 gives "uno di troppo", 24
    // against 27 gives "3 in meno".
    const int d = std::abs(count - wanted);
    return (d == 1 ? std::string("uno") : std::to_string(d)) +
           (count > wanted ? " di troppo" : " in meno");
}

} // namespace

// --- clsRecord -----------------------------------------------------------

int clsRecord::AddField(int width, const clsString& text, char fill) {
    // Padded in a copy, so the caller's text keeps its own length.
    clsString field(text);
    field.PadRight(fill, width < 0 ? 0 : width);
    *this += field;
    return Length();
}

int clsRecord::AddField(int width, const char* text) {
    return AddField(width, clsString(text), ' ');
}

int clsRecord::AddText(const clsString& text, bool zeroEnd) {
    *this += text;
    if (zeroEnd) *this += '\0';
    return Length();
}

int clsRecord::AddNumber(int width, std::int32_t value) {
    clsString number;
    number.SetInt(value, 10);
    // The clamp matters: PadLeft ignores a negative width and would leave the whole number in
    // place, where width 0 appends nothing. With width 5, 123 becomes "00123" and 1234567 becomes
    // "34567".
    number.PadLeft('0', width < 0 ? 0 : width);
    *this += number;
    return Length();
}

// --- clsIBAN -------------------------------------------------------------

void clsIBAN::Parse(const clsString& text) {
    clsString t = UpperCase(text);
    // Blanks and punctuation must go before the split, because the pieces below are taken by
    // position.
    t.KeepAlnum();
    if (t.StartsWith("IT")) {
        // "IT60X0542811101000000123456" splits into check "60", CIN "X", ABI 5428, CAB 11101 and
        // account "000000123456"; AddNumber later restores the zero in "05428". Nothing is
        // validated here.
        SetItalian(SubString(t, 2, 2), SubString(t, 4, 1), Atol32(SubString(t, 5, 5).c_str()),
                   Atol32(SubString(t, 10, 5).c_str()), SubString(t, 15, 12));
    } else {
        SetGeneric(SubString(t, 0, 2), SubString(t, 2, 2), SubString(t, 4));
    }
}

void clsIBAN::SetItalian(const clsString& check, const clsString& cin, std::int32_t abi,
                         std::int32_t cab, const clsString& account) {
    clsRecord built;
    built.AddField(2, "IT");
    built.AddField(2, check);
    built.AddField(1, cin);
    built.AddNumber(5, abi);
    built.AddNumber(5, cab);
    built.AddField(12, account);
    // Built aside: the arguments may be pieces of this very text.
    clsString::operator=(built);
    Normalise();
}

void clsIBAN::SetGeneric(const clsString& country, const clsString& check, const clsString& rest) {
    // Built aside, as in SetItalian, since the pieces may come from this text. Assigning through
    // clsString takes the text alone and leaves Tag as it was.
    clsRecord built;
    built.AddField(2, country);
    built.AddField(2, check);
    built.AddText(rest);
    clsString::operator=(built);
    Normalise();
}

std::int32_t clsIBAN::Abi() const {
    return Atol32(SubString(*this, 5, 5).c_str());
}

std::int32_t clsIBAN::Cab() const {
    return Atol32(SubString(*this, 10, 5).c_str());
}

clsString clsIBAN::Account() const {
    return SubString(*this, 15, 12);
}

// Both setters end here, so padding blanks and lower-case letters never stay in a coordinate they
// built.
void clsIBAN::Normalise() {
    clsString::operator=(UpperCase(*this));
    KeepAlnum();
}

// --- The check of a coordinate ------------------------------------------

int IbanLength(const char country[2]) {
    // Reads exactly two characters, so country needs no closing NUL.
    for (const Paese& p : kRegistro)
        if (p.code[0] == country[0] && p.code[1] == country[1]) return p.length;
    return 0;
}

// The tests run from the coarsest to the finest and the first fault is the one reported. Each
// relies on those before it: the length test guarantees at least 15 characters, the shortest in
// the table, so the pieces cut later exist.
clsString IbanFault(const clsString& text) {
    // The paper form groups the characters by blanks; a bank reads them
    // without, in capitals.
    std::string t;
    for (const char c : text.View()) {
        // Only the blank is skipped; a tab or a hyphen is reported as a foreign character.
        if (c == ' ') continue;
        t += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (t.empty()) return clsString();
    if (const auto other =
            std::find_if(t.begin(), t.end(), [](char c) { return !Lettera(c) && !Cifra(c); });
        other != t.end())
        return clsString(("contiene \"" + std::string(1, *other) +
                          "\", e un IBAN ha solo lettere e cifre")
                             .c_str());
    if (t.size() < 2 || !Lettera(t[0]) || !Lettera(t[1]))
        return "non comincia con la sigla di un paese (due lettere, come IT)";
    const int length = IbanLength(t.c_str());
    if (length == 0)
        return clsString(("comincia con \"" + t.substr(0, 2) +
                          "\", che non \xE8 la sigla di un paese che usa l'IBAN")
                             .c_str());
    const int count = static_cast<int>(t.size());
    if (count != length)
        return clsString(("ha " + std::to_string(count) + " caratteri, " + Scarto(count, length) +
                          ": un IBAN che comincia con " + t.substr(0, 2) + " ne ha " +
                          std::to_string(length))
                             .c_str());
    // ISO 7064 mod 97-10: the country and the check digits moved to the
    // end, each letter read as the number 10 (A) to 35 (Z), the whole
    // number leaves 1 divided by 97. Check digits are 02 to 98 (99 would
    // pass for 02, 00 and 01 never do).
    const std::string moved = t.substr(4) + t.substr(0, 4);
    // The remainder is taken at each character, so the value stays below 9700 however long the
    // IBAN is. A letter shifts by two decimal digits: from 0, "IT60" runs through 18, 83, 60 and
    // 18.
    int rest = 0;
    for (const char c : moved)
        rest = Cifra(c) ? (rest * 10 + (c - '0')) % 97 : (rest * 100 + (c - 'A' + 10)) % 97;
    const std::string check = t.substr(2, 2);
    // Letters can still stand in the check positions here, and std::stoi would throw on them; the
    // 0 used instead falls outside 2 to 98 and is refused.
    const bool digits = Cifra(check[0]) && Cifra(check[1]);
    const int value = digits ? std::stoi(check) : 0;
    if (rest != 1 || value < 2 || value > 98)
        return clsString(("ha cifre di controllo (" + check +
                          ") che non tornano con il resto: un carattere \xE8 scritto male o "
                          "scambiato con un altro")
                             .c_str());
    return clsString();
}

clsString IbanRefusal(const clsString& text) {
    const clsString fault = IbanFault(text);
    // An empty fault passes through unchanged, so callers can test the answer for emptiness.
    return fault.IsEmpty() ? fault : "un IBAN valido, e questo " + fault;
}

} // namespace quilbase
