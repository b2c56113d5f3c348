// Utilitiescomuni: the common routines of the windowed layers that need no
// widget: message boxes, shell opening, the one bridge between the VCL's text
// and the system's text, 1-based text helpers, counts and dates as text,
// whole files read, written and copied, temporary names, the version text,
// registry strings, environment variables, the mail command file and the
// acceptance texts.
//
// Invariants:
//   1. Nothing here keeps state between calls; the one constant is the
//      earliest date shown by DateToText (01/01/1901).
//   2. Text positions of the AnsiString routines are 1-based, as in the VCL;
//      out-of-range positions and counts give empty text, never an exception.
//   3. Message boxes go through the modal hook of the VCL layer, so they work
//      (and are answered by a responder in tests) without any widget; they
//      answer the Windows button numbers (IDYES = 6 ...).
//   4. File routines catch every failure and answer it as a result: a null
//      buffer, false, empty text. A write counts as done only when every byte
//      reached the file.
//   5. Registry reads never raise and answer the default on any failure;
//      registry writes raise nothing and write nothing when the key cannot be
//      opened.
//   6. The mail command file is one field per line: no field can carry a line
//      break into the file (see MailCommandText).
// Everything runs on the main thread.
#pragma once

#include "QuilBase/Clsstring.h"
#include "platform/vcl/core/Ansistring.h"
#include "platform/vcl/core/Registry.h"

#include <memory>

class TObject;

// --- Shell and classes --------------------------------------------------------

// ShellExecute of file with parameters and verb (null: the default action).
// True when the request was accepted: false for a missing file, and for a
// file, folder or address that no program opens. waitMs is accepted and not
// used: the started program is never waited for.
bool ShellOpen(const AnsiString& file, const AnsiString& parameters = AnsiString(), int waitMs = 0,
               const char* verb = nullptr);
// True when the object's class or one of its ancestors is named className
// (case-sensitive); false for a null object.
bool InheritsFromName(const AnsiString& className, TObject* object);

// --- Text bridge ----------------------------------------------------------------
// AnsiString and clsString both hold Windows-1252 bytes of an explicit
// length: the bridge copies the bytes as they are (a NUL inside included)
// and converts nothing.

AnsiString ToAnsi(const quilbase::clsString& text);
quilbase::clsString ToCls(const AnsiString& text);

// --- Text (1-based positions) -------------------------------------------------

// Every occurrence of what replaced, left to right; the inserted text is never
// searched again; an empty what changes nothing.
AnsiString ReplaceAll(const AnsiString& text, const AnsiString& what, const AnsiString& with);
// The first count characters; empty when count < 1.
AnsiString LeftStr(const AnsiString& text, int count);
// From position from to the end; empty when from < 1 or beyond the length.
AnsiString MidFrom(const AnsiString& text, int from);
// With pos >= 1: the text from pos up to the next separator, and pos just
// past it; when no separator follows, the rest of the text and pos = 0. With
// pos <= 0: empty text, pos unchanged.
AnsiString NextToken(const AnsiString& text, const AnsiString& separator, int& pos);
// The text before the first separator; all of it when there is none.
AnsiString FirstToken(const AnsiString& text, char separator);
// The text after the last separator; all of it when there is none.
AnsiString LastToken(const AnsiString& text, char separator);
// The text without the full stops it ends with: a reason that ends its own
// sentence ("disco pieno.") then stands inside a message that ends with one.
AnsiString WithoutFinalStops(const AnsiString& text);
// A reason that begins a sentence of its own, as it goes on after a colon:
// its first letter small ("Pagina 1 non disegnata" -> "pagina 1 non
// disegnata"), unless its first word is all capitals (an acronym: "JPEG").
AnsiString AfterColon(const AnsiString& text);

// --- Counts -------------------------------------------------------------------

// A count, or a row, within a sentence a person reads, as the application's
// table of formats writes one (quilbase::NumberKind::kCount): "riga 1.234".
AnsiString CountText(double count);

// --- Dates --------------------------------------------------------------------

// "dd/mm/yyyy"; empty for 0, for a value that is no date (not finite, outside
// the years 1..9999) and, with checkMinimum, for dates before 01/01/1901.
AnsiString DateToText(double date, bool checkMinimum);
// Day, month and year separated by "/" or "-" (a two-digit year is 20yy), then
// optionally a blank and hours, minutes, seconds and milliseconds separated by
// ":" or ".". 0 when day, month or year is missing or 0, and when the fields
// make no real date or time.
double ParseDateTime(const quilbase::clsString& text);

// --- Files and folders --------------------------------------------------------

// The whole file in a buffer followed by at least two zero bytes (its length
// is (size + 2) rounded down to a multiple of 16, plus 16; every byte after
// the data is 0); size = the bytes read. Null and size 0 when the file cannot
// be read.
std::unique_ptr<char[]> ReadFileData(const AnsiString& path, int& size);
// Creates (truncates) the file and writes count bytes of data (none when data
// is null). When the file cannot be created and createFolder is set, creates
// its folder and tries once more. False when the file cannot be created, a
// write fails or count is negative; why (when given) then holds what the
// file system raised, and is empty when nothing was raised.
bool WriteFileData(const AnsiString& path, const void* data, int count, bool createFolder = false,
                   quilbase::clsString* why = nullptr);
