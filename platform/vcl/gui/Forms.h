// Forms: TApplication and TScreen, the process-wide objects of the windowed
// layer, and TForm, the top-level window.
//
// Invariants:
//   1. One TApplication at a time; it creates the Qt application object when
//      none exists (and destroys only what it created), and sets Application
//      and Screen for its lifetime.
//   2. While it lives, the modal hook shows Qt message and input boxes and
//      font dialogs and the
//      cursor hook shows the screen cursor as Qt's override cursor; the hooks
//      installed before it are put back when it goes.
//   3. Screen's resolution is fixed at 96 dpi, so layouts measure alike on
//      every machine.
//   4. Application, Screen, the command line kept for Qt and the state of
//      the override cursor belong to the main thread.
//   5. A form is a window of its own: it has no parent, starts hidden and
//      shows when Visible is set. OnShow runs before it appears, OnActivate
//      each time it becomes the active window, OnClose when it is asked to
//      close (the window's close button included).
//   6. ShowModal goes through the modal hook (mkForm): the Qt form of the
//      hook runs a local loop until ModalResult turns non-zero or the form
//      closes; a test responder acts on the form and answers. ModalResult
//      is 0 while the form is shown and holds the answer afterwards.
//      However the loop ends, the window that was active when it began gets
//      its input back: nothing blocked by the form, no grab of the form's
//      controls left, activated again with the focus where it was. Nested
//      forms give it back level by level. Escape that no control of a modal
//      form takes (no Cancel button) closes it as the title bar's X does.
//   7. The first form made by CreateForm is the main form; Run shows it and
//      returns when it closes.
//   8. A form with a main menu shows its bar across the top; the aligned
//      controls share the client area below it. Each menu is filled afresh
//      when it opens, so it shows the actions' current state.
//   9. While a form is shown, the short cuts of the actions it owns run
//      them from anywhere in the form.
//  10. poOwnerFormCenter centres the form on its owner when that is a form,
//      poMainFormCenter (and poOwnerFormCenter without an owner form) on the
//      shown main form, else on the screen.
//  11. HandleException gives the exception being handled to OnException when
//      set, else to ShowException; EAbort is silent. An exception of another
//      type arrives as an Exception with its text.
//  12. An exception that leaves an event's handler while a loop runs (Run,
//      ProcessMessages, a modal form's or a box's loop) goes to
//      HandleException and the loop goes on; with no loop running it reaches
//      the code that sent the event. The controls' bridges guard every
//      handler they call; the Qt application object a TApplication made
//      guards whatever else an event reaches.
//  13. While it lives, Qt's own texts (the standard dialogs, their buttons,
//      the file dialog's overwrite question) are Italian when Qt's Italian
//      translation is installed; without it they stay English and nothing
//      else changes. Qt's default locale is Italian whatever LANG says (the
//      C library's locale is left alone): the file dialog names file types,
//      sizes and dates in Italian, dates as day/month/year.
//  14. While Run runs, a request to stop from outside the windows (SIGTERM,
//      SIGHUP, SIGINT, the desktop session's end: Sessionend.h) closes the
//      main form as its close button does, once the loops above Run's have
//      ended: the boxes and modal forms open at that moment are closed as
//      Escape or the title bar's X would (a box answers MessageBoxEscape),
//      and no handler is cut off half-way; from the request until Run
//      returns, a box or dialog asked for answers the same way at once
//      (SessionEnding, Modal.h), so one request ends the program. Run then
//      returns as after any close of the main form.
#pragma once

#include "platform/vcl/core/Classes.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Controls.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

class QApplication;
class QTranslator;
class QMenuBar;
class QShortcut;
class TMainMenu;

// Modal results.
using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;

// The application's handler of the exceptions that leave event handlers.
using TExceptionEvent = std::function<void(TObject* sender, Exception* e)>;

enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;
enum TPosition { poDesigned, poDefault, poScreenCenter, poMainFormCenter, poOwnerFormCenter };
// A form's border: bsNone and bsSingle of TBorderStyle, and these.
using TFormBorderStyle = int;
constexpr TFormBorderStyle bsSizeable = 2;
constexpr TFormBorderStyle bsDialog = 3;
constexpr TFormBorderStyle bsToolWindow = 4;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    AnsiString Caption() const { return caption_; }
    void SetCaption(const AnsiString& value);
    void SetClientWidth(int value);
    void SetClientHeight(int value);
    TPosition Position() const { return position_; }
    void SetPosition(TPosition value) { position_ = value; }
    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle value);
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool value) { showHint_ = value; }
    bool KeyPreview() const { return keyPreview_; }
    void SetKeyPreview(bool value) { keyPreview_ = value; }
    TMainMenu* Menu() const { return menu_; }
    // Shows the menu's bar (invariant 8); the items present now make it.
    void SetMenu(TMainMenu* menu);
    // Below the menu bar (invariant 8).
    TRect AlignRect() const override;
    // Layer use: the menu bar on the screen, or null.
    QMenuBar* MenuBar() const { return menuBar_; }

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult value) { modalResult_ = value; }
    // Shows the form through the modal hook (invariant 6).
    TModalResult ShowModal();
    bool Modal() const { return modal_; }
    // Asks the form to close: OnClose decides; a modal form answers mrCancel
    // when nothing set its result.
    void Close();
    // Brings the form to the front.
    void BringToFront();
    bool Active() const;

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TNotifyEvent OnDestroy;

    // Runs OnDestroy once. A derived form's destructor calls it first, while
    // its own members still live; the base's destructor calls it otherwise.
    void DoDestroy();

    // Layer use: the window's events.
    void WidgetShowing();
    void WidgetActivated();
    // False when the close was refused.
    bool WidgetCloseAsked();
    // The local loop of the Qt form of the modal hook.
    TModalResult RunModalLoop();

