// The print variables of TQuilPrinter: named texts. A stored value keeps a
// line break as "\xA7" and a tab as "|"; only GetVarStr decodes them.

#include "print/Quilprinter.h"

#include <cstring>

using quilbase::clsString;
using quilbase::Decimal;

namespace {

// A value not yet set.
const char* const kPlaceholder = "???";
// GetVarBool looks at the first character alone: the S here reads as true, the N of kNo as false.
const char* const kYes = "S\xEC";
const char* const kNo = "No";

// The leading whole number of a text, 0 without digits.
int LeadingInt(const clsString& text) {
    return quilbase::Atol32(text.c_str());
}

// "12,5" and "12.5" alike; 0 for an empty text.
double DecimalValue(const clsString& text) {
    return text.ReplaceChar(',', '.').ToDouble(0);
}

} // namespace

// True when the variable already holds a value. A missing one, or one still at the placeholder,
// gets the default and answers false; a null default is stored as an empty text.
bool TQuilPrinter::NeedVar(const clsString& name, const char* defaultValue) {
    const clsString* value = FParameters.GetValue(name);
    if (value && !(*value == kPlaceholder)) return true;
    FParameters.Put(name, clsString(defaultValue ? defaultValue : ""), true);
    return false;
}

// The default is stored first and then read back like any other value. A variable that exists but
// is empty stays empty, and GetVarInt answers the default for it.
int TQuilPrinter::NeedVarInt(const clsString& name, int defaultValue) {
    NeedVar(name, Decimal(defaultValue).c_str());
    return GetVarInt(name, defaultValue);
}

// For a variable that exists but is empty the answer is true, whatever the default.
bool TQuilPrinter::NeedVarBool(const clsString& name, bool defaultValue) {
    NeedVar(name, defaultValue ? kYes : kNo);
    return GetVarBool(name, defaultValue);
}

// The default takes the same way as a stored value, so a "|" in it comes back as a tab.
clsString TQuilPrinter::NeedVarStr(const clsString& name, const clsString& defaultValue) {
    NeedVar(name, defaultValue.c_str());
    return GetVarStr(name);
}

// A variable still at the placeholder exists here, though NeedVar treats it as not set.
bool TQuilPrinter::VarExists(const clsString& name) const {
    return FParameters.Find(name) >= 0;
}

clsString TQuilPrinter::GetVarStr(const clsString& name) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value) return clsString();
    return value->ReplaceChar('\xA7', '\n').ReplaceChar('|', '\t');
}

int TQuilPrinter::GetVarInt(const clsString& name, int defaultValue) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value || value->IsEmpty()) return defaultValue;
    return LeadingInt(*value);
}

// Only a missing variable gives the default. An empty one is true, and so is a text that does not
// begin with 0, n or N.
bool TQuilPrinter::GetVarBool(const clsString& name, bool defaultValue) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value) return defaultValue;
    if (value->IsEmpty()) return true;
    const char first = value->c_str()[0];
    return !(first == '0' || first == 'n' || first == 'N');
}

double TQuilPrinter::GetVarDouble(const clsString& name, double defaultValue) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value || value->IsEmpty() || value->IsBlank()) return defaultValue;
    return DecimalValue(*value);
}

// An empty value reads as 0 here, where GetVarDouble would answer its default.
Currency TQuilPrinter::GetVarCurr(const clsString& name, Currency defaultValue) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value) return defaultValue;
    Currency result;
    // A value beyond the 64-bit mantissa would wrap: it answers the default.
    return Currency::FromDouble(DecimalValue(*value), result) ? result : defaultValue;
}

// The text holds left, top, width and height. "10,20,100,50" with an origin of 5,5 gives left 15,
// top 25, right 115 and bottom 75. A missing variable gives an empty rectangle that is not moved
// by the origin.
TRect TQuilPrinter::GetVarRect(const clsString& name, const TRect& origin) const {
    const clsString* value = FParameters.GetValue(name);
    if (!value) return TRect();
    int numbers[4] = {0, 0, 0, 0};
    const char* p = value->c_str();
    // The loop ends at the fourth number or at the last comma; numbers not given stay 0, so
    // "10,20" is a point without size.
    for (int i = 0; i < 4 && p; ++i) {
        numbers[i] = quilbase::Atol32(p);
        p = std::strchr(p, ',');
        if (p) ++p;
    }
    TRect r;
    r.Left = numbers[0] + origin.Left;
    r.Top = numbers[1] + origin.Top;
    r.Right = r.Left + numbers[2];
    r.Bottom = r.Top + numbers[3];
    return r;
}

bool TQuilPrinter::SetVarStr(const clsString& name, const clsString& value) {
    return FParameters.Put(name, value, true) >= 0;
}

bool TQuilPrinter::SetVarInt(const clsString& name, int value) {
    return SetVarStr(name, Decimal(value));
}

// True also when there was no such variable.
bool TQuilPrinter::RemoveVar(const clsString& name) {
    FParameters.Delete(name, {.pack = true});
    return true;
}

// Refused when the new name is taken, which includes renaming a variable to its own name. The key
// changes in place, so the variable keeps its position.
bool TQuilPrinter::RenameVar(const clsString& oldName, const clsString& newName) {
    if (FParameters.Find(newName) >= 0) return false;
    const int at = FParameters.Find(oldName);
    if (at < 0) return false;
    return FParameters.SetKey(at, newName);
}

void TQuilPrinter::ClearParameters() {
    FParameters.Clear(true);
}