// Copies src to dst through memory. With skipIfSame an identical dst counts as
// copied; with verify the written file is read back and compared. why (when
// given) gets what the write raised, as WriteFileData's.
struct CopyOptions {
    bool verify = true;
    bool createFolder = false;
    bool skipIfSame = false;
};
bool CopyFileVerify(const AnsiString& src, const AnsiString& dst, CopyOptions options = {},
                    quilbase::clsString* why = nullptr);
// True when the file can be read and holds exactly the size bytes of data.
bool FileMatchesData(const void* data, int size, const AnsiString& path);
// The running program's folder, with its trailing separator.
AnsiString ProgramFolder();
// The temporary folder without its trailing separator; with newSubfolder a
// new uniquely named folder inside it, created. Empty on failure.
quilbase::clsString TempFolder(bool newSubfolder = false);
// The current date-time (days x 10000) in base 26, at least 8 digits, then a
// pseudo-random number 0..32767 from GlobalRandom() in base 26, at least 6
// digits.
quilbase::clsString UniqueName();
// TempFolder(newFolder) + "/" + (prefix + "." when prefix is not empty) + a
// unique file name with the extension. The file is not created. Empty when
// there is no temporary folder.
quilbase::clsString TempFileName(const char* prefix, const char* extension, bool newFolder = false);

// --- Version, registry, environment -------------------------------------------

// A string of the program's version information; "__uncknown__" when absent.
AnsiString ReadVersionString(const AnsiString& name);
// "FileVersion"; when not full, its first and last dot-separated parts joined
// by "." (1.2.3.4 gives 1.4).
AnsiString ProgramVersion(bool full);
// The string value of key (opened read-only, never created) under root; the
// default when the key or the value is missing.
quilbase::clsString RegReadString(const char* key, const char* valueName,
                                  const char* defaultValue = "", HKEY root = HKEY_CURRENT_USER);
// RegReadString on key; when that gives empty text, on fallbackKey.
quilbase::clsString RegReadStringDefault(const char* key, const char* fallbackKey,
                                         const char* valueName, const char* defaultValue = "",
                                         HKEY root = HKEY_CURRENT_USER);
// Writes the string value, creating the key when missing; nothing when the
// key cannot be opened or written, or its file does not read. Raises
// nothing: false when the value was not written, and why (when given) then
// says why (what the registry raised, or that the key does not open).
bool RegWriteString(const char* key, const char* valueName, const quilbase::clsString& value,
                    HKEY root = HKEY_CURRENT_USER, quilbase::clsString* why = nullptr);
// RegWriteString for a caller that tells why: false when the key cannot be
// opened (nothing written); a settings file that does not read raises (in
// the person's words), and so does what the registry raises.
bool RegWriteStringChecked(const char* key, const char* valueName, const quilbase::clsString& value,
                           HKEY root = HKEY_CURRENT_USER);
// The variable's value; empty when it is missing.
quilbase::clsString GetEnvVar(const char* name);

// --- Message boxes ------------------------------------------------------------

// The application's message box: caption = the application title when empty;
// with secondButtonDefault the second button is the default one. Answers the
// pressed button's number.
int AppMessageBox(const AnsiString& text, bool secondButtonDefault, int flags,
                  const AnsiString& caption = AnsiString());
// AppMessageBox with the exclamation icon (48) and an OK button.
int AppWarning(const AnsiString& text, const AnsiString& caption = AnsiString());
// AppMessageBox with the information icon (64) and an OK button.
int AppInformation(const AnsiString& text, const AnsiString& caption = AnsiString());

// --- Mail ---------------------------------------------------------------------

// The mail program: an executable of this name in ProgramFolder().
inline constexpr const char* kMailProgramName = "quilmail";

// The mail command file, each line ended by CR LF:
//
//   | line              | value                   |
//   |-------------------|-------------------------|
//   | command=send      |                         |
//   | silent=true       |                         |
//   | subject=<subject> | one line                |
//   | body=<body>       | its lines joined by "|" |
//   | to=<to>           | one line                |
//   | cc=<cc>           | one line                |
//   | hidden_cc=<bcc>   | one line                |
//
// In every field each line end (CR LF, a lone CR or a lone LF) becomes "|",
// so no field can add a line of its own. Several addresses in one field stay
// as the caller wrote them.
quilbase::clsString MailCommandText(const quilbase::clsString& to, const quilbase::clsString& cc,
                                    const quilbase::clsString& hiddenCc,
                                    const quilbase::clsString& subject,
                                    const quilbase::clsString& body);
// Writes the command file to a temporary "quil.*.txt" file and starts the mail
// program with the file's name as its argument. False when the mail program
// is missing, the file cannot be written or the program cannot be started.
// The command file is left for the mail program.
bool SendMail(const quilbase::clsString& to, const quilbase::clsString& cc,
              const quilbase::clsString& hiddenCc, const quilbase::clsString& subject,
              const quilbase::clsString& body);

// --- Acceptance texts ---------------------------------------------------------

// 0: the privacy notice with the limitation of liability; 2: the appointment
// of the assisting technician as temporary data processor; empty otherwise.
quilbase::clsString AcceptanceText(int index);
