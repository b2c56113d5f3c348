/*
 * Tests forms, message and input boxes, menus, short cuts, keyboard handling and the way the
 * application object deals with exceptions from handlers. Modal calls are answered in one of two
 * ways: a responder in a TModalHookScope returns the result itself, or vcltest::QtModalHook runs a
 * real event loop in which zero-time timers, queued before the call, play the user. For the
 * exception tests, RaisedCases supplies what is thrown, Ways how the handler gets run, and
 * ExceptionWitness records how it was handled. Application is shared by the tests of a process, so
 * its OnException is put back and main forms are deleted when a test is done with them.
 */
#include "platform/vcl/gui/Forms.h"

#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Extctrls.h"
#include "platform/vcl/gui/Menus.h"
#include "platform/vcl/gui/Stdctrls.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Input.h"
#include "tests/support/gui/Environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QInputDialog>
#include <QMessageBox>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A dialog with an OK and a Cancel button, as the program's dialogs have.
struct Dialog {
    // The form has to stay the first member, because the initialisers of the buttons pass its
    // address. It owns both buttons and frees them. The handlers capture this, so a Dialog must
    // not be copied or moved.
    TForm form{nullptr};
    TButton* ok = new TButton(&form);
    TButton* cancel = new TButton(&form);
    int shows = 0, closes = 0;
    Dialog() {
        ok->SetParent(&form);
        ok->SetModalResult(mrOk);
        cancel->SetParent(&form);
        cancel->SetModalResult(mrCancel);
        // Moves Cancel to the right so that it does not lie on top of OK.
        cancel->SetLeft(80);
        form.OnShow = [this](TObject*) { ++shows; };
        form.OnClose = [this](TObject*, TCloseAction&) { ++closes; };
    }
};

} // namespace

TEST(Form, ShowModalHandsTheFormToTheResponderAndAnswersItsResult) {
    struct Case {
        const char* what;
        // Runs inside the responder, while the form is modal, and its return value is what the
        // responder answers.
        std::function<int(Dialog&)> act;
        TModalResult result;
    } cases[] = {
        {"OK clicked",
         [](Dialog& d) {
             // The button's own ModalResult is passed on to its form by the click, and the form's
             // result is read back from there.
             d.ok->Click();
             return d.form.ModalResult();
         },
         mrOk},
        {"Cancel clicked",
         [](Dialog& d) {
             d.cancel->Click();
             return d.form.ModalResult();
         },
         mrCancel},
        // Closing the window of a modal form counts as Cancel.
        {"closed",
         [](Dialog& d) {
             d.form.Close();
             return d.form.ModalResult();
         },
         mrCancel},
    };
    for (const Case& c : cases) {
        Dialog d;
        bool modalInside = false;
        // Declared after the dialog it refers to, so the hook is gone before the dialog is
        // destroyed. A new scope for each case keeps one case's responder from answering the next.
        TModalHookScope responder([&](TModalRequest& r) {
            EXPECT_EQ(r.Kind, mkForm) << c.what;
            EXPECT_EQ(r.Form, &d.form) << c.what;
            EXPECT_EQ(d.shows, 1) << c.what << ": OnShow runs before the responder";
            // Modal is true only while ShowModal is under way, so it is noted here and checked
            // after the call has returned.
            modalInside = d.form.Modal();
            return c.act(d);
        });
        EXPECT_EQ(d.form.ShowModal(), c.result) << c.what;
        EXPECT_TRUE(modalInside) << c.what;
        EXPECT_FALSE(d.form.Modal()) << c.what;
        EXPECT_FALSE(d.form.Visible()) << c.what;
        // The result stays readable on the form after it has been hidden.
        EXPECT_EQ(d.form.ModalResult(), c.result) << c.what;
    }
}

TEST(Form, ShowModalWithoutAHookIsCancelled) {
    // An empty hook leaves nobody to answer. ShowModal must then come back with mrCancel and not
    // wait for ever.
    TModalHookScope none{TModalHook()};
    Dialog d;
    // Whatever is written to stderr is kept out of the test output and dropped unread.
    testing::internal::CaptureStderr();
    EXPECT_EQ(d.form.ShowModal(), mrCancel);
    testing::internal::GetCapturedStderr();
}

TEST(Form, TheQtFormRunsALoopUntilAButtonGivesAResult) {
    TModalHookScope qt(vcltest::QtModalHook());
    Dialog d;
    // The click arrives through the event loop, as a user's would.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(d.form.Visible());
        vcltest::SendMouse(d.ok, QEvent::MouseButtonPress, 5, 5);
        vcltest::SendMouse(d.ok, QEvent::MouseButtonRelease, 5, 5);
    });
    EXPECT_EQ(d.form.ShowModal(), mrOk);
    EXPECT_FALSE(d.form.Visible());
}

