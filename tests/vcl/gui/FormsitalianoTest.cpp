// Qt's own texts in Italian while the application object lives: the
// standard dialogs' buttons and the file dialog's overwrite question, which
// a save dialog asks only with ofOverwritePrompt, as on Windows.
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/support/Hangbound.h"
#include "tests/support/Shots.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Environment.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QTreeView>
#include <ctime>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <utime.h>
#include <vector>

namespace {

// Qt's Italian translation, as the distribution installs it beside Qt.
QString Traduzione() {
    // Only the path is built here. The callers check that the file exists, to tell a missing
    // catalogue from a wrong text.
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm";
}

std::string SenzaTraduzione() {
    return "Qt's Italian translation " + Traduzione().toStdString() +
           " is not installed (Debian: qt6-translations-l10n): Qt's dialogs stay English";
}

TEST(FormsItaliano, QtsOwnTextsAreItalian) {
    // Without the catalogue, translate hands back its source text, so "Cancel" would come out as
    // "Cancel". The test is therefore skipped, not failed.
    if (!QFileInfo::exists(Traduzione())) GTEST_SKIP() << SenzaTraduzione();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Annulla");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save").toStdString(), "Salva");
    // Context and source text together are the lookup key and must match Qt's own exactly,
    // ampersand included. The ampersand marks the shortcut letter, and the translation carries its
    // own.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "File &name:").toStdString(),
              "&Nome del file:");
}

// The real dialog, asked to save onto a file that exists: with the option
// its question (Italian) comes, and No keeps the dialog open; without it
// the file is taken at once.
TEST(FormsItaliano, TheSaveDialogAsksAboutAFileThatExistsOnlyWithTheOption) {
    testsupport::TempDir dir;
    const std::string file = dir.File("esiste.dat");
    testsupport::WriteWholeFile(file, "x");
    TModalHookScope qt(vcltest::QtModalHook());
    // Both rounds use the same existing file, so the option alone makes the difference. With it, a
    // question is recorded and Execute gives false; without it, question stays empty and Execute
    // gives true.
    for (const bool ask : {true, false}) {
        SCOPED_TRACE(ask);
        TSaveDialog dialog(nullptr);
        dialog.SetFileName(file.c_str());
        dialog.SetOptions(ask ? TOpenOptions{ofOverwritePrompt, ofHideReadOnly}
                              : TOpenOptions{ofHideReadOnly});
        std::string question;
        // Queued before Execute because Execute blocks until the dialog closes. The timer fires
        // inside the dialog's own event loop, when the dialog is the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files) return;
            files->selectFile(QString::fromStdString(file));
            // The question, when it comes, runs inside accept: answered No.
            QTimer::singleShot(0, files, [&, files] {
                // In the round without the option no message box is open, so the cast gives null
                // and nothing happens. With files as the timer's context, the call is also dropped
                // if the dialog is destroyed first.
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text().toStdString();
                    box->done(QMessageBox::No);
                    // After No the file dialog is still open, and Execute would wait for ever. The
                    // reject is queued because this code still runs inside the question, which
                    // itself runs inside accept; both have to unwind first.
                    QTimer::singleShot(0, files, [files] { files->reject(); });
                }
            });
            // QFileDialog makes accept protected while QDialog has it public. The call through the
            // base is still virtual, so the file dialog's own check for an existing file runs.
            static_cast<QDialog*>(files)->accept();
        });
        const bool saved = dialog.Execute();
        EXPECT_EQ(saved, !ask);
        EXPECT_EQ(question.empty(), !ask) << question;
        // Only the wording depends on the catalogue, so the option's behaviour is tested even
        // where the translation is missing. The fragment searched for stops before the accented
        // letter.
        if (ask && QFileInfo::exists(Traduzione())) {
            EXPECT_NE(question.find("esiste gi"), std::string::npos) << question;
        }
    }
}

// Words Qt's dialogs show in English when nothing translates them.
const std::set<QString> kParoleInglesi = {
    "Folder",   "folder", "Unknown", "unknown", "document", "Document", "bytes",  "Dec",
    "Name",     "Size",   "Type",    "Kind",    "Date",     "Modified", "Save",   "Cancel",
    "Open",     "Look",   "Files",   "Back",    "Forward",  "Parent",   "Create", "New",
    "Rename",   "Delete", "Show",    "hidden",  "Detail",   "List",     "View",   "Drive",
    "Shortcut", "Print",  "Acrobat", "All",     "My"};

