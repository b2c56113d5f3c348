#include "QuilBase/Clsrecord.h"

namespace quilbase {

// --- clsRecord -----------------------------------------------------------

int clsRecord::AddField(int width, const clsString& text, char fill) {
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
    number.PadLeft('0', width < 0 ? 0 : width);
    *this += number;
    return Length();
}

// --- clsIBAN -------------------------------------------------------------

void clsIBAN::Parse(const clsString& text) {
    clsString t = UpperCase(text);
    t.KeepAlnum();
    if (t.StartsWith("IT")) {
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

void clsIBAN::Normalise() {
    clsString::operator=(UpperCase(*this));
    KeepAlnum();
}

} // namespace quilbase