// A window manager cuts a title wider than its window ("Duplic... imbra"):
// the input box is as wide as its title and the title bar's buttons, and
// answers what was typed.
TEST(Form, TheInputBoxIsWideEnoughForItsTitleAndAnswersWhatWasTyped) {
    TModalHookScope qt(vcltest::QtModalHook());
    int width = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // Width and title are copied out because they are compared after InputBox has returned.
        // The starting text is checked before it is replaced.
        width = box->width();
        title = box->windowTitle();
        EXPECT_EQ(box->textValue().toStdString(), "Tabella di riparto (2)");
        box->setTextValue(QStringLiteral("Tabella di riparto (3)"));
        // Ends the box's loop, so it comes after everything that is read from the box or set in
        // it.
        box->accept();
    });
    EXPECT_EQ(InputBox("Duplicazione del modulo di stampa", "Nuovo nome del modulo?",
                       "Tabella di riparto (2)")
                  .Str(),
              "Tabella di riparto (3)");
    EXPECT_EQ(title.toStdString(), "Duplicazione del modulo di stampa");
    // Title bars often use bold type, so the title is measured in bold, and 100 pixels more are
    // asked for beside it.
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

// Before, a box of one short line was as narrow as its text, and the window
// manager cut its title ("Calcolo del...o").
TEST(Form, AMessageBoxIsWideEnoughForItsTitle) {
    TModalHookScope qt(vcltest::QtModalHook());
    int width = 0;
    QString title;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        width = box->width();
        title = box->windowTitle();
        // MB_OK gives the box a single button, so the first one is the one that closes it.
        box->buttons().front()->click();
    });
    Application->MessageBox("Non riesco.", "Calcolo del riparto", MB_OK | MB_ICONWARNING);
    EXPECT_EQ(title.toStdString(), "Calcolo del riparto");
    QFont bold = QApplication::font();
    bold.setBold(true);
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(title) + 100);
}

TEST(Form, CloseAsksOnCloseWhichMayRefuse) {
    TForm form(nullptr);
    // The handler copies this into the action it receives by reference, so the answer can change
    // between the two calls of Close: caNone keeps the form open, caHide lets it go.
    TCloseAction answer = caNone;
    form.OnClose = [&](TObject*, TCloseAction& action) { action = answer; };
    form.Show();
    form.Close();
    EXPECT_TRUE(form.Visible());
    answer = caHide;
    form.Close();
    EXPECT_FALSE(form.Visible());
}

TEST(Form, ShowRunsOnShowAndCentresOnce) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 200, 100);
    form.SetPosition(poScreenCenter);
    int shows = 0;
    form.OnShow = [&](TObject*) { ++shows; };
    form.Show();
    EXPECT_EQ(shows, 1);
    // The expected place comes from the size set before Show; for a screen 1000 wide it would be
    // (1000 - 200) / 2, which is 400.
    EXPECT_EQ(form.Left(), (Screen->Width() - 200) / 2);
    EXPECT_EQ(form.Top(), (Screen->Height() - 100) / 2);
    EXPECT_TRUE(form.Widget()->isWindow());
    form.Hide();
}

TEST(Form, OnDestroyRunsOnce) {
    int destroys = 0;
    {
        TForm form(nullptr);
        form.OnDestroy = [&](TObject*) { ++destroys; };
        // Called by hand first, then the destructor runs at the end of the block. Together they
        // must fire OnDestroy once. The counter lives outside the block so that it outlasts the
        // form.
        form.DoDestroy();
    }
    EXPECT_EQ(destroys, 1);
}

TEST(Form, BorderStyleNoneHasNoFrame) {
    TForm form(nullptr);
    form.SetBorderStyle(bsNone);
    EXPECT_TRUE(form.Widget()->windowFlags().testFlag(Qt::FramelessWindowHint));
    form.SetClientWidth(602);
    form.SetClientHeight(302);
    EXPECT_EQ(form.ClientWidth(), 602);
    EXPECT_EQ(form.ClientHeight(), 302);
}

