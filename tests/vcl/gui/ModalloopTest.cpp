// The Qt form of the modal hook as a person meets it: a modal form shown over
// a window and closed by its buttons, Escape or the title bar's X, kept or
// freed afterwards, alone or with a second modal form over it. Every input
// goes through Qt's window-system queue, as the screen's would, so a window
// that Qt still counts as blocked by a modal one loses it; after each close
// the window below must take a click, hold no grab and have its focus back.
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Hangbound.h"
#include "tests/support/gui/Environment.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace {

// A window with a button that counts clicks and an edit that holds the focus.
struct Finestra {
    explicit Finestra(const char* name, int left) {
        form->SetName(name);
        form->SetBounds(left, 40, 360, 200);
        button->SetParent(form.get());
        button->SetBounds(10, 10, 100, 28);
        button->OnClick = [this](TObject*) { ++clicks; };
        edit->SetParent(form.get());
        edit->SetBounds(10, 60, 200, 24);
    }
    std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
    TButton* button = new TButton(form.get());
    TEdit* edit = new TEdit(form.get());
    int clicks = 0;
};

// A modal form as the program's dialogs are: OK gives mrOk, Escape clicks the
// Cancel button.
struct Dialogo : Finestra {
    explicit Dialogo(const char* name) : Finestra(name, 420) {
        ok->SetParent(form.get());
        ok->SetBounds(120, 150, 100, 28);
        ok->SetModalResult(mrOk);
        cancel->SetParent(form.get());
        cancel->SetBounds(240, 150, 100, 28);
        cancel->SetModalResult(mrCancel);
        cancel->SetCancel(true);
    }
    TButton* ok = new TButton(form.get());
    TButton* cancel = new TButton(form.get());
};

QWindow* WindowOf(TControl* control) {
    return control->Widget()->window()->windowHandle();
}

// A left click in the middle of the control, through the window system.
void Clicca(TControl* control) {
    QWidget* w = control->Widget();
    const QPoint at = w->mapTo(w->window(), w->rect().center());
    QTest::mouseClick(WindowOf(control), Qt::LeftButton, Qt::NoModifier, at);
}

struct Chiusura {
    const char* how;
    TModalResult result;
    std::function<void(Dialogo&)> close;
};

const Chiusura kChiusure[] = {
    {"OK clicked", mrOk, [](Dialogo& d) { Clicca(d.ok); }},
    {"Escape", mrCancel,
     [](Dialogo& d) { QTest::keyClick(WindowOf(d.form.get()), Qt::Key_Escape); }},
    // A form with no Cancel button closes as by its X.
    {"Escape without a Cancel button", mrCancel,
     [](Dialogo& d) {
         d.cancel->SetCancel(false);
         QTest::keyClick(WindowOf(d.form.get()), Qt::Key_Escape);
     }},
    // The title bar's X: the window system's close event, through the window.
    {"title bar X", mrCancel, [](Dialogo& d) { WindowOf(d.form.get())->close(); }},
};

// Closes d in c's way once its loop runs; a form that stays open is closed
// from code after a failure, so nothing waits.
void ChiudiQuandoAperto(Dialogo& d, const Chiusura& c, const std::string& label) {
    QTimer::singleShot(0, [&d, &c, label] {
        TForm* form = d.form.get();
        EXPECT_TRUE(form->Visible()) << label;
        // A person acts on the form once the screen has made it active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(WindowOf(form), testsupport::kHangBoundMs))
            << label;
        const QPointer<QWidget> alive = form->Widget();
        c.close(d);
        QTimer::singleShot(0, [form, alive, label] {
            if (!alive || !form->Modal() || !form->Visible()) return;
            ADD_FAILURE() << label << ": the form stayed open";
            form->Close();
        });
    });
}

