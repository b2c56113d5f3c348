// The table's logo, set and cleared as a person does it: a double click on
// the preview opens the style dialog, the parameter "Logo" is typed on its
// page "Parametri", Salva, then "rileggi". What the preview and the PDF
// show is read back page by page; a logo that cannot be drawn (one that
// does not decode, of a kind not read, not there) is said once, in the
// program's words, and stops paper and PDF with the same words.
#include "app/Mainnimbra.h"
#include "app/Paginastampe.h"
#include "app/Style.h"
#include "platform/vcl/core/Modal.h"
#include "platform/vcl/gui/Actnlist.h"
#include "platform/vcl/gui/Comctrls.h"
#include "platform/vcl/gui/Grids.h"
#include "platform/vcl/gui/Images.h"
#include "platform/vcl/gui/Jpeg.h"
#include "print/Gtable.h"
#include "print/Quilgrid.h"
#include "tests/app/Finestrastampe.h"
#include "tests/support/Fileprinter.h"
#include "tests/support/Pdfpages.h"
#include "tests/support/TempDir.h"

#include <QImage>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using apptest::Clicca;

class Logo : public apptest::FinestraTabella {
protected:
    // "Logo" typed in the style dialog of a cell of the preview, Salva, then
    // "rileggi", as a person sets it.
    void ImpostaLogo(const std::string& file) {
        const int shown = ConStile(
            [&] { DoppioClicSuCella(); },
            [&](TfrmStyle& d) {
                d.pag->SetActivePage(d.tbsParametri);
                int row = -1;
                for (int r = 0; r < d.grdVars->RowCount(); ++r)
                    if (d.grdVars->Cells(0, r) == "Logo") row = r;
                EXPECT_GE(row, 0) << "no Logo among the parameters";
                if (row >= 0) {
                    d.grdVars->SetCol(1);
                    d.grdVars->SetRow(row);
                    d.grdVars->ShowEditor();
                    if (d.grdVars->InplaceEditor()) {
                        d.grdVars->InplaceEditor()->SetText(file.c_str());
                        d.grdVars->HideEditor();
                    } else {
                        ADD_FAILURE() << "no editor on the parameter";
                    }
                }
                Clicca(d.cmdSalva);
            },
            [this](TModalRequest& r) { return Risposta(r); });
        EXPECT_EQ(shown, 1);
        Clicca(w->Stampe().cmdRefresh);
        ASSERT_NE(w->Stampe().StampaCorrente, nullptr);
    }

    // The pages of the preview as drawn.
    std::vector<QImage> Anteprima() {
        std::vector<QImage> pages;
        for (int p = 0; p < w->Stampe().grdPrint->TotalPages(); ++p) {
            w->Stampe().grdPrint->ShowPage(p);
            pages.push_back(w->Stampe().grdPrint->Picture()->Bitmap()->Image().copy());
        }
        w->Stampe().grdPrint->ShowPage(0);
        return pages;
    }

    // "Stampa su PDF" to name.pdf, its pages drawn as "logo-<name>-<n>.png".
    std::vector<QImage> Pdf(const std::string& name) {
        saveAs = File((name + ".pdf").c_str());
        boxes.clear();
        w->Find<TAction>("actPDF")->Execute();
        saveAs.clear();
        std::vector<QImage> pages;
        for (const std::string& png : testsupport::PdfPagesToPng(File((name + ".pdf").c_str()),
                                                                 "logo-" + name, 50))
            pages.emplace_back(QString::fromStdString(png));
        return pages;
    }

    std::string Stato() { return w->lblStato->Panels(0)->Text.Str(); }
};

bool Uguali(const std::vector<QImage>& a, const std::vector<QImage>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].convertToFormat(QImage::Format_RGB32) != b[i].convertToFormat(QImage::Format_RGB32))
            return false;
    return true;
}

