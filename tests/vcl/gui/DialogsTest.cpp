/*
 * Runs the common dialogs with no user present. Execute packs a dialog's settings into a
 * TModalRequest and hands it to the installed hook, which may change the request and answers IDOK
 * or IDCANCEL; the dialog takes the changes back only on IDOK. Most tests install their own
 * responder, keep a copy of what was offered and compare it with the dialog afterwards. One test
 * answers a real Qt font dialog instead, and another prints to a file.
 */
#include "platform/vcl/gui/Dialogs.h"

#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Printers.h"
#include "tests/support/EnvScope.h"
#include "tests/support/Printers.h"
#include "tests/support/TempDir.h"
#include "tests/support/gui/Environment.h"

#include <QApplication>
#include <QFontDialog>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

TEST(FontDialog, TheResponderChoosesAndACancelKeepsTheFont) {
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName("Verdana");
    dialog.Font()->SetSize(10);
    dialog.Font()->SetStyle(TFontStyles{fsItalic});
    dialog.Font()->SetColor(clRed);

    TModalRequest seen;
    bool confirm = true;
    // Copies the request before changing it, so seen holds what the dialog offered, not the
    // answer.
    TModalHookScope responder([&](TModalRequest& r) {
        seen = r;
        if (!confirm) return IDCANCEL;
        r.Font.Name = "Arial";
        r.Font.Size = 14;
        // Styles travel as bits: bold 1, italic 2, underline 4. The answer is 5, and the italic
        // set above must arrive as 2.
        r.Font.Style = 1 | 4; // bold, underline
        r.Font.Color = clBlue;
        return IDOK;
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(seen.Kind, mkFontDialog);
    EXPECT_EQ(seen.Font.Name, "Verdana");
    EXPECT_EQ(seen.Font.Size, 10);
    EXPECT_EQ(seen.Font.Style, 2);
    EXPECT_EQ(seen.Font.Color, clRed);
    EXPECT_EQ(dialog.Font()->Name(), "Arial");
    EXPECT_EQ(dialog.Font()->Size(), 14);
    EXPECT_EQ(dialog.Font()->Style(), (TFontStyles{fsBold, fsUnderline}));
    EXPECT_EQ(dialog.Font()->Color(), clBlue);

    // The responder holds this flag by reference, so the second run is cancelled. The font must
    // keep the Arial 14 taken from the first run.
    confirm = false;
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Font()->Name(), "Arial");
    EXPECT_EQ(dialog.Font()->Size(), 14);
}

TEST(FontDialog, WithoutAHookItCountsAsCancelled) {
    // An empty hook leaves nobody to answer, so Execute must return false by itself.
    TModalHookScope none{TModalHook()};
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName("Arial");
    // Keeps anything written to the error stream out of the test output; its text is not checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(dialog.Execute());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog.Font()->Name(), "Arial");
}

TEST(FontDialog, TheQtFormAnswersTheChosenFont) {
    TModalHookScope qt(vcltest::QtModalHook());
    TFontDialog dialog(nullptr);
    dialog.Font()->SetName("Arial");
    dialog.Font()->SetSize(9);
    // The dialog is answered as soon as the event loop runs it.
    QTimer::singleShot(0, [] {
        // Runs inside the event loop of the open dialog, which is why the timer is set before
        // Execute: that call does not return until the dialog is answered.
        auto* box = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        // Starts from the font on offer, so only the size and the underline differ from it.
        QFont f = box->currentFont();
        f.setPointSize(16);
        f.setUnderline(true);
        box->setCurrentFont(f);
        box->accept();
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Font()->Size(), 16);
    EXPECT_TRUE(dialog.Font()->Style().Contains(fsUnderline));
}

TEST(FileDialog, OffersItsSettingsAndTakesTheNameOnlyWhenConfirmed) {
    struct Case {
        bool save;
        TModalKind kind;
    } cases[] = {{false, mkOpenDialog}, {true, mkSaveDialog}};
    for (const Case& c : cases) {
        // The save dialog is used through the open dialog's type, so both go through the same
        // checks and differ only in the kind of request.
        std::unique_ptr<TOpenDialog> dialog = c.save ? std::make_unique<TSaveDialog>(nullptr)
                                                     : std::make_unique<TOpenDialog>(nullptr);
        dialog->SetFileName("/tmp/Nimbra.dat");
        dialog->SetDefaultExt("dat");
        dialog->SetFilter("Archivio Nimbra (*.dat)|*.dat|Altri files (*.*)|*.*");
        dialog->SetOptions(TOpenOptions{ofOverwritePrompt, ofHideReadOnly});
        TModalRequest seen;
        bool confirm = false;
        TModalHookScope responder([&](TModalRequest& r) {
            seen = r;
            // The new name is written even when the answer is a cancel, so the first run proves
            // that a refused change is dropped.
            r.Value = "/tmp/altro.dat";
            return confirm ? IDOK : IDCANCEL;
        });
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(seen.Kind, c.kind);
        EXPECT_EQ(seen.Value, "/tmp/Nimbra.dat");
        EXPECT_EQ(seen.DefaultExt, "dat");
        EXPECT_EQ(seen.Text, "Archivio Nimbra (*.dat)|*.dat|Altri files (*.*)|*.*");
        // The option set crosses the request as a plain integer of its bits.
        EXPECT_EQ(seen.Flags,
                  static_cast<int>(TOpenOptions{ofOverwritePrompt, ofHideReadOnly}.Bits()));
        EXPECT_EQ(dialog->FileName(), "/tmp/Nimbra.dat");
        // The second run offers and answers the same as the first; only the confirmation lets the
        // new name through.
        confirm = true;
        EXPECT_TRUE(dialog->Execute());
        EXPECT_EQ(dialog->FileName(), "/tmp/altro.dat");
    }
}

// A name without a folder starts in the user's documents: the folder the
// desktop names for them, else ~/Documents, else the home folder; never the
// program's working folder. So does a name whose folder is not there (as
// found: with the archive's folder gone, "Salva archivio..." opened on a
// folder that did not exist). The dialog's own name stays as it was.
TEST(FileDialog, ANameWithoutAFolderStartsInTheUsersDocuments) {
    testsupport::TempDir dir;
    const std::string casa = dir.File("casa");
    std::filesystem::create_directories(casa);
    std::filesystem::create_directories(dir.File("config"));
    // Both variables point into the temporary folder, so the result does not depend on the folders
    // of whoever runs the test.
    testsupport::EnvScope home("HOME", casa.c_str());
    testsupport::EnvScope config("XDG_CONFIG_HOME", dir.File("config").c_str());
    struct Case {
        const char* what;
        // Prepares the disk for its own case, and what it creates stays for the later ones, so the
        // order of the rows matters. The first needs a home without a documents folder, and those
        // after "the desktop's own" rely on the folder named there.
        std::function<void()> before;
        const char* name;
        // The full path expected in the request. With no name it is the folder alone, ending in a
        // slash.
        std::string offered;
    } const cases[] = {
        {"no documents folder", [] {}, "Nimbra.dat", casa + "/Nimbra.dat"},
        {"~/Documents", [&] { std::filesystem::create_directories(casa + "/Documents"); },
         "Nimbra.dat", casa + "/Documents/Nimbra.dat"},
        {"the desktop's own",
         [&] {
             // The Documents folder of the case before is still there, so this also shows that the
             // desktop's choice goes first.
             std::filesystem::create_directories(casa + "/Documenti");
             // The file holds $HOME literally; it is left to the reader of the file to put in the
             // home folder.
             testsupport::WriteWholeFile(dir.File("config/user-dirs.dirs"),
                                         "XDG_DOCUMENTS_DIR=\"$HOME/Documenti\"\n");
         },
         "Nimbra.dat", casa + "/Documenti/Nimbra.dat"},
        {"no name", [] {}, "", casa + "/Documenti/"},
        {"a name with its folder", [] {}, "/tmp/Nimbra.dat", "/tmp/Nimbra.dat"},
        {"a name whose folder is gone", [] {}, "/altrove/Nimbra.dat",
         casa + "/Documenti/Nimbra.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        TOpenDialog dialog(nullptr);
        dialog.SetFileName(c.name);
        std::string offered;
        TModalHookScope responder([&](TModalRequest& r) {
            // Only the offered path matters here, so the responder notes it and cancels.
            offered = r.Value.Str();
            return IDCANCEL;
        });
        EXPECT_FALSE(dialog.Execute());
        EXPECT_EQ(offered, c.offered);
        // The starting folder goes into the request alone; the dialog still holds the name exactly
        // as it was set.
        EXPECT_EQ(dialog.FileName(), c.name);
    }
}

TEST(PrintDialog, GoesThroughTheHookAndACancelChangesNothing) {
    for (TModalKind kind : {mkPrintDialog, mkPrinterSetupDialog}) {
        std::unique_ptr<TPrintDialog> dialog = kind == mkPrintDialog
                                                   ? std::make_unique<TPrintDialog>(nullptr)
                                                   : std::make_unique<TPrinterSetupDialog>(nullptr);
        // Starts as a kind that neither dialog sends, so a match proves that the hook was called.
        TModalKind seen = mkMessageBox;
        TModalHookScope responder([&](TModalRequest& r) {
            seen = r.Kind;
            return IDCANCEL;
        });
        EXPECT_FALSE(dialog->Execute());
        EXPECT_EQ(seen, kind);
    }
}

TEST(PrintDialog, OffersItsPagesAndTakesBackTheRangeAndCopiesOnlyWhenConfirmed) {
    TPrintDialog dialog(nullptr);
    dialog.SetOptions(TPrintDialogOptions{poPageNums, poWarning});
    dialog.SetMinPage(1);
    dialog.SetFromPage(1);
    dialog.SetToPage(5);
    dialog.SetMaxPage(5);
    TModalPrint seen;
    bool confirm = false;
    TModalHookScope responder([&](TModalRequest& r) {
        seen = r.Print;
        // Filled in for both answers, so the cancelled run really has something to discard.
        r.Print.Range = prPageNums;
        r.Print.FromPage = 2;
        r.Print.ToPage = 3;
        r.Print.Copies = 2;
        return confirm ? IDOK : IDCANCEL;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(seen.MinPage, 1);
    EXPECT_EQ(seen.MaxPage, 5);
    EXPECT_EQ(seen.ToPage, 5);
    EXPECT_EQ(seen.Options, static_cast<int>(TPrintDialogOptions{poPageNums, poWarning}.Bits()));
    // The range and the copies are still the defaults, although the responder wrote pages 2 to 3
    // and two copies.
    EXPECT_EQ(dialog.PrintRange(), prAllPages) << "a cancel keeps the values";
    EXPECT_EQ(dialog.Copies(), 1);
    confirm = true;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.PrintRange(), prPageNums);
    EXPECT_EQ(dialog.FromPage(), 2);
    EXPECT_EQ(dialog.ToPage(), 3);
    EXPECT_EQ(dialog.Copies(), 2);
    EXPECT_TRUE(dialog.Options().Contains(poPageNums)) << "the options stay the caller's";
}

// A file chosen in place of a printer is where the current printer writes
// next, and the next dialog offers it again; a cancel keeps it, a printer
// chosen after it takes its place.
TEST(PrintDialog, AFileChosenInPlaceOfAPrinterIsWhereThePrintGoes) {
    testsupport::TempDir dir;
    auto system = std::make_unique<TPrinter>(); // the machine has none
    // Makes the test's own printer the current one and keeps the one it replaces. The unique_ptr
    // goes on owning the new printer.
    TPrinter* before = SetPrinter(system.get());
    TPrintDialog dialog(nullptr);
    std::string offered;
    // What the responder will answer. Both are captured by reference and set before a run, so one
    // hook serves all three.
    AnsiString file, printer;
    bool confirm = true;
    TModalHookScope responder([&](TModalRequest& r) {
        // Read before it is overwritten, so this is the file the dialog itself proposed.
        offered = r.Print.FileName.Str();
        r.Print.FileName = file;
        r.Value = printer;
        return confirm ? IDOK : IDCANCEL;
    });
    file = dir.File("carta").c_str(); // a PDF whatever the name
    ASSERT_TRUE(dialog.Execute());
    // No file has been chosen yet, so the first run has none to offer.
    EXPECT_EQ(offered, "");
    EXPECT_EQ(system->FileName(), file);
    // A chosen file counts as a printer, even where the system has none.
    ASSERT_TRUE(system->HasPrinter());
    system->BeginDoc();
    system->Canvas()->TextOut(10, 10, "carta");
    system->EndDoc();
    // The output must land under the exact name chosen, with no extension added.
    EXPECT_TRUE(std::filesystem::exists(file.Str()));

    confirm = false;
    file = dir.File("altra.pdf").c_str();
    EXPECT_FALSE(dialog.Execute());
    // The file confirmed in the first run is offered again, and cancelling on another name leaves
    // it in force.
    EXPECT_EQ(offered, dir.File("carta"));
    EXPECT_EQ(system->FileName(), dir.File("carta").c_str());

    confirm = true;
    // An empty file name together with a printer name means that a real printer was picked.
    file = AnsiString();
    printer = "Ufficio";
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(system->FileName(), "") << "a printer, no longer a file";
    // Puts the former printer back while the test's own still exists, so the global pointer is not
    // left on a destroyed object.
    SetPrinter(before);
}

TEST(ColorDialog, TheResponderChoosesAndACancelKeepsTheColour) {
    TColorDialog dialog(nullptr);
    dialog.SetColor(clRed);
    // No colour the test uses, so the check on clRed also proves that the responder ran.
    int offered = -1;
    bool confirm = false;
    TModalHookScope responder([&](TModalRequest& r) {
        EXPECT_EQ(r.Kind, mkColorDialog);
        offered = r.Color;
        // Written before the answer is known, so the cancelled run must ignore it and keep clRed.
        r.Color = 0x00FFEE;
        return confirm ? IDOK : IDCANCEL;
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(offered, static_cast<int>(clRed));
    EXPECT_EQ(dialog.Color(), clRed);
    confirm = true;
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color(), static_cast<TColor>(0x00FFEE));
}
