// Qt's own texts in Italian while the application object lives: the
// standard dialogs' buttons and the file dialog's overwrite question, which
// a save dialog asks only with ofOverwritePrompt, as on Windows.
#include "platform/vcl/gui/Dialogs.h"
#include "platform/vcl/gui/Forms.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Environment.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>
#include <string>

namespace {

// Qt's Italian translation, as the distribution installs it beside Qt.
QString Traduzione() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_it.qm";
}

std::string SenzaTraduzione() {
    return "Qt's Italian translation " + Traduzione().toStdString() +
           " is not installed (Debian: qt6-translations-l10n): Qt's dialogs stay English";
}

TEST(FormsItaliano, QtsOwnTextsAreItalian) {
    if (!QFileInfo::exists(Traduzione())) GTEST_SKIP() << SenzaTraduzione();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Annulla");
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save").toStdString(), "Salva");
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
    for (const bool ask : {true, false}) {
        SCOPED_TRACE(ask);
        TSaveDialog dialog(nullptr);
        dialog.SetFileName(file.c_str());
        dialog.SetOptions(ask ? TOpenOptions{ofOverwritePrompt, ofHideReadOnly}
                              : TOpenOptions{ofHideReadOnly});
        std::string question;
        QTimer::singleShot(0, [&] {
            auto* files = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!files) return;
            files->selectFile(QString::fromStdString(file));
            // The question, when it comes, runs inside accept: answered No.
            QTimer::singleShot(0, files, [&, files] {
                if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                    question = box->text().toStdString();
                    box->done(QMessageBox::No);
                    QTimer::singleShot(0, files, [files] { files->reject(); });
                }
            });
            static_cast<QDialog*>(files)->accept();
        });
        const bool saved = dialog.Execute();
        EXPECT_EQ(saved, !ask);
        EXPECT_EQ(question.empty(), !ask) << question;
        if (ask && QFileInfo::exists(Traduzione())) {
            EXPECT_NE(question.find("esiste gi"), std::string::npos) << question;
        }
    }
}

} // namespace
