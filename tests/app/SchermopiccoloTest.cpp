// The program on a small screen: the main window opens maximized when the
// screen has less room than its designed size, and the save dialogs, with
// the question they ask about a file that exists, fit the screen and speak
// Italian. The screens are Qt's offscreen ones of 800 x 600, 1024 x 768 and
// 1366 x 768, each in a process of its own (the program itself, or this test
// program started again with the suite ...Child), since a process has one
// set of screens. Pictures: "schermo-<size>-<what>.png" in the shots.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Nimbraentry.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Extctrls.h"
#include "remote/Zorvanclient.h"
#include "tests/app/Finestra.h"
#include "tests/app/Passi.h"
#include "tests/app/Qtmodale.h"
#include "tests/app/Schermo.h"
#include "tests/support/Childrun.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QTreeView>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

struct Misura {
    int width;
    int height;
    const char* name;
};
constexpr Misura kMisure[] = {
    {800, 600, "800x600"}, {1024, 768, "1024x768"}, {1366, 768, "1366x768"}};

// The size of the screen a child runs on, "<width>x<height>".
constexpr const char* kSchermo = "NIMBRA_TEST_SCHERMO";

QRect Globale(QWidget* widget) {
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

std::string Testo(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) +
           "x" + std::to_string(r.height());
}

} // namespace

// The decision by itself: the designed 1118 x 727 against a screen's free
// room. A laptop's 1366 x 768 holds it; less a desktop panel it does not.
TEST(SchermoPiccolo, TheWindowOpensMaximizedWhenEitherSideDoesNotFit) {
    const QSize designed(1118, 727);
    struct Case {
        QSize room;
        bool maximized;
    } cases[] = {
        {{800, 600}, true},    {{1024, 768}, true},  {{1366, 768}, false}, {{1366, 704}, true},
        {{1920, 1080}, false}, {{1118, 727}, false}, {{1117, 1080}, true}, {{1920, 726}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OpensMaximized(c.room, designed), c.maximized)
            << c.room.width() << "x" << c.room.height();
}

// The built program started on a screen of that size: its picture of the
// main window is the window as it opened, maximized within a small screen,
// at its designed size on one that holds it.
TEST(SchermoPiccolo, TheProgramOpensMaximizedOnlyOnAScreenSmallerThanItsWindow) {
    struct Case {
        Misura screen;
        bool maximized;
    } cases[] = {{kMisure[0], true}, {kMisure[2], false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.name);
        testsupport::TempDir dir;
        const std::string shot =
            testsupport::ShotPath(std::string("schermo-") + c.screen.name + "-programma.png");
        std::remove(shot.c_str());
        const std::string command =
            "env XDG_CONFIG_HOME='" + dir.File("config") + "' XDG_DATA_HOME='" + dir.File("data") +
            "' QT_QPA_PLATFORM='" + apptest::Schermo(dir, c.screen.width, c.screen.height) + "' '" +
            NIMBRA_PROGRAM + "' '-screenshot=" + shot + "' > '" + dir.File("output.txt") + "' 2>&1";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << testsupport::ReadWholeFile(dir.File("output.txt"));
        const QImage picture(QString::fromStdString(shot));
        ASSERT_FALSE(picture.isNull()) << shot;
        if (c.maximized) {
            // The whole screen less the window's frame, whatever the platform draws.
            EXPECT_LE(picture.width(), c.screen.width);
            EXPECT_LE(picture.height(), c.screen.height);
            EXPECT_GE(picture.width(), c.screen.width - 20);
            EXPECT_GE(picture.height(), c.screen.height - 40);
        } else {
            EXPECT_EQ(picture.width(), 1118);
            EXPECT_EQ(picture.height(), 727);
        }
    }
}

// Each size in a child of its own, on a screen of that size.
// One case a size: each child starts the whole window and takes seconds, and
// the sizes run side by side.
class SchermoPiccoloMisura : public ::testing::TestWithParam<Misura> {};

TEST_P(SchermoPiccoloMisura, TheWindowAndTheSaveDialogsFitEachSmallScreen) {
    const Misura& m = GetParam();
    SCOPED_TRACE(m.name);
    testsupport::TempDir dir;
    const testsupport::EnvScope platform("QT_QPA_PLATFORM",
                                         apptest::Schermo(dir, m.width, m.height).c_str());
    const testsupport::EnvScope size(kSchermo, m.name);
    EXPECT_EQ(testsupport::RunSelf("SchermoPiccoloChild.*"), 0);
}

INSTANTIATE_TEST_SUITE_P(Schermo, SchermoPiccoloMisura, ::testing::ValuesIn(kMisure),
                         [](const ::testing::TestParamInfo<Misura>& info) {
                             return std::string("s") + info.param.name;
                         });

namespace {

// The main window on the screen a parent asked for; skipped elsewhere.
class SchermoPiccoloChild : public apptest::Finestra {
protected:
    void SetUp() override {
        const char* size = std::getenv(kSchermo);
        if (!size) GTEST_SKIP() << "runs as a child of SchermoPiccolo";
        name_ = size;
        ASSERT_EQ(std::sscanf(size, "%dx%d", &screen_.rwidth(), &screen_.rheight()), 2) << size;
        Finestra::SetUp();
        Condominio();
    }

    // The screen's free room, checked to be the one the parent asked for.
    QRect Spazio() {
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        EXPECT_EQ(room.size(), screen_) << "the child's screen";
        return room;
    }
    // The shot's name for what at this size.
    std::string Scatto(const std::string& what) const {
        return "schermo-" + name_ + "-" + what + ".png";
    }

    std::string name_;
    QSize screen_;
};

// The texts a person reads on a window: its labels and buttons that show,
// each without the '&' of its key.
std::vector<std::string> Testi(QWidget* window) {
    std::vector<std::string> out;
    for (QLabel* l : window->findChildren<QLabel*>())
        if (l->isVisibleTo(window) && !l->text().isEmpty())
            out.push_back(l->text().remove('&').toStdString());
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(window) && !b->text().isEmpty())
            out.push_back(b->text().remove('&').toStdString());
    return out;
}

bool Contiene(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

std::string Elenco(const std::vector<std::string>& texts) {
    std::string out;
    for (const std::string& t : texts)
        out += "[" + t + "] ";
    return out;
}

// Qt's English texts of a file dialog and its question, none of which may show.
constexpr const char* kInglese[] = {"Save",       "Cancel",  "Open",           "Yes",
                                    "Look in:",   "Save As", "Files of type:", "File name:",
                                    "Detail View"};

using apptest::Passi;

} // namespace

// As the program starts on this screen (FitToScreen, then shown): maximized
// when it must be, and then its record bar and its page tabs, which were off
// a small screen at the designed size, lie within the screen.
TEST_F(SchermoPiccoloChild, TheMainWindowLiesWithinTheScreen) {
    const QRect room = Spazio();
    QWidget* window = w->Widget();
    const QSize designed(w->Width(), w->Height());
    FitToScreen(w.get());
    Application->ProcessMessages();
    EXPECT_EQ(window->isMaximized(), OpensMaximized(room.size(), designed));
    EXPECT_TRUE(room.contains(window->frameGeometry())) << Testo(window->frameGeometry());
    QTabBar* tabs = w->pag->Widget()->findChild<QTabBar*>();
    ASSERT_NE(tabs, nullptr);
    struct Parte {
        const char* what;
        QWidget* widget;
    } parts[] = {{"record bar", w->Find<TPageScroller>("PageScroller2")->Widget()},
                 {"page tabs", tabs}};
    // Each starts within reach: its left edge, top to bottom, on the screen
    // (the platform's frame may take a few pixels off the right).
    for (const Parte& p : parts) {
        const QRect r = Globale(p.widget);
        EXPECT_TRUE(room.contains(QRect(r.topLeft(), QSize(1, r.height()))))
            << p.what << " " << Testo(r);
    }
    Application->ProcessMessages();
    window->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath(Scatto("finestra"))));
}