TEST(Application, RunShowsTheMainFormAndEndsWhenItCloses) {
    // CreateForm stores the new form in the variable it is given. The first form made this way
    // becomes the main form, and the second does not replace it.
    TForm* main = nullptr;
    Application->CreateForm(main);
    TForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), main);
    int shown = 0;
    main->OnShow = [&](TObject*) {
        ++shown;
        // Closing is posted and not done inside OnShow, so that the form closes from within the
        // running loop and Run has something to end.
        QTimer::singleShot(0, [&] { main->Close(); });
    };
    Application->Run();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(Application->Terminated());
    delete second;
    // Deleting the main form also clears MainForm. Tests that create a main form of their own
    // depend on none being left over.
    delete main;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Application, ShowExceptionShowsTheMessageWithAStopIcon) {
    TModalRequest seen;
    TModalHookScope responder([&](TModalRequest& r) {
        // The request is copied, since the checks run after the hook has returned.
        seen = r;
        return IDOK;
    });
    Exception e("Archivio non trovato");
    Application->ShowException(&e);
    EXPECT_EQ(seen.Kind, mkMessageBox);
    EXPECT_EQ(seen.Text, "Archivio non trovato");
    // Flags holds the icon and the set of buttons together, so each part is masked out and
    // compared by itself.
    EXPECT_EQ(seen.Flags & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(seen.Flags & MB_TYPEMASK, MB_OK);
}

namespace {

// What an event handler may throw, and the text the user is told (none for
// the silent EAbort).
struct Raised {
    const char* what;
    std::function<void()> raise;
    const char* text;
};

// The list is static, so references and pointers to its entries stay valid as long as the process
// runs. Handlers below keep such references and would otherwise outlive what they throw.
const std::vector<Raised>& RaisedCases() {
    static const std::vector<Raised> cases = {
        {"layer exception", [] { throw EConvertError("'x' is not a valid integer value"); },
         "'x' is not a valid integer value"},
        {"std::runtime_error", [] { throw std::runtime_error("disco pieno"); }, "disco pieno"},
        {"unknown type", [] { throw 42; }, "Unknown exception"},
        {"EAbort", [] { Abort(); }, nullptr},
    };
    return cases;
}

// Sees what the application does with a handled exception: the boxes through
// the modal hook, or the calls of OnException when `handler` is set; puts
// OnException back when it goes.
struct ExceptionWitness {
    std::vector<TModalRequest> boxes;
    std::vector<std::pair<TObject*, AnsiString>> handled;
    // Modal forms run the Qt form's loop.
    TModalHookScope responder{[this](TModalRequest& r) {
        // A modal form is no error box. It is passed on to the Qt hook so that a test can call
        // ShowModal while a witness is in place, and it is not recorded.
        if (r.Kind == mkForm) return vcltest::QtModalHook()(r);
        boxes.push_back(r);
        return IDOK;
    }};
    explicit ExceptionWitness(bool handler) {
        if (handler)
            Application->OnException = [this](TObject* sender, Exception* e) {
                handled.emplace_back(sender, e->Message());
            };
    }
    ~ExceptionWitness() { Application->OnException = nullptr; }
    ExceptionWitness(const ExceptionWitness&) = delete;
    ExceptionWitness& operator=(const ExceptionWitness&) = delete;

    // One handling of c, as seen with or without OnException.
    void Expect(const Raised& c, bool handler, TObject* sender, const std::string& where) const {
        const std::string label = where + ", " + c.what + (handler ? ", OnException" : ", box");
        // An EAbort has no text and must leave no trace in either list; anything else leaves
        // exactly one entry.
        const std::size_t expected = c.text ? 1 : 0;
        if (handler) {
            EXPECT_TRUE(boxes.empty()) << label;
            // The list for the route not taken must be empty. The size is asserted before the
            // first entry is read, so a missing record ends the check and nothing is read past the
            // end.
            ASSERT_EQ(handled.size(), expected) << label;
            if (!c.text) return;
            EXPECT_EQ(handled[0].first, sender) << label;
            EXPECT_EQ(handled[0].second, c.text) << label;
        } else {
            EXPECT_TRUE(handled.empty()) << label;
            ASSERT_EQ(boxes.size(), expected) << label;
            if (!c.text) return;
            EXPECT_EQ(boxes[0].Kind, mkMessageBox) << label;
            EXPECT_EQ(boxes[0].Text, c.text) << label;
            EXPECT_EQ(boxes[0].Flags & MB_ICONMASK, MB_ICONSTOP) << label;
            EXPECT_EQ(boxes[0].Flags & MB_TYPEMASK, MB_OK) << label;
        }
    }
};

} // namespace

TEST(Application, HandleExceptionGoesToOnExceptionOrToTheErrorBox) {
    TForm sender(nullptr);
    for (bool handler : {false, true})
        for (const Raised& c : RaisedCases()) {
            ExceptionWitness witness(handler);
            // HandleException is not handed the exception: it finds the one being handled, so it
            // has to be called inside the catch block. Catching everything lets the thrown int 42
            // get there too, where it is reported as Unknown exception.
            try {
                c.raise();
            } catch (...) {
                Application->HandleException(&sender);
            }
            witness.Expect(c, handler, &sender, "called in a catch block");
        }
}

TEST(Application, HandleExceptionOutsideACatchBlockDoesNothing) {
    ExceptionWitness witness(false);
    // No exception is being handled at this point, so there is nothing to show and no box may
    // appear.
    Application->HandleException(Application);
    EXPECT_TRUE(witness.boxes.empty());
}

namespace {

// A left click that the loop delivers: a zero-time timer presses and
// releases the button on the control, as a user's hand would.
void QueueClick(TControl* control) {
    QTimer::singleShot(0, [control] {
        vcltest::SendMouse(control, QEvent::MouseButtonPress, 5, 5);
        vcltest::SendMouse(control, QEvent::MouseButtonRelease, 5, 5);
    });
}

// A shown form whose button's OnClick, F12 action and edit's OnChange raise c.
struct RaisingForm {
    TForm form{nullptr};
    TButton* button = NewComponent<TButton>(&form, "Raises", &form);
    TActionList* actions = NewComponent<TActionList>(&form, "Actions");
    TAction* action = NewComponent<TAction>(&form, "RaisesToo");
    TEdit* edit = NewComponent<TEdit>(&form, "RaisesOnChange", &form);
    explicit RaisingForm(const Raised& c) {
        button->OnClick = [&c](TObject*) { c.raise(); };
        edit->SetTop(40);
        edit->OnChange = [&c](TObject*) { c.raise(); };
        action->SetActionList(actions);
        action->SetShortCut(VK_F12);
        action->OnExecute = [&c](TObject*) { c.raise(); };
        form.Show();
    }
    // Hides the form while its controls and handlers are still whole.
    ~RaisingForm() { form.Hide(); }
    RaisingForm(const RaisingForm&) = delete;
    RaisingForm& operator=(const RaisingForm&) = delete;
};

// The ways a handler runs from the loop, each queued to run inside the next
// loop, and the sender the handling names.
struct Way {
    const char* what;
    // Only posts the event; nothing is raised until a loop runs. The form passed in must live
    // until then.
    std::function<void(RaisingForm&)> queue;
    // The object expected as Sender in OnException. For a click or typing it is the control
    // itself, for a short cut it is the form and not the action.
    std::function<TObject*(RaisingForm&)> sender;
};

const std::vector<Way>& Ways() {
    static const std::vector<Way> ways = {
        {"click", [](RaisingForm& f) { QueueClick(f.button); },
         [](RaisingForm& f) -> TObject* { return f.button; }},
        {"action short cut",
         [](RaisingForm& f) {
             QTimer::singleShot(0, [&f] {
                 // A short cut is looked up from the control that has the focus in the active
                 // window, so both are arranged before the key is sent.
                 QApplication::setActiveWindow(f.form.Widget());
                 f.button->SetFocus();
                 QTest::keyClick(f.button->Widget(), Qt::Key_F12);
             });
         },
         [](RaisingForm& f) -> TObject* { return &f.form; }},
        // OnChange comes from the widget's signal, inside Qt's handling of the key.
        {"typing",
         [](RaisingForm& f) {
             QTimer::singleShot(0, [&f] { vcltest::SendKey(f.edit, Qt::Key_A, "a"); });
         },
         [](RaisingForm& f) -> TObject* { return f.edit; }},
    };
    return ways;
}

} // namespace

TEST(Application, AnExceptionInAHandlerIsHandledAndProcessMessagesGoesOn) {
    for (const Way& way : Ways())
        for (bool handler : {false, true})
            for (const Raised& c : RaisedCases()) {
                // Built anew for each of the 24 combinations (3 ways, 2 kinds of handling, 4
                // exceptions), so the witness sees one handling and the form has no history. The
                // witness is declared second and goes first, putting the hooks back while the form
                // still exists.
                RaisingForm f(c);
                ExceptionWitness witness(handler);
                int later = 0;
                way.queue(f);
                // Queued behind the event that raises. It runs only if the exception was dealt
                // with at that event and did not end the processing of the queue.
                QTimer::singleShot(0, [&] { ++later; });
                Application->ProcessMessages();
                EXPECT_EQ(later, 1) << way.what << ", " << c.what << ": the next event ran";
                EXPECT_TRUE(f.form.Visible()) << way.what << ", " << c.what;
                witness.Expect(c, handler, way.sender(f), way.what);
            }
}

TEST(Application, AnExceptionInAHandlerLeavesTheModalFormRunning) {
    for (bool handler : {false, true})
        for (const Raised& c : RaisedCases()) {
            Dialog d;
            auto* raises = NewComponent<TButton>(&d.form, "Raises", &d.form);
            raises->SetTop(40);
            raises->OnClick = [&c](TObject*) { c.raise(); };
            // Needed with either kind of handling, because its hook is also what runs the modal
            // loop for ShowModal.
            ExceptionWitness witness(handler);
            // Both clicks wait in the queue before the loop starts. The first raises; the second
            // can give mrOk only if the loop is still running after that.
            QueueClick(raises);
            QueueClick(d.ok);
            EXPECT_EQ(d.form.ShowModal(), mrOk) << c.what << ": OK still answers";
            witness.Expect(c, handler, raises, "modal loop");
        }
}

TEST(Application, WithNoLoopRunningTheExceptionReachesTheCodeThatSentTheEvent) {
    TForm form(nullptr);
    form.OnClose = [](TObject*, TCloseAction&) { throw EConvertError("chiusura rifiutata"); };
    form.Show();
    ExceptionWitness witness(false);
    QCloseEvent close;
    // The event is sent directly and no loop is running, so the exception travels back through
    // sendEvent to this line. It is neither boxed nor swallowed, and the close it interrupted
    // leaves the form visible.
    EXPECT_THROW(QCoreApplication::sendEvent(form.Widget(), &close), EConvertError);
    EXPECT_TRUE(witness.boxes.empty());
    EXPECT_TRUE(form.Visible());
    // Taken off before the form is hidden and destroyed, so that nothing more is thrown on the way
    // out.
    form.OnClose = nullptr;
    form.Hide();
}

namespace {
// Set by the test that starts the child and looked for by the test that runs in it, so that in an
// ordinary run the latter skips itself.
constexpr const char* kRunChild = "NIMBRA_VCL_RUN_CHILD";
} // namespace

// Run ends once in a process, so its test runs in a child of its own.
TEST(Application, RunHandlesExceptionsInHandlersAndEndsWhenTheMainFormCloses) {
    // Set before the child is started, so that the child inherits it, and put back when the test
    // ends.
    const testsupport::EnvScope child(kRunChild, "1");
    // The text is the full name of the test below and has to change with it. The child's exit code
    // 0 means that its checks passed.
    EXPECT_EQ(testsupport::RunSelf("ApplicationChild.RunGoesOnAfterEachException"), 0);
}

TEST(ApplicationChild, RunGoesOnAfterEachException) {
    if (!std::getenv(kRunChild)) GTEST_SKIP() << "runs as the child of Application.RunHandles...";
    TForm* main = nullptr;
    Application->CreateForm(main);
    auto* button = NewComponent<TButton>(main, "Raises", main);
    // Two kinds of handling times four exceptions make eight clicks. The pointers lead into the
    // static list of RaisedCases.
    std::vector<std::pair<bool, const Raised*>> plan;
    for (bool handler : {false, true})
        for (const Raised& c : RaisedCases())
            plan.emplace_back(handler, &c);
    // Number of clicks posted so far, so the click under way is plan[next - 1]. The first step has
    // no witness and posts click 0; the ninth checks click 7, finds next at 8 and closes the form.
    std::size_t next = 0;
    std::unique_ptr<ExceptionWitness> witness;
    button->OnClick = [&](TObject*) { plan[next - 1].second->raise(); };
    // Each step checks the click before it, then posts the next click and
    // itself behind it; the last one closes the main form.
    std::function<void()> step = [&] {
        if (witness) {
            const auto [handler, c] = plan[next - 1];
            witness->Expect(*c, handler, button, "Run");
            EXPECT_TRUE(main->Visible()) << c->what;
            // The old witness must go before the new one is made. In a plain assignment the new
            // one would set OnException first, and the old one's destructor would then clear it.
            witness.reset();
        }
        if (next == plan.size()) {
            main->Close();
            return;
        }
        witness = std::make_unique<ExceptionWitness>(plan[next++].first);
        QueueClick(button);
        // Behind the click, so the check finds the exception already handled.
        QTimer::singleShot(0, step);
    };
    // The first step waits for the main form to be shown, and from there the chain runs inside the
    // loop of Run.
    main->OnShow = [&](TObject*) { QTimer::singleShot(0, step); };
    Application->Run();
    EXPECT_EQ(next, plan.size()) << "Run ended only when the main form closed";
    EXPECT_FALSE(witness);
    delete main;
}

TEST(Form, BeepGoesToTheBeepHookWhileOneIsInstalled) {
    int beeps = 0;
    // SetBeepHook returns the hook it replaces. It is kept for putting back, since the new hook
    // refers to a local counter and may not outlast this test.
    TBeepHook previous = SetBeepHook([&] { ++beeps; });
    Beep();
    Beep();
    EXPECT_EQ(beeps, 2);
    TBeepHook mine = SetBeepHook(std::move(previous));
    ASSERT_TRUE(mine);
    // Called directly, with the former hook already back in place, to show that the function
    // returned is the very one that counts.
    mine();
    EXPECT_EQ(beeps, 3) << "the hook handed back is the one installed";
}

TEST(Form, TheMainMenuBarSitsAboveTheAlignedControls) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 400, 300);
    auto* menu = new TMainMenu(&form);
    auto* file = new TMenuItem(&form);
    file->SetCaption("&File");
    menu->Items()->Add(file);
    auto* open = new TMenuItem(&form);
    open->SetCaption("Apri");
    file->Add(open);
    auto* top = new TButton(&form);
    top->SetParent(&form);
    top->SetAlign(alTop);
    top->SetHeight(30);
    // Set after the button was aligned, so the bar has to push down a control that already had its
    // place.
    form.SetMenu(menu);
    QMenuBar* bar = form.MenuBar();
    ASSERT_NE(bar, nullptr);
    const int barHeight = bar->sizeHint().height();
    EXPECT_GT(barHeight, 0);
    // The bar takes the full client width of 400 and the height Qt suggests for it, whatever the
    // font makes that.
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 400, barHeight));
    EXPECT_EQ(top->Top(), barHeight) << "the first aligned control starts below the bar";
    ASSERT_EQ(bar->actions().size(), 1);
    EXPECT_EQ(bar->actions()[0]->text(), "&File");

    // The menu is filled as it opens, with the items present then.
    QMenu* sub = bar->actions()[0]->menu();
    ASSERT_NE(sub, nullptr);
    // The signal is sent by hand, which fills the menu without opening a popup that would wait for
    // a user.
    emit sub->aboutToShow();
    ASSERT_EQ(sub->actions().size(), 1);
    EXPECT_EQ(sub->actions()[0]->text(), "Apri");

    // Taking the menu away removes the bar and gives its strip back to the aligned controls.
    form.SetMenu(nullptr);
    EXPECT_EQ(form.MenuBar(), nullptr);
    EXPECT_EQ(top->Top(), 0);
}

