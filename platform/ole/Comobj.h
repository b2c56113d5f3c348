// Comobj: OLE automation as the system's code drives it: automation values
// (Variant), automation objects made by their program name (CreateOleObject)
// and calls by name (Function, PropertyGet, PropertySet, run by
// Variant::Exec).
//
// Behind a dispatch value stands an IDispatch of this layer. The one program
// that can be created is the layer's own spreadsheet, "Excel.Application"
// (Spreadsheet.h); it keeps what is pasted into it in workbook files.
//
// Invariants:
//   1. Every failure of a creation or a call raises EOleError with a text
//      saying what failed: an unknown program, an unknown member, a member
//      called in a kind it does not have, a wrong argument count or type, a
//      call on a value that is no object, or the member's own failure. A
//      workbook file that cannot be made or written raises EWorkbookError,
//      which holds the file's path and the reason apart from the text.
//   2. A command is a value: adding an argument (<<) makes a new command, so
//      commands kept for a whole class never collect arguments.
//   3. Member and program names compare without regard to ASCII case, as
//      automation names do.
//   4. Every call reaches the call hook first, when one is set, with its
//      name, kinds, arguments and locale; the hook sees calls that then fail
//      too.
//   5. Wide text keeps every Windows-1252 character; on the way back a
//      character Windows-1252 cannot hold becomes '?'.
//   6. Everything here belongs to the main thread, like the clipboard the
//      spreadsheet pastes from.
#pragma once

#include "platform/vcl/core/Sysutils.h"
#include "win/Winkernel.h"

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

using LCID = DWORD;
constexpr LCID LOCALE_USER_DEFAULT = 0x400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x800;

// Call kinds, as bits.
constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;
constexpr WORD DISPATCH_PROPERTYPUT = 0x4;

// Variant types.
constexpr int varEmpty = 0;
constexpr int varInteger = 3;
constexpr int varOleStr = 8;
constexpr int varDispatch = 9;
constexpr int varBoolean = 11;

class EOleError : public Exception {
public:
    using Exception::Exception;
};

// A workbook file the spreadsheet cannot make or write: its path, and the
// reason in the system's (or the file writer's) words.
class EWorkbookError : public EOleError {
public:
    EWorkbookError(const AnsiString& path, const AnsiString& reason)
        : EOleError("The workbook " + path + " cannot be written: " + reason), path_(path),
          reason_(reason) {}
    const AnsiString& Path() const { return path_; }
    const AnsiString& Reason() const { return reason_; }

private:
    AnsiString path_;
    AnsiString reason_;
};

// UTF-16 text, as automation passes texts.
class WideString {
public:
    WideString() = default;
    WideString(const AnsiString& text);
    WideString(const char* text) : WideString(AnsiString(text)) {}
    const std::u16string& Data() const { return data_; }
    AnsiString ToAnsi() const;
    bool operator==(const WideString&) const = default;

private:
    std::u16string data_;
};

class IDispatch;
class TAutoCmd;

class Variant {
public:
    Variant() = default;
    Variant(bool value) : value_(value) {}
    Variant(int value) : value_(value) {}
    Variant(const WideString& value) : value_(value) {}
    // Without it a literal text would turn into a bool.
    Variant(const char* text) : value_(WideString(text)) {}
    explicit Variant(std::shared_ptr<IDispatch> object);

    int VType() const;
    bool IsEmpty() const { return VType() == varEmpty; }
    // The value of the type; EOleError ("Type mismatch.") for another type.
    bool AsBool() const;
    int AsInt() const;
    const WideString& AsText() const;
    IDispatch* AsDispatch() const;
    void Clear() { value_ = std::monostate(); }

    // Runs the command on the object this value holds and answers its result.
    Variant Exec(const TAutoCmd& command) const;

private:
    std::variant<std::monostate, bool, int, WideString, std::shared_ptr<IDispatch>> value_;
};

// An automation object: its members are reached by name.
class IDispatch {
public:
    virtual ~IDispatch() = default;
    // The member's answer (empty when it answers nothing). kinds holds the
    // DISPATCH_ bits the caller accepts; EOleError when the object has no
    // such member for those kinds, when the arguments do not fit, or when the
    // member fails.
    virtual Variant Invoke(const AnsiString& name, WORD kinds, const std::vector<Variant>& args,
                           LCID locale) = 0;
};

// A named call with its arguments and locale (LOCALE_USER_DEFAULT unless set).
class TAutoCmd {
public:
    const AnsiString& Name() const { return name_; }
    WORD CallType() const { return callType_; }
    LCID Locale() const { return locale_; }
    void SetLocale(LCID locale) { locale_ = locale; }
    const std::vector<Variant>& Args() const { return args_; }
    // A copy of the command with arg added after the others.
    TAutoCmd operator<<(const Variant& arg) const;

protected:
    TAutoCmd(const AnsiString& name, WORD callType) : name_(name), callType_(callType) {}

private:
    AnsiString name_;
    WORD callType_;
    LCID locale_ = LOCALE_USER_DEFAULT;
    std::vector<Variant> args_;
};

// A method; answers what the method answers.
class Function : public TAutoCmd {
public:
    explicit Function(const AnsiString& name) : TAutoCmd(name, DISPATCH_METHOD) {}
};

class PropertyGet : public TAutoCmd {
public:
    explicit PropertyGet(const AnsiString& name) : TAutoCmd(name, DISPATCH_PROPERTYGET) {}
};

// The value to put is the last argument.
class PropertySet : public TAutoCmd {
public:
    explicit PropertySet(const AnsiString& name) : TAutoCmd(name, DISPATCH_PROPERTYPUT) {}
};

// A new automation object of the program; EOleError for a program that is
// not known here.
Variant CreateOleObject(const AnsiString& programName);

// What the call hook is told of each call.
struct TOleCall {
    AnsiString name;
    WORD kinds = 0;
    std::vector<Variant> args;
    LCID locale = 0;
};
using TOleCallHook = std::function<void(const TOleCall&)>;
// Installs hook (empty: none) and answers the one it replaces.
TOleCallHook SetOleCallHook(TOleCallHook hook);