// Every text the dialog shows: title, labels, buttons, actions, lists, the
// headers and every cell of its file list, the places on its side.
std::vector<QString> TestiDelDialogo(QFileDialog& dialog) {
    // Empty and repeated texts are kept, since the caller only looks for forbidden words in each.
    // findChildren searches all levels and includes hidden widgets, so texts not on screen at the
    // moment are covered too.
    std::vector<QString> texts{dialog.windowTitle()};
    for (auto* label : dialog.findChildren<QLabel*>())
        texts.push_back(label->text());
    for (auto* button : dialog.findChildren<QAbstractButton*>())
        texts.insert(texts.end(), {button->text(), button->toolTip()});
    for (auto* action : dialog.findChildren<QAction*>())
        texts.insert(texts.end(), {action->text(), action->toolTip()});
    for (auto* combo : dialog.findChildren<QComboBox*>())
        for (int i = 0; i < combo->count(); ++i)
            texts.push_back(combo->itemText(i));
    for (auto* edit : dialog.findChildren<QLineEdit*>())
        texts.insert(texts.end(), {edit->text(), edit->placeholderText()});
    for (auto* view : dialog.findChildren<QAbstractItemView*>()) {
        QAbstractItemModel* model = view->model();
        if (!model) continue;
        // Rows are counted below the view's root, which in a file list is the folder shown; the
        // model's top level would be a different set of rows. Subfolders are not entered.
        const QModelIndex root = view->rootIndex();
        for (int c = 0; c < model->columnCount(root); ++c)
            texts.push_back(model->headerData(c, Qt::Horizontal).toString());
        for (int r = 0; r < model->rowCount(root); ++r)
            for (int c = 0; c < model->columnCount(root); ++c) {
                const QModelIndex cell = model->index(r, c, root);
                texts.insert(texts.end(),
                             {cell.data().toString(), cell.data(Qt::ToolTipRole).toString()});
            }
    }
    return texts;
}

// The row of the file list that shows name: its cells' texts.
std::vector<std::string> Riga(QTreeView& list, const QString& name) {
    QAbstractItemModel* model = list.model();
    const QModelIndex root = list.rootIndex();
    // The row is found by the exact text of its first column. A name not listed yet gives an empty
    // vector, which lets a caller ask again until the row appears.
    for (int r = 0; r < model->rowCount(root); ++r) {
        if (model->index(r, 0, root).data().toString() != name) continue;
        std::vector<std::string> cells;
        for (int c = 0; c < model->columnCount(root); ++c)
            cells.push_back(model->index(r, c, root).data().toString().toStdString());
        return cells;
    }
    return {};
}

