/*
 * Checks message boxes, input boxes and the screen cursor without showing a window. A modal hook
 * receives each request and answers it with a button number; with no hook, the box's flags decide.
 * A second hook hears cursor changes. The hooks and the cursor are shared by the whole process, so
 * each test puts back the cursor hook it replaced and leaves the cursor at its default.
 */
#include "platform/vcl/core/Modal.h"

#include "platform/vcl/core/Sysutils.h"
#include "tests/support/Printers.h"

#include <functional>
#include <gtest/gtest.h>
#include <thread>

TEST(Modal, WithoutAHookTheDefaultButtonAnswersAndTheTextGoesToStandardError) {
    TModalHookScope none{TModalHook()};
    // MB_DEFBUTTON counts the buttons from the left, so the third of Yes, No, Cancel answers
    // IDCANCEL.
    struct Case {
        int flags, expected;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON4, IDRETRY}, // beyond the buttons: the first
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(ModalMessageBox("Salvare le modifiche?", "Nimbra", c.flags), c.expected)
            << c.flags;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Nimbra: Salvare le modifiche?\n");
    }
    AnsiString value = "keep";
    testing::internal::CaptureStderr();
    // False means no answer was given, and the caller's text must then stay as it was.
    EXPECT_FALSE(InputQuery("Nome", "Inserisci il nome", value));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(value, "keep");
}

TEST(Modal, TheResponderAnswersWithTheWindowsNumbers) {
    std::vector<TModalRequest> seen;
    TModalHookScope responder([&](TModalRequest& r) {
        // The request is copied before the answer overwrites its Value, so the last check still
        // finds the offered "x" and not "Rossi".
        seen.push_back(r);
        if (r.Kind == mkInputBox) {
            r.Value = "Rossi";
            return IDOK;
        }
        return r.Text == "Ignora?" ? IDIGNORE : IDNO;
    });
    SetApplicationTitle("Riparto");
    EXPECT_EQ(ModalMessageBox("Continuare?", "", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ModalMessageBox("Ignora?", "Errore", MB_ABORTRETRYIGNORE), IDIGNORE);
    // An answer that names no button of the box counts as its default button.
    EXPECT_EQ(ModalMessageBox("Ignora?", "Errore", MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    // An assertion, since the lines after it index into the vector. The input box comes later and
    // is not among the three.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].Caption, "Riparto"); // empty caption: the application title
    EXPECT_EQ(seen[0].Flags, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(InputBox("Nome", "Cognome?", "x"), "Rossi");
    EXPECT_EQ(seen.back().Value, "x"); // the text offered to the box
}

TEST(Modal, CursorHookHearsOnlyChanges) {
    std::vector<TCursor> shown;
    TCursorHook previous = SetCursorHook([&](TCursor c) { shown.push_back(c); });
    // The cursor already has this shape, so the hook stays silent, as it does for the second
    // hourglass below.
    SetScreenCursor(crDefault);
    SetScreenCursor(crHourGlass);
    SetScreenCursor(crHourGlass);
    TCursor saved = ScreenCursor();
    SetScreenCursor(crDefault);
    SetCursorHook(std::move(previous));
    EXPECT_EQ(saved, crHourGlass);
    EXPECT_EQ(shown, (std::vector<TCursor>{crHourGlass, crDefault}));
}

TEST(Modal, HooksRaiseOffTheMainThread) {
    int asked = 0;
    // Both hooks only count their calls. The counts must stay zero, which shows that a call from
    // another thread is refused before it reaches a hook.
    TModalHookScope responder([&](TModalRequest&) {
        ++asked;
        return IDOK;
    });
    int shown = 0;
    TCursorHook previous = SetCursorHook([&](TCursor) { ++shown; });
    struct Case {
        const char* what;
        std::function<void()> call;
    } cases[] = {
        {"message box", [] { ModalMessageBox("Salvare?", "Nimbra", MB_YESNO); }},
        {"ShowMessage", [] { ShowMessage("Fatto"); }},
        {"input box",
         [] {
             AnsiString value;
             InputQuery("Nome", "Cognome?", value);
         }},
        {"cursor", [] { SetScreenCursor(crHourGlass); }},
    };
    for (const Case& c : cases) {
        bool raised = false;
        // The exception is caught inside the thread, because one that leaves a thread's function
        // ends the whole process.
        std::thread worker([&] {
            try {
                c.call();
            } catch (const EInvalidOperation&) {
                raised = true;
            }
        });
        // Joining first makes the worker's write to the flag visible here and keeps the captured
        // locals alive while it runs.
        worker.join();
        EXPECT_TRUE(raised) << c.what;
    }
    SetCursorHook(std::move(previous));
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(shown, 0);
    // The refused call must not have stored the hourglass either.
    EXPECT_EQ(ScreenCursor(), crDefault);
}
