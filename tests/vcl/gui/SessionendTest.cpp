// A request to stop from outside the windows closes the main form as its
// close button does; Run ends once in a process, so each case runs Run in a
// child of its own, which starts with the signals' own actions.
#include "platform/vcl/gui/Sessionend.h"

#include "platform/vcl/gui/Forms.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/gui/Environment.h"

#include <QApplication>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr const char* kChild = "NIMBRA_SESSION_END_CHILD";
constexpr const char* kSignal = "NIMBRA_SESSION_END_SIGNAL";

volatile std::sig_atomic_t gOwnHandlerRan = 0;
void OwnHandler(int) {
    gOwnHandlerRan = 1;
}

sighandler_t HandlerOf(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler;
}

} // namespace

TEST(SessionEnd, EachSignalClosesTheMainFormOnceAndRunReturns) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const testsupport::EnvScope child(kChild, "1");
        const testsupport::EnvScope which(kSignal, std::to_string(signal).c_str());
        EXPECT_EQ(testsupport::RunSelf("SessionEndChild.ASignalClosesTheMainForm"), 0) << signal;
    }
}

TEST(SessionEnd, ABoxOpenWhenTheSignalComesAnswersItsDefaultAndTheCloseComesAfter) {
    const testsupport::EnvScope child(kChild, "1");
    EXPECT_EQ(testsupport::RunSelf("SessionEndChild.ABoxOpenAtTheSignalTakesItsDefault"), 0);
}

// As found: a question whose default is Yes, open at the signal, was
// answered Yes, and the close asked again and waited; it took three signals
// to end the program. One signal: every box takes the way Escape takes, the
// one open and those the close asks.
TEST(SessionEnd, OneSignalEndsItAndEveryBoxTakesTheWayEscapeTakes) {
    const testsupport::EnvScope child(kChild, "1");
    EXPECT_EQ(testsupport::RunSelf("SessionEndChild.EveryBoxTakesTheWayEscapeTakes"), 0);
}

TEST(SessionEnd, EscapeAnswersCancelAbortNoOrTheOnlyButton) {
    const struct {
        int flags, escape;
    } boxes[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDABORT},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_YESNO, IDNO},
        {MB_RETRYCANCEL, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCANCEL},
    };
    for (const auto& b : boxes)
        EXPECT_EQ(MessageBoxEscape(b.flags), b.escape) << b.flags;
}

TEST(SessionEnd, OutsideItsLifeTheSignalsKeepTheirOwnActions) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        const sighandler_t before = std::signal(signal, OwnHandler);
        {
            int requests = 0;
            const TSessionEnd end([&] { ++requests; });
            EXPECT_NE(HandlerOf(signal), OwnHandler) << signal;
            std::raise(signal);
            // The request comes from the event loop, never from the handler.
            EXPECT_EQ(requests, 0) << signal;
            // The byte is in the pipe already: a few turns of the loop read it.
            for (int i = 0; i < 1000 && requests == 0; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(requests, 1) << signal;
            EXPECT_EQ(gOwnHandlerRan, 0) << signal;
        }
        EXPECT_EQ(HandlerOf(signal), OwnHandler) << signal;
        std::signal(signal, before);
    }
}

TEST(SessionEndChild, ASignalClosesTheMainForm) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "runs as the child of SessionEnd.EachSignal...";
    const int signal = std::atoi(std::getenv(kSignal));
    TForm* main = nullptr;
    Application->CreateForm(main);
    int closes = 0;
    main->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    main->OnShow = [&](TObject*) { QTimer::singleShot(0, [signal] { std::raise(signal); }); };
    Application->Run();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(main->Visible());
    EXPECT_TRUE(Application->Terminated());
    delete main;
}

TEST(SessionEndChild, ABoxOpenAtTheSignalTakesItsDefault) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "runs as the child of SessionEnd.ABoxOpen...";
    // The real boxes of the layer, as the program shows them.
    const TModalHookScope qt(vcltest::QtModalHook());
    TForm* main = nullptr;
    Application->CreateForm(main);
    std::vector<std::string> steps;
    main->OnClose = [&](TObject*, TCloseAction&) { steps.push_back("close"); };
    main->OnShow = [&](TObject*) {
        QTimer::singleShot(0, [&] {
            // The signal comes while the question waits for its answer.
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            const int answer = Application->MessageBox("Cancello il condominio?", "Nimbra",
                                                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION);
            steps.push_back(answer == IDNO ? "no" : "yes");
        });
    };
    Application->Run();
    EXPECT_EQ(steps, (std::vector<std::string>{"no", "close"}));
    delete main;
}

TEST(SessionEndChild, EveryBoxTakesTheWayEscapeTakes) {
    if (!std::getenv(kChild)) GTEST_SKIP() << "runs as the child of SessionEnd.OneSignal...";
    // The real boxes of the layer, as the program shows them.
    const TModalHookScope qt(vcltest::QtModalHook());
    TForm* main = nullptr;
    Application->CreateForm(main);
    std::vector<std::string> steps;
    const auto ask = [&](const char* what, int flags) {
        const int answer = Application->MessageBox(what, "Nimbra", flags | MB_ICONQUESTION);
        steps.push_back(std::string(what) + (answer == IDNO       ? " no"
                                             : answer == IDCANCEL ? " annulla"
                                                                  : " si"));
    };
    main->OnClose = [&](TObject*, TCloseAction&) {
        ask("salvo?", MB_YESNO);
        ask("salvo con un altro nome?", MB_YESNOCANCEL);
        AnsiString name = "altro.dat";
        steps.push_back(InputQuery("Nimbra", "Nome?", name) ? "nome" : "nessun nome");
    };
    main->OnShow = [&](TObject*) {
        QTimer::singleShot(0, [&] {
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            ask("continuo?", MB_YESNO);
        });
    };
    Application->Run();
    EXPECT_EQ(steps, (std::vector<std::string>{"continuo? no", "salvo? no",
                                               "salvo con un altro nome? annulla", "nessun nome"}));
    EXPECT_FALSE(SessionEnding()) << "over once Run returns";
    delete main;
}