TEST(Form, ActionShortCutsRunFromAnyControlOfTheShownForm) {
    TForm form(nullptr);
    form.SetBounds(0, 0, 300, 200);
    auto* list = new TActionList(&form);
    auto* next = new TAction(&form);
    next->SetActionList(list);
    next->SetShortCut(VK_F12);
    auto* first = new TAction(&form);
    first->SetActionList(list);
    // Key and modifier are joined in one value, and the match is exact: F11 without Ctrl must not
    // run this action.
    first->SetShortCut(scCtrl | VK_F11);
    int nexts = 0, firsts = 0;
    next->OnExecute = [&](TObject*) { ++nexts; };
    first->OnExecute = [&](TObject*) { ++firsts; };
    auto* button = new TButton(&form);
    // The button has no handler for either key, so whatever runs comes from the form's action
    // list.
    button->SetParent(&form);
    form.Show();
    QApplication::setActiveWindow(form.Widget());
    button->SetFocus();
    QTest::keyClick(button->Widget(), Qt::Key_F12);
    QTest::keyClick(button->Widget(), Qt::Key_F11, Qt::ControlModifier);
    QTest::keyClick(button->Widget(), Qt::Key_F11); // no action has F11 alone
    EXPECT_EQ(nexts, 1);
    EXPECT_EQ(firsts, 1);
    form.Hide();
}