// The record bar scrolls on a screen too low for its eight buttons: its
// arrow brings the last one, which deletes the record, whole into view,
// where a click reaches it and no arrow lies over it.
TEST_F(SchermoPiccoloChild, TheRecordBarsDeleteButtonIsReachedThroughItsArrow) {
    Spazio();
    FitToScreen(w.get());
    Application->ProcessMessages();
    auto* barra = w->Find<TPageScroller>("PageScroller2");
    auto* cancella = w->Find<TToolButton>("ToolButton16");
    ASSERT_NE(cancella, nullptr);
    QWidget* bottone = cancella->Widget();
    QWidget* vista = barra->Widget();
    const auto intero = [&] {
        const QRect r(bottone->mapTo(vista, QPoint(0, 0)), bottone->size());
        return vista->rect().contains(r);
    };
    for (int click = 0; click < 20 && !intero() && barra->Arrow(true)->isVisible(); ++click) {
        barra->Arrow(true)->click();
        Application->ProcessMessages();
    }
    ASSERT_TRUE(intero()) << "the delete button stays out of reach";
    const QPoint centro = bottone->mapTo(w->Widget(), bottone->rect().center());
    QWidget* sotto = w->Widget()->childAt(centro);
    EXPECT_TRUE(sotto == bottone || bottone->isAncestorOf(sotto))
        << "something lies over it: " << (sotto ? sotto->metaObject()->className() : "nothing");
    w->Widget()->grab().toImage().save(
        QString::fromStdString(testsupport::ShotPath(Scatto("cancella"))));
    // A click on it asks to delete the record, as the button says.
    script.answers = {IDNO};
    QTest::mouseClick(bottone, Qt::LeftButton);
    Application->ProcessMessages();
    ASSERT_EQ(script.messages.size(), 1u);
    EXPECT_EQ(script.messages[0].rfind("Cancello ", 0), 0u) << script.messages[0];
}