// Whether w has its input back after a modal form over it ended, once the
// events the end left waiting (the window system's activation) are handled.
void ExpectFree(Finestra& w, const std::string& label) {
    QCoreApplication::processEvents();
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << label;
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << label;
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr) << label;
    EXPECT_EQ(QWidget::keyboardGrabber(), nullptr) << label;
    EXPECT_TRUE(w.form->Widget()->isEnabled()) << label;
    EXPECT_EQ(QApplication::activeWindow(), w.form->Widget()) << label;
    EXPECT_EQ(QApplication::focusWidget(), w.edit->Widget()) << label << ": focus given back";
    const int before = w.clicks;
    Clicca(w.button);
    EXPECT_EQ(w.clicks, before + 1) << label << ": a click reaches the window";
    // The click took the focus to the button.
    w.edit->SetFocus();
    QTest::keyClick(WindowOf(w.form.get()), Qt::Key_A);
    EXPECT_EQ(w.edit->Text(), "a") << label << ": keys reach its focus";
    w.edit->SetText("");
}

class ModalLoop : public ::testing::Test {
protected:
    void SetUp() override {
        main_.form->Show();
        ASSERT_TRUE(
            QTest::qWaitForWindowExposed(WindowOf(main_.form.get()), testsupport::kHangBoundMs));
        QApplication::setActiveWindow(main_.form->Widget());
        main_.edit->SetFocus();
        ASSERT_EQ(QApplication::focusWidget(), main_.edit->Widget());
    }
    Finestra main_{"frmMain", 20};
    TModalHookScope qt_{vcltest::QtModalHook()};
};

TEST_F(ModalLoop, AModalFormHowEverClosedGivesItsWindowBackItsInput) {
    for (const Chiusura& c : kChiusure)
        for (const bool freed : {false, true}) {
            const std::string label = std::string(c.how) + (freed ? ", freed" : ", kept");
            auto d = std::make_unique<Dialogo>("frmDialogo");
            ChiudiQuandoAperto(*d, c, label);
            EXPECT_EQ(d->form->ShowModal(), c.result) << label;
            EXPECT_FALSE(d->form->Visible()) << label;
            if (freed) d.reset();
            ExpectFree(main_, label);
        }
}

TEST_F(ModalLoop, ANestedModalFormGivesEachLevelBackInTurn) {
    for (const Chiusura& inner : kChiusure)
        for (const Chiusura& outer : kChiusure) {
            const std::string label = std::string(outer.how) + " over " + inner.how;
            Dialogo first("frmPrimo");
            bool innerDone = false;
            // The first form's button opens the second, which closes at once.
            first.button->OnClick = [&](TObject*) {
                first.edit->SetFocus();
                Dialogo second("frmSecondo");
                ChiudiQuandoAperto(second, inner, label);
                EXPECT_EQ(second.form->ShowModal(), inner.result) << label;
                innerDone = true;
            };
            QTimer::singleShot(0, [&] {
                EXPECT_TRUE(QTest::qWaitForWindowActive(WindowOf(first.form.get()),
                                                        testsupport::kHangBoundMs))
                    << label;
                Clicca(first.button);
                // Still inside the first form's loop: it alone has the input.
                EXPECT_TRUE(innerDone) << label;
                QCoreApplication::processEvents();
                EXPECT_EQ(QGuiApplication::modalWindow(), WindowOf(first.form.get())) << label;
                EXPECT_EQ(QApplication::activeWindow(), first.form->Widget()) << label;
                EXPECT_EQ(QApplication::focusWidget(), first.edit->Widget()) << label;
                const int mainClicks = main_.clicks;
                Clicca(main_.button);
                EXPECT_EQ(main_.clicks, mainClicks) << label << ": the window below waits";
                QTest::keyClick(WindowOf(first.form.get()), Qt::Key_B);
                EXPECT_EQ(first.edit->Text(), "b") << label;
                ChiudiQuandoAperto(first, outer, label);
            });
            EXPECT_EQ(first.form->ShowModal(), outer.result) << label;
            ExpectFree(main_, label);
        }
}

} // namespace