namespace {

// A dialog whose tab order is not the order its controls were made in: a
// name, a panel holding the address and the notes, then OK (the default
// button), Cancel (the cancel button) and Apply; on the panel, controls Tab
// passes over: a disabled one, a hidden one, one without TabStop.
struct KeyDialog {
    // Comes first because the initialisers below pass its address as owner. The controls are
    // created in a different order from the tab order, so a walk in creation order would fail the
    // tab test.
    TForm form{nullptr};
    TButton* ok = new TButton(&form);
    TButton* cancel = new TButton(&form);
    TButton* apply = new TButton(&form);
    TEdit* name = new TEdit(&form);
    TPanel* panel = new TPanel(&form);
    TMemo* notes = new TMemo(&form);
    TEdit* off = new TEdit(&form);
    TEdit* address = new TEdit(&form);
    TEdit* unseen = new TEdit(&form);
    TEdit* noStop = new TEdit(&form);
    // Each button adds its name and a space, so a double click or a second button would show in
    // the text.
    std::string clicked;  // the buttons clicked, in order
    // Written as character codes with a space after each, so that keys without a visible sign can
    // be compared: a space bar press gives "32 ".
    std::string nameKeys; // the characters that reached the name
    KeyDialog() {
        form.SetBounds(0, 0, 400, 300);
        const std::pair<TWinControl*, const char*> names[] = {
            {ok, "ok"},         {cancel, "cancel"}, {apply, "apply"}, {name, "name"},
            {panel, "panel"},   {notes, "notes"},   {off, "off"},     {address, "address"},
            {unseen, "unseen"}, {noStop, "noStop"},
        };
        // FindComponent and FocusedName work with these names, which is what lets the case tables
        // use plain words.
        for (const auto& [control, text] : names)
            control->SetName(text);
        int top = 0;
        for (TWinControl* c : std::initializer_list<TWinControl*>{ok, cancel, apply, name, panel}) {
            c->SetParent(&form);
            c->SetBounds(10, top += 30, 100, 25);
        }
        panel->SetBounds(150, 10, 240, 280);
        top = 0;
        for (TWinControl* c :
             std::initializer_list<TWinControl*>{notes, off, address, unseen, noStop}) {
            c->SetParent(panel);
            c->SetBounds(10, top += 40, 200, 30);
        }
        // Parents are set in the order OK, Cancel, Apply, name, panel. Moving the name to 0 and
        // the panel to 1 shifts the rest back, giving name, panel, OK, Cancel, Apply.
        name->SetTabOrder(0);
        panel->SetTabOrder(1);   // then OK, Cancel, Apply
        // The same move on the panel: address comes before the notes, though it was added two
        // places after them.
        address->SetTabOrder(0); // then the notes and those Tab passes over
        off->SetEnabled(false);
        unseen->SetVisible(false);
        noStop->SetTabStop(false);
        ok->SetDefault(true);
        ok->SetModalResult(mrOk);
        cancel->SetCancel(true);
        cancel->SetModalResult(mrCancel);
        // Apply has no ModalResult, so a click on it shows up in clicked and leaves the form's
        // result at mrNone.
        for (TButton* b : {ok, cancel, apply})
            b->OnClick = [this, b](TObject*) { clicked += b->Name().Str() + " "; };
        name->OnKeyPress = [this](TObject*, char& key) {
            // The cast keeps characters above 127 from being written as negative numbers.
            nameKeys += std::to_string(static_cast<unsigned char>(key)) + " ";
        };
    }
    void Show() {
        form.Show();
        // Without an active window Qt reports no focus widget, and TypeKey would have nowhere to
        // send its keys.
        QApplication::setActiveWindow(form.Widget());
    }
    ~KeyDialog() { form.Hide(); }
};

// Presses and releases key where the focus is, as a person types.
void TypeKey(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, static_cast<Qt::Key>(key), modifiers);
}

