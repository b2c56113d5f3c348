// Modal: the two hooks through which code without widgets reaches the screen.
//
// The modal hook answers every modal request (message boxes, input boxes,
// font, file and print dialogs, and the program's own modal forms);
// the cursor hook shows the screen cursor. Both live here, below the widgets,
// so that code linked without Qt's GUI modules can ask questions and show the
// hourglass; TApplication installs their Qt forms, tests install responders.
//
// Invariants:
//   1. A message box answers one of the Windows result numbers (IDOK = 1 ..
//      IDCONTINUE = 11), always one of the buttons its flags name; a hook that
//      answers another number gets the default button instead.
//   2. With no hook a message box answers its default button (MB_DEFBUTTONn;
//      the first button when n is beyond the buttons) and writes its caption
//      and text to standard error; every other request answers Cancel the
//      same way.
//   3. The screen cursor is one value; setting it calls the cursor hook only
//      when the value changes.
//   4. Everything here belongs to the main thread: message boxes, input
//      boxes and cursor changes asked for on another thread raise
//      EInvalidOperation and reach no hook.
//   5. While a session ends (SetSessionEnding: a signal, the desktop's
//      logout) nobody is there to answer: no request reaches the hook; each
//      is written to standard error and takes the way Escape takes, a
//      message box its MessageBoxEscape answer, every other request Cancel.
#pragma once

#include "platform/vcl/core/Ansistring.h"

class TObject;

#include <functional>
#include <vector>

// Buttons.
constexpr int MB_OK = 0x0;
constexpr int MB_OKCANCEL = 0x1;
constexpr int MB_ABORTRETRYIGNORE = 0x2;
constexpr int MB_YESNOCANCEL = 0x3;
constexpr int MB_YESNO = 0x4;
constexpr int MB_RETRYCANCEL = 0x5;
constexpr int MB_CANCELTRYCONTINUE = 0x6;
constexpr int MB_TYPEMASK = 0xF;
// Icons.
constexpr int MB_ICONHAND = 0x10;
constexpr int MB_ICONERROR = MB_ICONHAND;
constexpr int MB_ICONSTOP = MB_ICONHAND;
constexpr int MB_ICONQUESTION = 0x20;
constexpr int MB_ICONEXCLAMATION = 0x30;
constexpr int MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr int MB_ICONASTERISK = 0x40;
constexpr int MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr int MB_ICONMASK = 0xF0;
// Default button.
constexpr int MB_DEFBUTTON1 = 0x000;
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int MB_DEFBUTTON3 = 0x200;
constexpr int MB_DEFBUTTON4 = 0x300;
constexpr int MB_DEFMASK = 0xF00;
// Modality and placement: accepted, nothing to do here.
constexpr int MB_APPLMODAL = 0x0000;
constexpr int MB_SYSTEMMODAL = 0x1000;
constexpr int MB_TASKMODAL = 0x2000;
constexpr int MB_SETFOREGROUND = 0x10000;
constexpr int MB_TOPMOST = 0x40000;

// Results.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr int IDTRYAGAIN = 10;
constexpr int IDCONTINUE = 11;

// The results of the buttons of a message box, left to right.
std::vector<int> MessageBoxButtons(int flags);
int MessageBoxDefault(int flags);
// What Escape answers: Cancel where the box has it, Abort beside Retry and
// Ignore, No beside Yes, OK when it is the only button.
int MessageBoxEscape(int flags);

// Invariant 5: set from the request to stop until the program has closed.
void SetSessionEnding(bool ending);
bool SessionEnding();

enum TModalKind {
    mkMessageBox,
    mkInputBox,
    mkFontDialog,
    mkOpenDialog,
    mkSaveDialog,
    mkPrintDialog,
    mkPrinterSetupDialog,
    mkForm,
    mkColorDialog,
};

// A font as a font dialog offers and answers it, without the GUI's types.
struct TModalFont {
    AnsiString Name;
    int Size = 0;  // points
    int Style = 0; // bit 0 bold, 1 italic, 2 underline, 3 strike-out
    int Color = 0; // 0x00BBGGRR
};

// A print dialog's pages and copies, offered and answered. Range: 0 all
// pages, 1 the selection, 2 the pages FromPage .. ToPage; Options the
// dialog's option bits (TPrintDialogOption). FileName: the PDF file the
// pages go to when a file is chosen in place of a printer; empty for a
// printer.
struct TModalPrint {
    int FromPage = 0;
    int ToPage = 0;
    int MinPage = 0;
    int MaxPage = 0;
    int Copies = 1;
    int Range = 0;
    int Options = 0;
    AnsiString FileName;
};

struct TModalRequest {
    TModalKind Kind = mkMessageBox;
    AnsiString Caption;
    AnsiString Text;  // the message, or the input box's prompt
    int Flags = 0;    // message box flags
    AnsiString Value; // input box: the text offered, then the text entered
    TModalFont Font;  // font dialog: the font offered, then the font chosen
    // File dialogs: Value is the file name offered, then the one chosen; Text
    // the filter ("Name|*.ext|..."); Flags the dialog's options.
    AnsiString DefaultExt;
    // mkForm: the form shown modally (a TForm); the answer is its modal
    // result. A responder may act on the form before it answers.
    TObject* Form = nullptr;
    // Print dialogs: pages and copies.
    TModalPrint Print;
    // Colour dialog: the colour offered, then the one chosen (0x00BBGGRR).
    int Color = 0;
};

// Answers a request: a message box with its result, an input box with IDOK
// (Value holds the entry) or IDCANCEL, a font dialog with IDOK (Font holds
// the choice) or IDCANCEL.
using TModalHook = std::function<int(TModalRequest& request)>;
// Installs hook (empty removes it); answers the previous one.
TModalHook SetModalHook(TModalHook hook);

// Hands request to the hook and answers its result; with no hook, or while
// a session ends, writes it to standard error and answers IDCANCEL
// (invariants 2, 4, 5).
int ModalAnswer(TModalRequest& request);

// Installs a hook for the lifetime of the object, then puts back the old one.
class TModalHookScope {
public:
    explicit TModalHookScope(TModalHook hook) : previous_(SetModalHook(std::move(hook))) {}
    ~TModalHookScope() { SetModalHook(std::move(previous_)); }
    TModalHookScope(const TModalHookScope&) = delete;
    TModalHookScope& operator=(const TModalHookScope&) = delete;

private:
    TModalHook previous_;
};

// The application's title: the caption of message boxes that have none. At
// start the program file's name without its extension.
AnsiString ApplicationTitle();
void SetApplicationTitle(const AnsiString& title);

// A message box; an empty caption shows the application title.
int ModalMessageBox(const AnsiString& text, const AnsiString& caption, int flags);
// An OK box with the application title.
void ShowMessage(const AnsiString& text);
// True and value replaced when the user confirmed.
bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value);
// The text entered, or defaultValue when the box was cancelled.
AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                    const AnsiString& defaultValue);

// True and font replaced when the user confirmed a font.
bool FontQuery(const AnsiString& caption, TModalFont& font);

// Cursors.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
constexpr TCursor crSize = -22;

using TCursorHook = std::function<void(TCursor cursor)>;
TCursorHook SetCursorHook(TCursorHook hook);
TCursor ScreenCursor();
void SetScreenCursor(TCursor cursor);