// A logo set and then cleared gives the print it had before the logo: the
// table's pages on the preview and in the PDF, and the generic slips after
// it. Before, the cleared header kept its second cell: the table's heading
// printed twice side by side, and over the top of the slips, until the
// program was started again.
TEST_F(Logo, AClearedLogoGivesThePrintOfBeforeTheLogo) {
    const std::string logo = File("logo.bmp");
    {
        TBitmap picture;
        picture.SetSize(120, 60);
        picture.Canvas()->Brush()->SetColor(clRed);
        picture.Canvas()->FillRect(TRect(0, 0, 120, 60));
        picture.SaveToFile(logo.c_str());
    }
    const std::vector<QImage> tabella = Anteprima();
    const std::vector<QImage> tabellaPdf = Pdf("prima");
    ASSERT_FALSE(tabellaPdf.empty());
    Modulo("Bollettini generici");
    const std::vector<QImage> bollettini = Anteprima();
    const std::vector<QImage> bollettiniPdf = Pdf("bollettini-prima");
    ASSERT_FALSE(bollettiniPdf.empty());

    Modulo("Tabella di riparto");
    ImpostaLogo(logo);
    EXPECT_FALSE(Uguali(Anteprima(), tabella)) << "the logo shows";
    EXPECT_FALSE(Uguali(Pdf("con-logo"), tabellaPdf)) << "the logo prints";

    ImpostaLogo("");
    EXPECT_TRUE(Uguali(Anteprima(), tabella)) << "the preview as before the logo";
    EXPECT_TRUE(Uguali(Pdf("senza-logo"), tabellaPdf)) << "the PDF as before the logo";
    Modulo("Bollettini generici");
    EXPECT_TRUE(Uguali(Anteprima(), bollettini)) << "the slips' preview as before";
    EXPECT_TRUE(Uguali(Pdf("bollettini-dopo"), bollettiniPdf)) << "the slips' PDF as before";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A logo that does not decode (a text file named .jpg): the preview says
// once why, on the window's status line, in the program's words, and paper
// and PDF stop with the same words. Before, the preview showed the header
// without the picture and without a word, and paper and PDF refused with
// the library's English ("JPEG error: Not a JPEG file: starts with 0x71
// 0x75").
TEST_F(Logo, ALogoThatDoesNotDecodeIsSaidOnceInTheProgramsWords) {
    const std::string rotto = File("logo-rotto.jpg");
    testsupport::WriteWholeFile(rotto, "questo non \xE8 un logo\n");
    const std::string perche = rotto + " non \xE8 un'immagine JPEG leggibile";
    const std::string versione = Stato();
    ImpostaLogo(rotto);
    EXPECT_TRUE(boxes.empty()) << "no box at every build: " << boxes.front();
    EXPECT_EQ(Stato(), "Manca l'immagine: " + perche + ".");
    Foto("logo-rotto");
    Clicca(w->Stampe().cmdRefresh);
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    EXPECT_TRUE(Pdf("rotto").empty());
    EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a creare il file PDF " +
                                               File("rotto.pdf") + ": pagina 1 non disegnata: " +
                                               perche + "."}));
    boxes.clear();
    {
        testsupport::FilePrinter paper(File("carta.pdf"), 100);
        w->Find<TAction>("actStampa")->Execute();
    }
    EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a stampare: pagina 1 non disegnata: " +
                                               perche + "."}));
    for (const std::string& box : boxes)
        EXPECT_EQ(box.find("JPEG error"), std::string::npos) << box;

    // Cleared, the status line lets it go.
    boxes.clear();
    ImpostaLogo("");
    EXPECT_EQ(Stato(), versione);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A logo that cannot be drawn whatever the reason (a PNG, whole or cut in
// half, a file that is not there) takes the path of a JPEG that does not
// decode: the status line says once why, paper and PDF stop with the same
// words and no PDF is left. Before, each was dropped without a word: the
// preview, the PDF and the paper went on without the logo and the PDF was
// reported as written.
TEST_F(Logo, EveryLogoThatCannotBeDrawnIsSaidOnceAndStopsPaperAndPdf) {
    const std::string png = File("logo.png");
    {
        QImage red(120, 60, QImage::Format_RGB32);
        red.fill(Qt::red);
        ASSERT_TRUE(red.save(QString::fromStdString(png), "PNG"));
    }
    const std::string whole = testsupport::ReadWholeFile(png);
    const std::string cut = File("logo-tagliato.png");
    testsupport::WriteWholeFile(cut, whole.substr(0, whole.size() / 2));
    // A JPEG cut to half its bytes (an interrupted copy): before, drawn half
    // grey without a word, and printed to PDF as written.
    const std::string jpeg = File("logo.jpg");
    {
        TBitmap picture;
        picture.SetSize(320, 160);
        for (int y = 0; y < 160; ++y)
            for (int x = 0; x < 320; ++x)
                picture.Canvas()->SetPixels(x, y, static_cast<TColor>((x * 255 / 320) | (y << 8)));
        TJPEGImage compressed;
        compressed.Assign(&picture);
        compressed.SaveToFile(jpeg.c_str());
    }
    const std::string jpegCut = File("logo-tagliato.jpg");
    const std::string jpegWhole = testsupport::ReadWholeFile(jpeg);
    testsupport::WriteWholeFile(jpegCut, jpegWhole.substr(0, jpegWhole.size() / 2));
    const std::string notRead = " non \xE8 un'immagine JPEG o BMP, le sole che so stampare";
    const struct {
        const char* name;
        std::string file;
        std::string why;
    } cases[] = {
        {"png", png, png + notRead},
        {"png-tagliato", cut, cut + notRead},
        {"mancante", File("manca.jpg"), File("manca.jpg") + " non esiste"},
        {"jpeg-tagliato", jpegCut, jpegCut + " non \xE8 un'immagine JPEG leggibile"},
    };
    const std::string versione = Stato();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        ImpostaLogo(c.file);
        EXPECT_TRUE(boxes.empty()) << "no box at every build: " << boxes.front();
        EXPECT_EQ(Stato(), "Manca l'immagine: " + c.why + ".");
        Foto(std::string("logo-") + c.name);

        const std::string pdf = File((std::string(c.name) + ".pdf").c_str());
        EXPECT_TRUE(Pdf(c.name).empty());
        EXPECT_FALSE(std::filesystem::exists(pdf)) << "no PDF is left";
        EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a creare il file PDF " + pdf +
                                                   ": pagina 1 non disegnata: " + c.why + "."}));
        boxes.clear();
        {
            testsupport::FilePrinter paper(File("carta.pdf"), 100);
            w->Find<TAction>("actStampa")->Execute();
        }
        EXPECT_EQ(boxes, (std::vector<std::string>{"Non riesco a stampare: pagina 1 non "
                                                   "disegnata: " +
                                                   c.why + "."}));
        boxes.clear();
        ImpostaLogo("");
        EXPECT_EQ(Stato(), versione);
        EXPECT_TRUE(boxes.empty()) << boxes.front();
    }
}

} // namespace