// "Esporta su file..." onto a file that exists: Qt's own dialog and its own
// question, Yes, and the page is written over the file. "Salva archivio..."
// onto another archive file: the dialog, the program's own question, No,
// the dialog again, cancelled; the file stays as it was.
TEST_F(SchermoPiccoloChild, TheSaveDialogsAndTheirQuestionFitAndSpeakItalian) {
    const QRect room = Spazio();
    w->cornice->MostraScheda(w->tbsCondomini);
    const TModalHookScope qt(apptest::QtModalHook());
    struct Case {
        const char* what;
        const char* action;
        const char* file;
        bool replaced; // Yes to the question, else No and the dialog cancelled
    } cases[] = {{"esporta", "actEsportaSuFile", "esporta.txt", true},
                 {"salva", "actSalva", "altro.dat", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = dir.File(c.file);
        testsupport::WriteWholeFile(file, "vecchio");
        // The dialog: Italian, within the screen; the file chosen and confirmed.
        auto dialogo = [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr) << modal->metaObject()->className();
            EXPECT_TRUE(room.contains(dialog->frameGeometry())) << Testo(dialog->frameGeometry());
            const std::vector<std::string> texts = Testi(dialog);
            EXPECT_TRUE(Contiene(texts, "Salva")) << Elenco(texts);
            EXPECT_TRUE(Contiene(texts, "Annulla")) << Elenco(texts);
            for (const char* english : kInglese)
                EXPECT_FALSE(Contiene(texts, english)) << english << ": " << Elenco(texts);
            EXPECT_NE(dialog->windowTitle().toStdString(), "Save As");
            // The size, type and date columns show what they hold whole.
            if (auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
                const QModelIndex first = list->model()->index(0, 0, list->rootIndex());
                for (int column = 1; first.isValid() && column < list->header()->count(); ++column) {
                    const QString shown = first.siblingAtColumn(column).data().toString();
                    EXPECT_GT(list->header()->sectionSize(column),
                              list->fontMetrics().horizontalAdvance(shown))
                        << "column " << column << ": " << shown.toStdString();
                }
            } else {
                ADD_FAILURE() << "no file list in the dialog";
            }
            dialog->grab().toImage().save(
                QString::fromStdString(testsupport::ShotPath(Scatto(c.what))));
            dialog->selectFile(QString::fromStdString(file));
            QTimer::singleShot(0, dialog, [dialog] { static_cast<QDialog*>(dialog)->accept(); });
        };
        // The question: Italian, the file's name in it, within the screen.
        auto domanda = [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr) << modal->metaObject()->className();
            EXPECT_TRUE(room.contains(box->frameGeometry())) << Testo(box->frameGeometry());
            const std::string question = box->text().toStdString();
            EXPECT_NE(question.find(c.file), std::string::npos) << question;
            EXPECT_NE(question.find("esiste gi"), std::string::npos) << question;
            const std::vector<std::string> texts = Testi(box);
            EXPECT_TRUE(Contiene(texts, "S\xC3\xAC")) << Elenco(texts);
            EXPECT_TRUE(Contiene(texts, "No")) << Elenco(texts);
            box->grab().toImage().save(QString::fromStdString(
                testsupport::ShotPath(Scatto(c.what + std::string("-domanda")))));
            for (QAbstractButton* b : box->buttons()) {
                const QString text = b->text().remove('&');
                if (text == (c.replaced ? QString::fromUtf8("S\xC3\xAC") : QString("No"))) {
                    QTimer::singleShot(0, b, [b] { b->click(); });
                    return;
                }
            }
            ADD_FAILURE() << "no button to answer";
        };
        std::deque<Passi::Passo> steps{dialogo, domanda};
        // A written export says so, naming the file.
        if (c.replaced && std::string(c.action) == "actEsportaSuFile")
            steps.push_back([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr) << modal->metaObject()->className();
                EXPECT_TRUE(room.contains(box->frameGeometry())) << Testo(box->frameGeometry());
                const std::string said = box->text().toStdString();
                EXPECT_EQ(said.rfind("Ho esportato ", 0), 0u) << said;
                EXPECT_NE(said.find(file), std::string::npos) << said;
                box->grab().toImage().save(QString::fromStdString(
                    testsupport::ShotPath(Scatto(c.what + std::string("-detto")))));
                QTimer::singleShot(0, box, [box] { box->accept(); });
            });
        if (!c.replaced)
            steps.push_back([](QWidget* modal) {
                QTimer::singleShot(0, modal, [modal] { static_cast<QDialog*>(modal)->reject(); });
            });
        Passi passi(std::move(steps));
        Azione(c.action);
        EXPECT_TRUE(passi.Finiti());
        const std::string content = testsupport::ReadWholeFile(file);
        if (c.replaced)
            EXPECT_NE(content.find("Aurora"), std::string::npos) << content;
        else
            EXPECT_EQ(content, "vecchio");
    }
}
