// Forms: TApplication and TScreen, the process-wide objects of the windowed
// layer.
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
#pragma once

#include "platform/vcl/Classes.h"
#include "platform/vcl/Modal.h"

#include <memory>

class QApplication;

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

private:
    std::unique_ptr<QApplication> ownApp_;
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
