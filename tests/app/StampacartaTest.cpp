// "Stampa su carta" as a person uses it: Qt's own print dialog, a file
// chosen there, and the pages read back from what was written. A print that
// cannot be made says why; a page that cannot be drawn stops the print on
// paper and to PDF alike, never a blank page in its place.
#include "app/Cornice.h"
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "components/controls/Zorvandataset.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/core/Sysutils.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Forms.h"
#include "platform/vcl/gui/Graphics.h"
#include "platform/vcl/gui/Printers.h"
#include "print/Picturepos.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestrastampe.h"
#include "tests/app/Qtmodale.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Openerrecorder.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/Shots.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// A picture that cannot be drawn, as one too large for the memory left.
class TPictureGuasta : public TBitmap {
protected:
    void Draw(TCanvas*, const TRect&) override { throw Exception("memoria esaurita"); }
};

class StampaSuCarta : public apptest::FinestraStampe {
protected:
    void SetUp() override {
        FinestraStampe::SetUp();
        if (HasFatalFailure()) return;
        w->Stampe().CreaStampa();
        w->cornice->MostraScheda(w->tbsStampe);
    }

    // Makes current the template of that name, as a click on its row does.
    void Scegli(const char* nome) {
        auto* moduli = w->Find<TZorvanDataSet>("tblModuli");
        ASSERT_GE(moduli->FindRowByStrName("Nome", nome, TZorvanDataSet::dsFindFirst), 0) << nome;
        w->Stampe().tblModuliCursorChanged(moduli);
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr) << nome;
    }

    void Esegui(const char* action) { w->Find<TAction>(action)->Execute(); }

    // The system's printer made current for the test: this machine has none,
    // as a fresh desktop has none. The one before comes back at the end.
    void StampanteDiSistema() {
        sistema_ = std::make_unique<TPrinter>();
        prima_ = SetPrinter(sistema_.get());
    }
    void TearDown() override {
        if (sistema_) SetPrinter(prima_);
        FinestraStampe::TearDown();
    }

    // Qt's print dialog, as a person answers it: "Print to File (PDF)"
    // chosen among the printers, the file's name typed and the copies set,
    // then Print; without print, only looked at and cancelled. What it
    // showed: whether the file entry was chosen, and the file's name.
    std::function<int(TModalRequest&)> DialogoQt(bool print, const std::string& typed,
                                                 int copies = 1) {
        return [this, print, typed, copies](TModalRequest& r) {
            QTimer::singleShot(0, [this, print, typed, copies] {
                auto* d = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
                ASSERT_NE(d, nullptr);
                auto* printers = d->findChild<QComboBox*>("printers");
                auto* name = d->findChild<QLineEdit*>("filename");
                auto* copie = d->findChild<QSpinBox*>("copies");
                if (!printers || !name || !copie) {
                    d->reject();
                    FAIL() << "no printer list, file name or copies in the dialog";
                }
                fileChosen = printers->currentIndex() == printers->count() - 1;
                shown = name->text().toStdString();
                if (!print) {
                    d->reject();
                    return;
                }
                printers->setCurrentIndex(printers->count() - 1);
                name->setText(QString::fromStdString(typed));
                copie->setValue(copies);
                d->grab().toImage().save(
                    QString::fromStdString(testsupport::ShotPath("carta-dialogo-file.png")));
                d->accept();
            });
            return apptest::QtModalHook()(r);
        };
    }
    bool fileChosen = false;
    std::string shown;

    // The boxes shown, in order.
    std::vector<std::string> boxes;
    // How the print dialog is answered; cancelled when unset.
    std::function<int(TModalRequest&)> dialog;
    // The file the PDF's save dialog answers.
    std::string saveAs;

private:
    std::unique_ptr<TPrinter> sistema_;
    TPrinter* prima_ = nullptr;
    TModalHookScope hook_{[this](TModalRequest& r) {
        switch (r.Kind) {
        case mkMessageBox:
            boxes.push_back(r.Text.Str());
            return MessageBoxDefault(r.Flags);
        case mkPrintDialog:
            return dialog ? dialog(r) : int(IDCANCEL);
        case mkSaveDialog:
            if (saveAs.empty()) return int(IDCANCEL);
            r.Value = saveAs.c_str();
            return int(IDOK);
        default:
            return int(IDCANCEL);
        }
    }};
};

