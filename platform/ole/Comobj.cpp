/*
 * Carries automation calls by name from a Variant to the object it holds, and converts text
 * between Windows-1252 and UTF-16. CreateOleObject makes the object, << builds up a command's
 * arguments, and Exec tells the process-wide hook of the call before passing it to the object's
 * Invoke.
 */
#include "platform/ole/Comobj.h"

#include "platform/ole/Spreadsheet.h"
#include "win/Winpath.h"

#include <utility>

namespace {

// Built on first use, so a hook can be set even while other files' statics are being initialised.
TOleCallHook& CallHook() {
    static TOleCallHook hook;
    return hook;
}

[[noreturn]] void TypeMismatch() {
    throw EOleError("Type mismatch.");
}

} // namespace

WideString::WideString(const AnsiString& text) {
    data_.reserve(text.View().size());
    // The unsigned cast matters where char is signed: byte 0x80 must arrive as 128, which gives
    // U+20AC, not as -128.
    for (const char c : text.View())
        data_ += static_cast<char16_t>(Cp1252ToCodePoint(static_cast<unsigned char>(c)));
}

AnsiString WideString::ToAnsi() const {
    std::string text;
    text.reserve(data_.size());
    for (const char16_t c : data_) {
        const int byte = CodePointToCp1252(c);
        text += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return AnsiString(std::move(text));
}

Variant::Variant(std::shared_ptr<IDispatch> object) {
    // A null pointer leaves the value empty, so VType answers varEmpty and Exec raises instead of
    // calling through null.
    if (object) value_ = std::move(object);
}

int Variant::VType() const {
    // The index is the type's place in value_'s declaration, so reordering the types there means
    // changing these cases.
    switch (value_.index()) {
    case 1:
        return varBoolean;
    case 2:
        return varInteger;
    case 3:
        return varOleStr;
    case 4:
        return varDispatch;
    default:
        return varEmpty;
    }
}

bool Variant::AsBool() const {
    if (const bool* b = std::get_if<bool>(&value_)) return *b;
    TypeMismatch();
}

int Variant::AsInt() const {
    if (const int* i = std::get_if<int>(&value_)) return *i;
    TypeMismatch();
}

const WideString& Variant::AsText() const {
    if (const WideString* w = std::get_if<WideString>(&value_)) return *w;
    TypeMismatch();
}

IDispatch* Variant::AsDispatch() const {
    // The pointer is borrowed: it lasts only while some shared_ptr still owns the object.
    if (const auto* d = std::get_if<std::shared_ptr<IDispatch>>(&value_)) return d->get();
    TypeMismatch();
}

Variant Variant::Exec(const TAutoCmd& command) const {
    if (CallHook())
        CallHook()({command.Name(), command.CallType(), command.Args(), command.Locale()});
    const auto* object = std::get_if<std::shared_ptr<IDispatch>>(&value_);
    if (!object) throw EOleError("Variant does not reference an automation object");
    // The object stays alive for the call even when the call drops the last
    // other reference to it.
    const std::shared_ptr<IDispatch> keep = *object;
    return keep->Invoke(command.Name(), command.CallType(), command.Args(), command.Locale());
}

TAutoCmd TAutoCmd::operator<<(const Variant& arg) const {
    TAutoCmd copy = *this;
    copy.args_.push_back(arg);
    return copy;
}

Variant CreateOleObject(const AnsiString& programName) {
    if (SameText(programName, kSpreadsheetProgram)) return Variant(NewSpreadsheetApplication());
    throw EOleError("Invalid class string: " + programName);
}

TOleCallHook SetOleCallHook(TOleCallHook hook) {
    return std::exchange(CallHook(), std::move(hook));
}