// Goes through the components the form owns, which includes those placed on the panel, and gives
// the name of the first one with the focus. Components that cannot take the focus, such as
// actions, fail the cast and are passed over.
std::string FocusedName(KeyDialog& d) {
    for (int i = 0; i < d.form.ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TWinControl*>(d.form.Components(i)); c && c->Focused())
            return c->Name().Str();
    return "(none)";
}

} // namespace

TEST(Form, TabAndShiftTabFollowTheTabOrder) {
    // Six steps forward and six back, each a full round through the six controls that Tab stops
    // at.
    struct Case {
        const char* from;
        int key;
        const char* to;
    } cases[] = {
        {"name", Qt::Key_Tab, "address"}, // into the panel, at its first in tab order
        {"address", Qt::Key_Tab, "notes"},
        {"notes", Qt::Key_Tab, "ok"}, // disabled, hidden and no-TabStop passed over
        {"ok", Qt::Key_Tab, "cancel"},
        {"cancel", Qt::Key_Tab, "apply"},
        {"apply", Qt::Key_Tab, "name"}, // round to the first
        {"name", Qt::Key_Backtab, "apply"},
        {"apply", Qt::Key_Backtab, "cancel"},
        {"cancel", Qt::Key_Backtab, "ok"},
        {"ok", Qt::Key_Backtab, "notes"},
        {"notes", Qt::Key_Backtab, "address"},
        {"address", Qt::Key_Backtab, "name"},
    };
    KeyDialog d;
    d.Show();
    for (const Case& c : cases) {
        dynamic_cast<TWinControl*>(d.form.FindComponent(c.from))->SetFocus();
        // Makes sure the starting point is right, so that a failure further down is about the key
        // and not about SetFocus.
        ASSERT_EQ(FocusedName(d), c.from);
        // Qt reports Shift+Tab as a key of its own, Backtab, with the Shift modifier still set, so
        // both are sent.
        const Qt::KeyboardModifiers shift =
            c.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
        TypeKey(c.key, shift);
        EXPECT_EQ(FocusedName(d), c.to) << (shift ? "Shift+Tab" : "Tab") << " from " << c.from;
    }
    // A control turned off on the way is passed over as well.
    d.cancel->SetEnabled(false);
    d.ok->SetFocus();
    TypeKey(Qt::Key_Tab);
    EXPECT_EQ(FocusedName(d), "apply");
    EXPECT_TRUE(d.clicked.empty()) << "Tab clicks nothing";
}