protected:
    virtual void DoShow();
    virtual void Activate();
    virtual void DoClose(TCloseAction& action);
    // Invariant 6: Escape closes a modal form when no control took it.
    bool DialogKey(WORD key) override;
    void UpdateVisibility() override;
    void WidgetPlaced() override;

private:
    void Center();
    // Invariant 9: one Qt short cut per action with a key.
    void UpdateShortCuts();
    AnsiString caption_;
    TPosition position_ = poDesigned;
    TFormBorderStyle borderStyle_ = bsSizeable;
    bool showHint_ = false;
    bool keyPreview_ = false;
    bool modal_ = false;
    bool placed_ = false;
    bool destroyed_ = false;
    TModalResult modalResult_ = mrNone;
    TMainMenu* menu_ = nullptr;
    QMenuBar* menuBar_ = nullptr;
    std::vector<QShortcut*> shortcuts_;
};

class TApplication : public TComponent {
public:
    explicit TApplication(TComponent* owner = nullptr);
    ~TApplication() override;

    // The application title (see ApplicationTitle in Modal.h).
    AnsiString Title() const;
    void SetTitle(const AnsiString& title);
    // Handles the events that are waiting, then returns.
    void ProcessMessages();
    // A message box with the Windows flags and result numbers.
    int MessageBox(const AnsiString& text, const AnsiString& caption, int flags);

    // Kept for the programs that call it first; the constructor did the work.
    void Initialize() {}
    // Makes a form of class F owned by the application into ref; the first
    // one becomes the main form.
    template <class F> void CreateForm(F*& ref) {
        ref = new F(this);
        if (!mainForm_) mainForm_ = ref;
    }
    TForm* MainForm() const { return mainForm_; }
    // Shows the main form (when ShowMainForm) and handles events until it
    // closes or Terminate is called.
    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    bool ShowMainForm() const { return showMainForm_; }
    void SetShowMainForm(bool value) { showMainForm_ = value; }
    // The error box of an exception that escaped: its message, stop icon.
    void ShowException(const Exception* e);
    // Called inside a catch block: handles the exception being caught
    // (invariant 11); outside one it does nothing.
    void HandleException(TObject* sender);
    TExceptionEvent OnException;

    // Layer use: a form closed for good.
    void FormClosed(TForm* form);
    // A request to stop from outside the windows (invariant 14).
    void EndSession();

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool showMainForm_ = true;
    // A stop was requested and the main form is still to be closed.
    bool endSession_ = false;

    std::unique_ptr<QApplication> ownApp_;
    // Qt's Italian texts, installed while the application lives (invariant 13),
    // and the few of the file dialog that Qt's translation lacks.
    std::unique_ptr<QTranslator> translator_;
    std::unique_ptr<QTranslator> missingWords_;
    TModalHook previousModal_;
    TCursorHook previousCursor_;
};

class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* owner) : TComponent(owner) {}
    // The screen cursor; callers that change it save the old value and put it
    // back (nested changes restore in reverse order).
    TCursor Cursor() const { return ScreenCursor(); }
    void SetCursor(TCursor cursor) { SetScreenCursor(cursor); }
    int PixelsPerInch() const { return 96; }
    // The primary screen's size in pixels.
    int Width() const;
    int Height() const;
};

extern TApplication* Application;
extern TScreen* Screen;

// The bell: the beep hook when one is installed, else the desktop's bell.
void Beep();
// Installs hook (empty removes it) and answers the previous one; tests count
// the beeps through it.
using TBeepHook = std::function<void()>;
TBeepHook SetBeepHook(TBeepHook hook);

// A form's component built in code: owned by owner, named name, and placed
// on parent when it is a control and a parent is given.
template <class T>
T* NewComponent(TComponent* owner, const char* name, TWinControl* parent = nullptr) {
    auto* c = new T(owner);
    c->SetName(name);
    if constexpr (std::is_base_of_v<TControl, T>)
        if (parent) c->SetParent(parent);
    return c;
}