// Qt's file dialog under any LANG (the tests run under C.UTF-8): every word
// Italian, the file types named, dates day/month/year, sizes with a comma.
TEST(FormsItaliano, TheFileDialogShowsNoEnglishWord) {
    if (!QFileInfo::exists(Traduzione())) GTEST_SKIP() << SenzaTraduzione();
    testsupport::TempDir dir;
    const std::string folder = dir.File("documenti");
    std::filesystem::create_directories(folder + "/Archivi");
    testsupport::WriteWholeFile(folder + "/conto.pdf", "%PDF-1.4\n");
    testsupport::WriteWholeFile(folder + "/grande.pdf", std::string(35 * 1024, 'x'));
    // The length is given because the text starts with a zero byte; taken as a plain C string it
    // would be empty, not 4 bytes long.
    testsupport::WriteWholeFile(folder + "/dati.qzx", std::string("\0\1\2\3", 4));
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. Day 14 cannot
    // be a month, so a swapped day and month would show.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 14;
    when.tm_hour = 10;
    when.tm_min = 30;
    // Lets mktime work out daylight saving itself. The stamp is made from local time, so the list
    // should show 10:30 in whatever zone the test runs.
    when.tm_isdst = -1;
    const std::time_t stamp = std::mktime(&when);
    const utimbuf times{stamp, stamp};
    // Stamped after all the writing, since writing a file sets its modification time again.
    for (const char* name : {"Archivi", "conto.pdf", "grande.pdf", "dati.qzx"})
        ASSERT_EQ(utime((folder + "/" + name).c_str(), &times), 0) << name;

    TModalHookScope qt(vcltest::QtModalHook());
    TSaveDialog dialog(nullptr);
    dialog.SetFileName((folder + "/conto.pdf").c_str());
    dialog.SetFilter("Documenti PDF (*.pdf)|*.pdf|Tutti i file|*");
    std::vector<QString> texts;
    std::vector<std::string> cartella, pdf, grande, sconosciuto;
    QTimer::singleShot(0, [&] {
        auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr) << "no Qt file dialog";
        // The first filter would hide dati.qzx, which the test needs as its file of unknown type.
        files->selectNameFilter("Tutti i file (*)");
        auto* list = files->findChild<QTreeView*>("treeView");
        if (!list) {
            ADD_FAILURE() << "not Qt's own dialog";
            // The dialog must be closed here as well, or Execute would not return and the failure
            // would turn into a hang.
            files->reject();
            return;
        }
        // The folder is read, and the types found, by Qt's threads.
        const QDeadlineTimer hang(testsupport::kHangBoundMs);
        // The threads' results reach the model through events, so the loop has to process them, up
        // to 50 ms at a time. If the bound expires, the loop just ends and the comparisons below
        // report what is missing.
        while (!hang.hasExpired()) {
            cartella = Riga(*list, "Archivi");
            sconosciuto = Riga(*list, "dati.qzx");
            // The size is tested before cell 2 is read, because a row not listed yet is an empty
            // vector. Cell 2 is the type, which can still be blank when the name is already there.
            if (cartella.size() > 3 && !cartella[2].empty() && sconosciuto.size() > 3 &&
                !sconosciuto[2].empty())
                break;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        pdf = Riga(*list, "conto.pdf");
        grande = Riga(*list, "grande.pdf");
        // Collected before the reject, while the dialog and its models still hold their contents.
        texts = TestiDelDialogo(*files);
        files->grab().toImage().save(
            QString::fromStdString(testsupport::ShotPath("file-dialog-italian.png")));
        files->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    using Cells = std::vector<std::string>;
    EXPECT_EQ(cartella, (Cells{"Archivi", "", "Cartella", "14/12/2026 10:30"}));
    EXPECT_EQ(pdf, (Cells{"conto.pdf", "9 byte", "Documento PDF", "14/12/2026 10:30"}));
    // 35 * 1024 bytes are exactly 35 KiB, and the decimal shown as "35,0" proves the comma.
    EXPECT_EQ(grande, (Cells{"grande.pdf", "35,0 KiB", "Documento PDF", "14/12/2026 10:30"}));
    EXPECT_EQ(sconosciuto, (Cells{"dati.qzx", "4 byte", "Sconosciuto", "14/12/2026 10:30"}));
    // Whole runs of letters are compared, with case: "Documento" passes although "Document" is
    // forbidden, and "file" passes although "Files" is.
    const QRegularExpression word("[A-Za-z]+");
    for (const QString& text : texts)
        for (auto it = word.globalMatch(text); it.hasNext();) {
            const QString found = it.next().captured();
            EXPECT_EQ(kParoleInglesi.count(found), 0u)
                << "\"" << found.toStdString() << "\" in \"" << text.toStdString() << "\"";
        }
}

// The printer setup only chooses the printer: its button confirms ("OK"),
// where the print dialog's prints.
TEST(FormsItaliano, ThePrinterSetupConfirmsWhereThePrintDialogPrints) {
    if (!QFileInfo::exists(Traduzione())) GTEST_SKIP() << SenzaTraduzione();
    TModalHookScope qt(vcltest::QtModalHook());
    for (const bool setup : {true, false}) {
        SCOPED_TRACE(setup);
        // Both branches convert to a pointer to the base class, so the same steps drive either
        // dialog.
        std::unique_ptr<TPrintDialog> dialog = setup
                                                   ? std::make_unique<TPrinterSetupDialog>(nullptr)
                                                   : std::make_unique<TPrintDialog>(nullptr);
        std::string button;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr) << "no Qt print dialog";
            // The button is found by its standard role, since its text is what is being tested. If
            // it is missing, button stays empty and the last comparison fails.
            if (auto* buttons = box->findChild<QDialogButtonBox*>())
                if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
                    button = ok->text().toStdString();
            box->grab().toImage().save(QString::fromStdString(
                testsupport::ShotPath(setup ? "printer-setup.png" : "print-dialog.png")));
            // Rejecting closes the dialog with nothing printed, and Execute gives false in both
            // rounds.
            box->reject();
        });
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(button, setup ? "OK" : "Stam&pa");
    }
}

} // namespace