TEST(Form, EnterEscapeAndSpaceDoWhatTheirButtonsDo) {
    struct Case {
        const char* what;
        std::function<void(KeyDialog&)> prepare; // puts the focus somewhere
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* clicked;
        TModalResult result;
        // Empty where a button or the memo used the key. A code here means the key went on to the
        // edit as an ordinary character, 13 for Enter and 27 for Escape.
        const char* nameKeys; // what the name's OnKeyPress saw
    } cases[] = {
        {"Enter in an edit", [](KeyDialog& d) { d.name->SetFocus(); }, Qt::Key_Return,
         Qt::NoModifier, "ok ", mrOk, ""},
        {"Enter of the keypad", [](KeyDialog& d) { d.name->SetFocus(); }, Qt::Key_Enter,
         Qt::KeypadModifier, "ok ", mrOk, ""},
        {"Escape in an edit", [](KeyDialog& d) { d.name->SetFocus(); }, Qt::Key_Escape,
         Qt::NoModifier, "cancel ", mrCancel, ""},
        // A button with the focus is the one Enter clicks.
        {"Enter on another button", [](KeyDialog& d) { d.apply->SetFocus(); }, Qt::Key_Return,
         Qt::NoModifier, "apply ", mrNone, ""},
        {"Enter on the cancel button", [](KeyDialog& d) { d.cancel->SetFocus(); }, Qt::Key_Return,
         Qt::NoModifier, "cancel ", mrCancel, ""},
        {"Escape on another button", [](KeyDialog& d) { d.apply->SetFocus(); }, Qt::Key_Escape,
         Qt::NoModifier, "cancel ", mrCancel, ""},
        // Space clicks the button with the focus, and only that one.
        {"Space on a button", [](KeyDialog& d) { d.apply->SetFocus(); }, Qt::Key_Space,
         Qt::NoModifier, "apply ", mrNone, ""},
        {"Space on the default button", [](KeyDialog& d) { d.ok->SetFocus(); }, Qt::Key_Space,
         Qt::NoModifier, "ok ", mrOk, ""},
        {"Space in an edit", [](KeyDialog& d) { d.name->SetFocus(); }, Qt::Key_Space,
         Qt::NoModifier, "", mrNone, "32 "},
        // A memo that takes Enter for its line breaks keeps both keys.
        {"Enter in a memo", [](KeyDialog& d) { d.notes->SetFocus(); }, Qt::Key_Return,
         Qt::NoModifier, "", mrNone, ""},
        {"Escape in a memo", [](KeyDialog& d) { d.notes->SetFocus(); }, Qt::Key_Escape,
         Qt::NoModifier, "", mrNone, ""},
        {"Enter in a memo without WantReturns",
         [](KeyDialog& d) {
             // With WantReturns off the memo no longer claims Enter, which then reaches the
             // default button as it does from an edit.
             d.notes->SetWantReturns(false);
             d.notes->SetFocus();
         },
         Qt::Key_Return, Qt::NoModifier, "ok ", mrOk, ""},
        // Otherwise the key is the control's.
        {"Shift+Enter", [](KeyDialog& d) { d.name->SetFocus(); }, Qt::Key_Return, Qt::ShiftModifier,
         "", mrNone, "13 "},
        {"Enter with the default button disabled",
         [](KeyDialog& d) {
             // A disabled default button is not clicked, so Enter is left to the edit.
             d.ok->SetEnabled(false);
             d.name->SetFocus();
         },
         Qt::Key_Return, Qt::NoModifier, "", mrNone, "13 "},
        {"Escape without a cancel button",
         [](KeyDialog& d) {
             d.cancel->SetCancel(false);
             d.name->SetFocus();
         },
         Qt::Key_Escape, Qt::NoModifier, "", mrNone, "27 "},
    };
    for (const Case& c : cases) {
        // A new dialog for each row, because the modal result, the recorded text and the flags
        // that some rows change would carry over.
        KeyDialog d;
        d.Show();
        c.prepare(d);
        TypeKey(c.key, c.modifiers);
        EXPECT_EQ(d.clicked, c.clicked) << c.what;
        // The form is shown but not modal here; a button's ModalResult is stored on its form all
        // the same.
        EXPECT_EQ(d.form.ModalResult(), c.result) << c.what;
        EXPECT_EQ(d.nameKeys, c.nameKeys) << c.what;
    }
    // The table shows only that no button was clicked. This last dialog checks that Enter really
    // went into the memo, as a CR LF pair.
    KeyDialog d;
    d.Show();
    d.notes->SetFocus();
    TypeKey(Qt::Key_Return);
    EXPECT_EQ(d.notes->Text(), "\r\n") << "the memo broke the line";
}

