// Sysutils: the VCL's exception family, format settings and file-name helpers.
//
// Invariants:
//   1. Every exception of the layer derives from Exception, which carries its
//      message as an AnsiString and answers what() with it.
//   2. FormatSettings starts with the Italian conventions the system was
//      written for (decimal comma, day/month/year, Italian month and day names
//      as Windows-1252 bytes); nothing reads the C locale or Qt's locale.
//      It is process-wide and belongs to the main thread.
//   3. File-name helpers accept "\" and "/" as separators and keep the
//      separator they find; the file-system helpers go through OsPath().
#pragma once

#include "platform/vcl/core/Ansistring.h"

#include <exception>

class Exception : public std::exception {
public:
    explicit Exception(const AnsiString& message) : message_(message) {}
    const AnsiString& Message() const { return message_; }
    void SetMessage(const AnsiString& message) { message_ = message; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    AnsiString message_;
};

class EAbort : public Exception {
public:
    using Exception::Exception;
};

class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class ERangeError : public Exception {
public:
    using Exception::Exception;
};

class EListError : public Exception {
public:
    using Exception::Exception;
};

class EStringListError : public Exception {
public:
    using Exception::Exception;
};

class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

class EInOutError : public Exception {
public:
    using Exception::Exception;
};

class EStreamError : public Exception {
public:
    using Exception::Exception;
};

class EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EReadError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class EWriteError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

class EOutOfResources : public Exception {
public:
    using Exception::Exception;
};

// Raises EAbort, the silent exception.
[[noreturn]] void Abort();

// Raises EInvalidOperation naming what when called off the main thread: the
// screen and everything on it belong to that thread.
void CheckMainThread(const char* what);

struct TFormatSettings {
    char DecimalSeparator = ',';
    char ThousandSeparator = '.';
    char DateSeparator = '/';
    char TimeSeparator = ':';
    AnsiString ShortDateFormat = "dd/mm/yyyy";
    AnsiString LongDateFormat = "dddd d mmmm yyyy";
    AnsiString ShortTimeFormat = "hh:nn";
    AnsiString LongTimeFormat = "hh:nn:ss";
    AnsiString CurrencyString = "\x80";
    int CurrencyDecimals = 2;
    AnsiString ShortMonthNames[12] = {"gen", "feb", "mar", "apr", "mag", "giu",
                                      "lug", "ago", "set", "ott", "nov", "dic"};
    AnsiString LongMonthNames[12] = {"gennaio",   "febbraio", "marzo",    "aprile",
                                     "maggio",    "giugno",   "luglio",   "agosto",
                                     "settembre", "ottobre",  "novembre", "dicembre"};
    // Sunday first, as the VCL orders them.
    AnsiString ShortDayNames[7] = {"dom", "lun", "mar", "mer", "gio", "ven", "sab"};
    AnsiString LongDayNames[7] = {"domenica",   "luned\xEC",  "marted\xEC", "mercoled\xEC",
                                  "gioved\xEC", "venerd\xEC", "sabato"};
};

extern TFormatSettings FormatSettings;

// Every line end (CR, LF, LF CR or CR LF) becomes CR LF.
AnsiString AdjustLineBreaks(const AnsiString& text);

// File names. The path part keeps its trailing separator.
AnsiString ExtractFilePath(const AnsiString& fileName);
AnsiString ExtractFileName(const AnsiString& fileName);
// From the last "." of the name part, dot included; empty when there is none.
AnsiString ExtractFileExt(const AnsiString& fileName);
AnsiString ChangeFileExt(const AnsiString& fileName, const AnsiString& extension);
AnsiString IncludeTrailingPathDelimiter(const AnsiString& path);
AnsiString ExcludeTrailingPathDelimiter(const AnsiString& path);
// The path as a person reads it: absolute (from the working folder), "/"
// between its parts, no "." or ".." part and no separator twice; links are
// not followed. Empty stays empty.
AnsiString ExpandFileName(const AnsiString& fileName);

bool FileExists(const AnsiString& fileName);
bool DirectoryExists(const AnsiString& folder);
// Creates the folder and every missing parent; true when it exists afterwards.
bool ForceDirectories(const AnsiString& folder);
bool DeleteFile(const AnsiString& fileName);
// Why the system refused to make or write a file, from its error code
// (errno), in the program's words: "il disco \xE8 pieno". The one Italian
// wording of the system's reasons: no English text of the system reaches a
// person; a code without words of its own is named by its number.
AnsiString SysErrorMessage(int error);

// The command line: ParamStr(0) is the program file, then the arguments, all
// Windows-1252. Read from /proc/self/cmdline, so it works before main.
AnsiString ParamStr(int index);
int ParamCount();
