/*
 * Passes requests for message boxes, input boxes and font dialogs to one installed hook, and
 * answers them itself when there is none or the session is ending. Callers fill a request, the
 * hook answers with a button id, and edited values come back in the request. Requests that reach
 * no hook are written to standard error. The hooks, title, cursor and session flag are shared by
 * the whole process, and the calls that ask or set the cursor check for the main thread first.
 */
#include "platform/vcl/core/Modal.h"

#include "platform/vcl/core/Sysutils.h"

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// A static inside a function is built on first use, so a hook can be installed even while other
// globals are still being initialised.
TModalHook& Hook() {
    static TModalHook hook;
    return hook;
}

TCursorHook& CursorHook() {
    static TCursorHook hook;
    return hook;
}

TCursor gCursor = crDefault;

std::optional<AnsiString>& Title() {
    static std::optional<AnsiString> title;
    return title;
}

void WriteToStandardError(const TModalRequest& request) {
    std::string line = request.Caption.Str() + ": " + request.Text.Str() + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

} // namespace

// The order of the ids matters: MessageBoxDefault picks by position and falls back to the first.
std::vector<int> MessageBoxButtons(int flags) {
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE:
        return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    default:
        return {IDOK};
    }
}

int MessageBoxDefault(int flags) {
    std::vector<int> buttons = MessageBoxButtons(flags);
    // The default-button bits hold a position from 0. MB_YESNO with MB_DEFBUTTON2 gives 1, so
    // IDNO; MB_OK with MB_DEFBUTTON3 gives 2, past its single button, so IDOK.
    std::size_t index = static_cast<std::size_t>((flags & MB_DEFMASK) >> 8);
    return index < buttons.size() ? buttons[index] : buttons[0];
}

int MessageBoxEscape(int flags) {
    const std::vector<int> buttons = MessageBoxButtons(flags);
    // Tried in this order, so Yes/No/Cancel answers IDCANCEL and plain Yes/No answers IDNO. A box
    // with OK alone has none of the three and answers IDOK.
    for (const int way : {IDCANCEL, IDABORT, IDNO})
        if (std::find(buttons.begin(), buttons.end(), way) != buttons.end()) return way;
    return buttons[0];
}

namespace {

bool gSessionEnding = false;

} // namespace

void SetSessionEnding(bool ending) {
    gSessionEnding = ending;
}

bool SessionEnding() {
    return gSessionEnding;
}

TModalHook SetModalHook(TModalHook hook) {
    TModalHook previous = std::move(Hook());
    Hook() = std::move(hook);
    return previous;
}

AnsiString ApplicationTitle() {
    // Worked out once from the program's file name, without path or extension, and then kept. A
    // title set to empty text still counts as set.
    if (!Title()) {
        AnsiString name = ExtractFileName(ParamStr(0));
        Title() = ChangeFileExt(name, "");
    }
    return *Title();
}

void SetApplicationTitle(const AnsiString& title) {
    Title() = title;
}

int ModalMessageBox(const AnsiString& text, const AnsiString& caption, int flags) {
    CheckMainThread("A message box");
    TModalRequest request;
    request.Kind = mkMessageBox;
    request.Text = text;
    request.Caption = caption.IsEmpty() ? ApplicationTitle() : caption;
    request.Flags = flags;
    // Tested before the hook, so no box opens while the session ends. For MB_YESNO the answer is
    // then IDNO, whereas a missing hook gives the default, IDYES.
    if (gSessionEnding) {
        WriteToStandardError(request);
        return MessageBoxEscape(flags);
    }
    if (!Hook()) {
        WriteToStandardError(request);
        return MessageBoxDefault(flags);
    }
    // Copy the hook: it may replace itself while it answers.
    TModalHook hook = Hook();
    int answer = hook(request);
    std::vector<int> buttons = MessageBoxButtons(flags);
    // Callers get only ids the box really offers: IDCANCEL from the hook for an MB_YESNO box
    // becomes the default button.
    if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end())
        return MessageBoxDefault(flags);
    return answer;
}

void ShowMessage(const AnsiString& text) {
    ModalMessageBox(text, AnsiString(), MB_OK);
}

namespace {

// A request answered with OK or Cancel; with no hook it is written to
// standard error and counts as cancelled.
bool Confirmed(TModalRequest& request) {
    return ModalAnswer(request) == IDOK;
}

} // namespace

// Unlike ModalMessageBox, this returns the hook's answer unchecked.
int ModalAnswer(TModalRequest& request) {
    CheckMainThread("A modal window");
    if (gSessionEnding || !Hook()) {
        WriteToStandardError(request);
        return IDCANCEL;
    }
    // Copy the hook: it may replace itself while it answers.
    TModalHook hook = Hook();
    return hook(request);
}

bool InputQuery(const AnsiString& caption, const AnsiString& prompt, AnsiString& value) {
    CheckMainThread("An input box");
    TModalRequest request;
    request.Kind = mkInputBox;
    request.Caption = caption;
    request.Text = prompt;
    request.Value = value;
    // On cancel the caller's value stays as it was, even if the hook edited the request.
    if (!Confirmed(request)) return false;
    value = request.Value;
    return true;
}

AnsiString InputBox(const AnsiString& caption, const AnsiString& prompt,
                    const AnsiString& defaultValue) {
    AnsiString value = defaultValue;
    // Accepting an emptied box returns empty text; only cancelling brings back the default.
    return InputQuery(caption, prompt, value) ? value : defaultValue;
}

bool FontQuery(const AnsiString& caption, TModalFont& font) {
    CheckMainThread("A font dialog");
    TModalRequest request;
    request.Kind = mkFontDialog;
    request.Caption = caption;
    // The font name serves as the text so that the standard error line has something to show.
    request.Text = font.Name;
    request.Font = font;
    if (!Confirmed(request)) return false;
    font = request.Font;
    return true;
}

// The new hook is not told the present cursor; it first runs at the next change.
TCursorHook SetCursorHook(TCursorHook hook) {
    TCursorHook previous = std::move(CursorHook());
    CursorHook() = std::move(hook);
    return previous;
}

TCursor ScreenCursor() {
    return gCursor;
}

void SetScreenCursor(TCursor cursor) {
    CheckMainThread("The screen cursor");
    if (cursor == gCursor) return;
    // Stored before the hook runs, so ScreenCursor already answers the new cursor inside it.
    gCursor = cursor;
    if (CursorHook()) CursorHook()(cursor);
}