// A held Space repeats its presses (X11 pairs each with a release marked as
// a repeat): the button is clicked once, when the key is let go; the repeats
// reach no OnKeyUp.
TEST(Form, AHeldSpaceClicksOnceOnItsRelease) {
    KeyDialog d;
    d.Show();
    int keyUps = 0;
    d.apply->OnKeyUp = [&keyUps](TObject*, WORD&, TShiftState) { ++keyUps; };
    d.apply->SetFocus();
    QWidget* w = d.apply->Widget();
    // Builds the events by hand in order to set the repeat mark that tells a held key from one
    // pressed again.
    auto send = [w](QEvent::Type type, bool repeat) {
        QKeyEvent e(type, Qt::Key_Space, Qt::NoModifier, " ", repeat);
        QCoreApplication::sendEvent(w, &e);
    };
    // One real press, three pairs of repeated release and press, then one real release below: four
    // releases in all, of which just the last may click the button and reach OnKeyUp.
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(d.clicked, "") << "nothing before the key is let go";
    send(QEvent::KeyRelease, false);
    EXPECT_EQ(d.clicked, "apply ");
    EXPECT_EQ(keyUps, 1);
}

TEST(Form, EnterAndEscapeAnswerAModalDialog) {
    TModalHookScope qt(vcltest::QtModalHook());
    const std::pair<int, TModalResult> cases[] = {{Qt::Key_Return, mrOk},
                                                  {Qt::Key_Escape, mrCancel}};
    for (const auto& [key, result] : cases) {
        KeyDialog d;
        // A plain copy, because a structured binding cannot be captured by a lambda in C++17.
        const int typed = key;
        // Typed through the event loop, as a user's keys arrive; a dialog the
        // key left open is closed, so nothing waits.
        QTimer::singleShot(0, [&d, typed] {
            QApplication::setActiveWindow(d.form.Widget());
            d.name->SetFocus();
            TypeKey(typed);
            if (d.form.ModalResult() == mrNone) d.form.Close();
        });
        EXPECT_EQ(d.form.ShowModal(), result) << typed;
        // Exactly one button must have been clicked; a dialog closed by the fallback above would
        // leave this text empty.
        EXPECT_EQ(d.clicked, result == mrOk ? "ok " : "cancel ") << typed;
        EXPECT_FALSE(d.form.Visible());
    }
}

TEST(Form, OwnerFormCenterCentresOnTheOwnersForm) {
    TForm owner(nullptr);
    owner.SetBounds(100, 50, 600, 400);
    owner.Show();
    auto* dialog = new TForm(&owner);
    dialog->SetBounds(0, 0, 200, 100);
    // The place is worked out when the dialog is shown, so the owner already has its bounds by
    // then.
    dialog->SetPosition(poOwnerFormCenter);
    dialog->Show();
    // 100 + 200 puts the left edge at 300, and 50 + 150 the top at 200.
    EXPECT_EQ(dialog->Left(), 100 + (600 - 200) / 2);
    EXPECT_EQ(dialog->Top(), 50 + (400 - 100) / 2);
    dialog->Hide();
    owner.Hide();

    TForm alone(nullptr); // no owner form: the screen
    alone.SetBounds(0, 0, 200, 100);
    alone.SetPosition(poOwnerFormCenter);
    alone.Show();
    EXPECT_EQ(alone.Left(), (Screen->Width() - 200) / 2);
    alone.Hide();
}

TEST(Form, WithoutAnOwnerFormTheDialogCentresOnTheMainForm) {
    // A form made by CreateForm is owned by the application object.
    TForm* main = nullptr;
    TForm* dialog = nullptr;
    // Created first so that it becomes the main form, which the dialog falls back on because its
    // owner, the application, is not a form.
    Application->CreateForm(main);
    ASSERT_EQ(Application->MainForm(), main);
    main->SetBounds(40, 30, 500, 300);
    main->Show();
    Application->CreateForm(dialog);
    dialog->SetBounds(0, 0, 100, 100);
    dialog->SetPosition(poOwnerFormCenter);
    dialog->Show();
    // The centre is that of the main form and not of the screen: 40 + 200 is 240, and 30 + 100 is
    // 130.
    EXPECT_EQ(dialog->Left(), 40 + (500 - 100) / 2);
    EXPECT_EQ(dialog->Top(), 30 + (300 - 100) / 2);
    dialog->Hide();
    main->Hide();
    // The dialog goes first and the main form last, which leaves Application without a main form
    // for the tests that follow.
    delete dialog;
    delete main;
}