// Qt's print dialog, as a person answers it: "Print to File (PDF)" chosen
// among the printers, the file's name typed, then Print; the program says
// where the print went. The next print offers the same file again.
TEST_F(StampaSuCarta, TheFileTypedInThePrintDialogGetsThePages) {
    Scegli("Bollettini generici");
    const int pages = w->Stampe().grdPrint->TotalPages();
    ASSERT_GT(pages, 0);
    StampanteDiSistema();
    const std::string typed = File("bollettini su file.pdf");
    dialog = DialogoQt(true, typed);
    Esegui("actStampa");
    // A print that went to a file says where it is (before, nothing).
    EXPECT_EQ(boxes, std::vector<std::string>{"Ho scritto la stampa nel file " + typed + "."});
    ASSERT_TRUE(std::filesystem::exists(typed));
    EXPECT_EQ(testsupport::PdfPageCount(typed), pages);
    const std::string text = testsupport::PdfText(typed);
    for (const char* person : {"Rossi Mario", "Bianchi Anna", "Verdi Luca"})
        EXPECT_NE(text.find(person), std::string::npos) << person;
    EXPECT_FALSE(testsupport::PdfPagesToPng(typed, "carta-su-file", 60).empty());

    dialog = DialogoQt(false, typed);
    Esegui("actStampa");
    EXPECT_TRUE(fileChosen);
    EXPECT_EQ(shown, typed);
}

// The copies asked in the dialog are written, each whole and in order,
// also to a file, which Qt's PDF output writes once.
TEST_F(StampaSuCarta, TheCopiesAskedAreWrittenToTheFile) {
    Scegli("Bollettini generici");
    const int pages = w->Stampe().grdPrint->TotalPages();
    ASSERT_GT(pages, 0);
    StampanteDiSistema();
    for (const int copie : {1, 2, 3}) {
        SCOPED_TRACE(copie);
        const std::string typed = File(("copie " + std::to_string(copie) + ".pdf").c_str());
        boxes.clear();
        dialog = DialogoQt(true, typed, copie);
        Esegui("actStampa");
        EXPECT_EQ(boxes, std::vector<std::string>{"Ho scritto la stampa nel file " + typed + "."});
        EXPECT_EQ(testsupport::PdfPageCount(typed), pages * copie);
        // Each person's slip once in every copy, the copies one after the other.
        const auto words = testsupport::PdfWords(typed);
        std::vector<std::string> persone;
        for (const auto& page : words)
            for (const auto& word : page)
                if (word.text == "Rossi" || word.text == "Bianchi" || word.text == "Verdi")
                    persone.push_back(word.text);
        std::vector<std::string> attese;
        for (int c = 0; c < copie; ++c)
            attese.insert(attese.end(), {"Rossi", "Bianchi", "Verdi"});
        EXPECT_EQ(persone, attese);
    }
}

// A print that cannot come out says why, and leaves no file: a printer file
// in a folder that is not there, a page whose content cannot be drawn (to
// paper and to PDF). Showing that page again on the preview says nothing;
// without the fault the print comes out whole.
TEST_F(StampaSuCarta, APrintThatFailsSaysWhyAndLeavesNoFile) {
    testsupport::OpenerRecorder opener(File("opener"));
    Scegli("Tabella di riparto");
    dialog = [](TModalRequest&) { return int(IDOK); };
    const std::string missing = File("manca/carta.pdf");
    {
        testsupport::FilePrinter printer(missing, 150);
        Esegui("actStampa");
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a stampare: il file " + missing +
                                               " non si pu\xF2 scrivere."}));

    TPictureGuasta guasta;
    guasta.SetSize(10, 10);
    GTableCell* cell = w->Stampe().grdPrint->Row(1)->Cell(0);
    ASSERT_NE(cell, nullptr);
    cell->SetPicture(&guasta, 0, ppStretch, 0, 0);
    const std::string paper = File("carta.pdf");
    const std::string pdf = File("riparto.pdf");
    saveAs = pdf;
    boxes.clear();
    {
        testsupport::FilePrinter printer(paper, 150);
        Esegui("actStampa");
    }
    Esegui("actPDF");
    w->Stampe().grdPrint->ShowFirstPage();
    const std::string why = "pagina 1 non disegnata: memoria esaurita.";
    EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a stampare: " + why,
                                               "Non riesco a creare il file PDF " + pdf + ": " +
                                                   why}));
    EXPECT_FALSE(std::filesystem::exists(paper));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(opener.Drain().empty());

    cell->SetPicture(nullptr, 0, ppStretch, 0, 0);
    boxes.clear();
    {
        testsupport::FilePrinter printer(paper, 150);
        Esegui("actStampa");
    }
    // The printer writes a file: the print says where it went.
    EXPECT_EQ(boxes, std::vector<std::string>{"Ho scritto la stampa nel file " + paper + "."});
    EXPECT_EQ(testsupport::PdfPageCount(paper), w->Stampe().grdPrint->TotalPages());
    EXPECT_FALSE(testsupport::PdfPagesToPng(paper, "carta-riparto", 60).empty());
}

} // namespace
